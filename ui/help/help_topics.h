// Which page of the user guide tells about which screen of the pendant, so every screen can open
// the guide at its own page. Plain functions; any thread.
#pragma once

#include <QString>

namespace pendant::ui {

// The guide's page of the Changes dialog, which is not a page of the main window's page list.
inline constexpr int kChangesHelpPage = 18;

// The guide's page about the main window's page `page_name` (its object name, "teachingPage");
// 1 (the guide's cover) for a page it has none for.
[[nodiscard]] int help_page_for(const QString& page_name);

}  // namespace pendant::ui
