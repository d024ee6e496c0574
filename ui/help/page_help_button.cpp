/*
 * Builds the round help button and runs the caller's function on each tap, logging a standard
 * exception instead of letting it out into Qt's event handling.
 */
#include "ui/help/page_help_button.h"

#include "common/app_log.h"

#include <QPushButton>

namespace pendant::ui {

// object_name is kept as a bare pointer for the log line, so the text must live as long as the
// button; a string literal does.
QPushButton* make_page_help_button(QWidget* parent, const char* object_name, std::function<void()> open) {
    auto* button = new QPushButton(QStringLiteral("?"), parent);
    button->setObjectName(QString::fromLatin1(object_name));
    button->setFixedSize(64, 64);
    button->setToolTip(QStringLiteral("Help on this page"));
    button->setAccessibleName(QStringLiteral("Help on this page"));
    // Without focus, a tap leaves the keyboard focus in the field being edited.
    button->setFocusPolicy(Qt::NoFocus);
    // 58 px of content and a 3 px border on both sides make the fixed 64 px; the 32 px radius,
    // half of that, makes it a circle.
    button->setStyleSheet(QStringLiteral(
        "QPushButton { min-width: 58px; max-width: 58px; min-height: 58px; max-height: 58px; padding: 0px;"
        " background: #FFFFFF; color: #2E5599; border: 3px solid #2E5599; border-radius: 32px;"
        " font-family: \"esamanru\"; font-weight: bold; font-size: 26pt; }"
        "QPushButton:pressed { background: #78C3FF; }"));
    QObject::connect(button, &QPushButton::clicked, button, [open = std::move(open), object_name] {
        try {
            open();
        } catch (const std::exception& e) {
            LOG_WARNING("{}: {}", object_name, e.what());
        }
    });
    return button;
}

}  // namespace pendant::ui
