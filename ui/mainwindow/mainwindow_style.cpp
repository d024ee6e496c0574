/*
 * Builds the icons and style sheet strings for the main window's bars, labels and reset button.
 * Both icon functions get their files through menu_image, which turns a stem into an image path.
 * Nothing here holds state or touches a widget: a caller gets a value back and applies it itself.
 */
#include "ui/mainwindow/mainwindow_style.h"

#include "ui/widgets/resource_paths.h"

namespace pendant::mainwindow_style {
namespace {

QString menu_image(const QString& stem) {
    return ui::image_path(QStringLiteral("Button_icon/button_icon_menu_%1.png").arg(stem));
}

}  // namespace

QIcon menu_icon(const QString& stem) { return QIcon(menu_image(stem)); }

QIcon viewer_icon() {
    QIcon icon;
    // Off and On are Qt's unchecked and checked states. The disabled image is registered for both,
    // so a checked entry that gets disabled does not fall back to one of the normal images.
    icon.addFile(menu_image(QStringLiteral("teaching_viewer_disable")), {}, QIcon::Disabled, QIcon::Off);
    icon.addFile(menu_image(QStringLiteral("teaching_viewer_disable")), {}, QIcon::Disabled, QIcon::On);
    icon.addFile(menu_image(QStringLiteral("teaching_viewer")), {}, QIcon::Normal, QIcon::Off);
    icon.addFile(menu_image(QStringLiteral("teaching_viewer_sel")), {}, QIcon::Normal, QIcon::On);
    return icon;
}

QString menu_bar_style() {
    // The sheet takes effect only on a toolbar whose object name is "menu". One arg() call fills
    // both %1 places, so minimum and maximum height are both 89 and the bar cannot stretch.
    return QStringLiteral(
               "QToolBar#menu { background: #FFFFFF; border: none; spacing: 0; min-height: %1px; max-height: %1px; }"
               "QToolBar#menu QToolButton { min-width: 86px; max-width: 86px; font-family: \"esamanru\";"
               " font-weight: bold; font-size: 14px; color: #000000; background: #FFFFFF; border: none; padding: 2px "
               "0; }"
               "QToolBar#menu QToolButton:checked { background: #3672D9; color: #FFFFFF; }"
               "QToolBar#menu QToolButton:disabled { color: #B3B3B3; }")
        .arg(kTopBarHeight);
}

QString side_toolbar_style() {
    // Checked entries keep a transparent background, so a visible selection has to come from the
    // icon's On image.
    return QStringLiteral(
        "QToolBar { background: #2E5599; border: none; spacing: 4px; min-width: 86px; max-width: 86px; }"
        "QToolBar QToolButton { min-width: 80px; max-width: 80px; font-family: \"esamanru\"; font-weight: bold;"
        " font-size: 12pt; color: #FFFFFF; background: transparent; border: none; padding: 4px 0; }"
        "QToolBar QToolButton:checked { background: transparent; }"
        "QToolBar QToolButton:disabled { color: #3672D9; }");
}

QString status_label_style(int point_size) {
    return QStringLiteral(
               "QLabel { background: #FFFFFF; color: #000000; font-family: \"esamanru\"; font-weight: bold;"
               " font-size: %1pt; border: 2px solid #000000; border-radius: 10px; }")
        .arg(point_size);
}

QString reset_button_style() {
    return QStringLiteral(
        "QPushButton { background: #3672DF; color: #FFFFFF; font-family: \"esamanru\"; font-weight: bold;"
        " font-size: 12pt; border: 3px solid #2E5599; border-radius: 5px; padding: 0; }"
        "QPushButton:pressed { background: #78C3FF; border-color: #5B86A8; }"
        "QPushButton:disabled { background: #D6D6D6; border-color: #B3B3B3; color: #8C8C8C; }");
}

}  // namespace pendant::mainwindow_style
