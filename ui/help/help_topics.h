// Which page of the user guide tells about which screen of the pendant, so every screen can open
// the guide at its own page. GUI thread only (it reads which view a page shows).
#pragma once

class QWidget;

namespace pendant::ui {

// The guide's page of the Changes dialog, which is not a page of the main window's page list.
inline constexpr int kChangesHelpPage = 18;

// The guide's page about the main window's page `page` as it shows now (the teaching page's
// teach file views, the I/O page's arm tab have pages of their own); 1 (the guide's cover) for
// a page it has none for, or none.
[[nodiscard]] int help_page_for(const QWidget* page);

}  // namespace pendant::ui
