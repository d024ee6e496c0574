// The looks and icons of the main window's menu, side toolbars and status labels, kept in
// one place so navigation and construction use the same images and style sheets.
#pragma once

#include <QIcon>
#include <QString>

namespace pendant::mainwindow_style {

// An icon of ../image/Button_icon/button_icon_menu_<stem>.png.
[[nodiscard]] QIcon menu_icon(const QString& stem);
// The Viewer entry's icon: normal, selected (checked) and disabled images in one icon.
[[nodiscard]] QIcon viewer_icon();

// The top bar's height: the menu entries, the status header, the status line and the status box.
inline constexpr int kTopBarHeight = 89;

[[nodiscard]] QString menu_bar_style();
[[nodiscard]] QString side_toolbar_style();
// White box, black bold text, 2-pixel black border, radius 10, at `point_size`.
[[nodiscard]] QString status_label_style(int point_size);
[[nodiscard]] QString reset_button_style();

}  // namespace pendant::mainwindow_style
