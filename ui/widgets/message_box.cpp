#include "ui/widgets/message_box.h"

#include <QAbstractButton>
#include <QEvent>
#include <QIcon>
#include <QLabel>
#include <QLayout>

#include <algorithm>

namespace pendant::ui {
namespace {

constexpr int kScreenWidth = 1280;
// Every box ends at this line, a longer text growing it upwards, so that its buttons sit at one
// height on the screen whatever the box says: a practised gloved tap finds OK where it was.
constexpr int kBoxBottom = 528;

// The text label of QMessageBox; the icon label beside it must keep its own size.
const QString kTextLabel = QStringLiteral("qt_msgbox_label");

bool changes_size_or_look(QEvent::Type type) {
    switch (type) {
    case QEvent::Show:
    case QEvent::LayoutRequest:
    case QEvent::StyleChange:
    case QEvent::FontChange:
    case QEvent::Resize: return true;
    default: return false;
    }
}

}  // namespace

QString message_box_style(BoxLook look) {
    // Whatever the platform's theme says, the pendant's buttons carry their text only.
    const QString no_button_pictures = QStringLiteral(
        "QMessageBox QDialogButtonBox { qproperty-centerButtons: 1; dialogbuttonbox-buttons-have-icons: 0; }");
    switch (look) {
    case BoxLook::Common:
        return QStringLiteral(
                   "QMessageBox { background: #D6D6D6; border: 3px solid #2E5599; }"
                   "QMessageBox QLabel#qt_msgbox_label { font-family: \"esamanru\"; font-weight: bold; font-size: 15pt;"
                   " color: #000000; min-width: 580px; min-height: 100px; qproperty-alignment: AlignCenter; }"
                   "QMessageBox QPushButton { background: #3672DF; color: #FFFFFF; font-family: \"esamanru\";"
                   " font-weight: bold; font-size: 24pt; border: 3px solid #2E5599; border-radius: 5px;"
                   " min-width: 200px; max-width: 200px; min-height: 54px; max-height: 54px; }"
                   "QMessageBox QPushButton:pressed { background: #78C3FF; border-color: #5B86A8; }") +
               no_button_pictures;
    case BoxLook::Login:
        return QStringLiteral(
                   "QMessageBox { background-color: #D6D6D6; border: 3px solid #2E5599; }"
                   "QMessageBox QLabel#qt_msgbox_label { font: bold 24px \"esamanru\"; min-width: 480px;"
                   " qproperty-alignment: AlignCenter; }"
                   "QMessageBox QPushButton { background-color: #3672DF; color: white; font: bold 20pt \"esamanru\";"
                   " border: 3px solid #2E5599; border-radius: 8px; min-width: 200px; max-width: 200px;"
                   " min-height: 54px; max-height: 54px; }"
                   "QMessageBox QPushButton:pressed { background-color: #78C3FF; border-color: #5B86A8; }") +
               no_button_pictures;
    case BoxLook::File:
        return QStringLiteral(
                   "QMessageBox { background: #CCE1F1; border: 3px solid #203864; }"
                   "QMessageBox QLabel#qt_msgbox_label { font-family: \"esamanru\"; font-weight: bold; font-size: 24px;"
                   " min-width: 480px; qproperty-alignment: AlignCenter; }"
                   "QMessageBox QPushButton { background: #203864; color: #FFFFFF; border: 3px solid #203864;"
                   " border-radius: 20px;"
                   " min-width: 200px; max-width: 200px; min-height: 54px; max-height: 54px; font-family: \"esamanru\";"
                   " font-weight: bold; font-size: 20px; }"
                   "QMessageBox QPushButton:pressed { background: #2E5599; }") +
               no_button_pictures;
    }
    return {};
}

PendantBox::PendantBox(BoxLook look, QWidget* parent, int min_height) : QMessageBox(parent), min_height_(min_height) {
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setStyleSheet(message_box_style(look));
    setIcon(QMessageBox::NoIcon);
    setTextFormat(Qt::PlainText);
}

bool PendantBox::event(QEvent* event) {
    const bool handled = QMessageBox::event(event);
    if (changes_size_or_look(event->type()) && isVisible()) keep_look();
    return handled;
}

void PendantBox::keep_look() {
    // Setting it again would ask for another layout, and so on for ever.
    auto* label = findChild<QLabel*>(kTextLabel);
    if (label != nullptr && !label->wordWrap()) label->setWordWrap(true);
    // Buttons made before the look was set may carry the theme's picture.
    for (QAbstractButton* button : buttons()) {
        if (!button->icon().isNull()) button->setIcon(QIcon());
    }
    const int height = std::max(min_height_, layout() != nullptr && layout()->hasHeightForWidth()
                                                 ? layout()->totalHeightForWidth(kWidth)
                                                 : sizeHint().height());
    const QRect place((kScreenWidth - kWidth) / 2, std::max(0, kBoxBottom - height), kWidth, height);
    if (geometry() == place) return;
    setFixedSize(place.size());
    move(place.topLeft());
}

}  // namespace pendant::ui
