// The "?" button that opens the user guide at the page of the screen it sits on: one look for
// every screen, sized for a gloved finger. GUI thread only.
#pragma once

#include <functional>

class QPushButton;
class QWidget;

namespace pendant::ui {

// A 64 x 64 "?" button named `object_name` under `parent`; `open` runs on a tap.
QPushButton* make_page_help_button(QWidget* parent, const char* object_name, std::function<void()> open);

}  // namespace pendant::ui
