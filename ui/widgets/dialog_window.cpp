/*
 * Sets up, places and runs modal input dialogs on a fixed 1280 by 800 screen. run_input_dialog
 * finds a place with place_clear_of, then lets a FollowOpener filter watch the opener's window for
 * as long as exec() runs. take_physical_keys works separately: it strips focus from the dialog's
 * children so that key presses arrive at the dialog, where a PhysicalKeys filter passes them to
 * the handlers.
 */
#include "ui/widgets/dialog_window.h"

#include "common/app_log.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace pendant::ui {
namespace {

const QRect kScreen(0, 0, 1280, 800);

// Keeps an open input dialog with the window of its field. Lives while the dialog runs.
class FollowOpener : public QObject {
public:
    FollowOpener(QDialog& dialog, QWidget* opener_window) : dialog_(dialog), opener_window_(opener_window) {
        // With no opener window no filter is installed, and the object then does nothing.
        if (opener_window != nullptr) opener_window->installEventFilter(this);
    }
    FollowOpener(const FollowOpener&) = delete;
    FollowOpener& operator=(const FollowOpener&) = delete;
    ~FollowOpener() override = default;  // a destroyed filter object is dropped by Qt itself

    bool eventFilter(QObject* watched, QEvent* event) override {
        // Events that arrive before the dialog shows or after it has closed must neither reject
        // nor raise it.
        if (watched != opener_window_ || !dialog_.isVisible()) return false;
        switch (event->type()) {
        case QEvent::Hide:
            LOG_INFO("Input dialog {} closed: the window of its field closed", dialog_.objectName().toStdString());
            // reject() ends exec(), so run_input_dialog returns as it does for a cancelled dialog.
            dialog_.reject();
            break;
        case QEvent::Show:
        case QEvent::ZOrderChange:
            // After the window's own show or raise has finished.
            QTimer::singleShot(0, &dialog_, &QWidget::raise);
            break;
        default: break;
        }
        // The event is only observed; the opener's window still handles it.
        return false;
    }

private:
    QDialog& dialog_;
    const QObject* opener_window_;  // compared only
};

class PhysicalKeys : public QObject {
public:
    // The dialog is the parent and deletes the filter, so whatever the handlers capture must live
    // as long as the dialog.
    PhysicalKeys(QDialog& dialog, std::function<bool(QChar)> accepts, PhysicalKeyHandlers handlers)
        : QObject(&dialog), accepts_(std::move(accepts)), handlers_(std::move(handlers)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
        // Handlers may throw, and an exception must not travel through Qt's event dispatch. The
        // key then counts as used.
        try {
            return handle(static_cast<QKeyEvent&>(*event));
        } catch (const std::exception& e) {
            LOG_WARNING("Input dialog key {}: {}", static_cast<QKeyEvent*>(event)->key(), e.what());
            return true;
        }
    }

private:
    bool handle(const QKeyEvent& key) {
        switch (key.key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: handlers_.enter(); return true;
        case Qt::Key_Backspace: handlers_.backspace(); return true;
        case Qt::Key_Delete:
            // Only `clear` may be empty; the other handlers are called without a test.
            if (handlers_.clear) handlers_.clear();
            return true;
        case Qt::Key_Escape: return false;  // the dialog's own reject
        default: break;
        }
        const QString text = key.text();
        // Modifier keys give no text and Tab gives an unprintable character, so both fail here
        // before `accepts_` is asked.
        if (text.size() == 1 && text[0].isPrint() && accepts_(text[0])) handlers_.text(text);
        // Any other key is swallowed: it must not reach an on-screen key.
        return true;
    }

    std::function<bool(QChar)> accepts_;
    PhysicalKeyHandlers handlers_;
};

}  // namespace

void make_pendant_dialog(QDialog& dialog, QPoint position) {
    const QSize size = dialog.size();
    // Changing window flags hides a visible widget, so call this before the dialog is shown.
    dialog.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    dialog.setModal(true);
    dialog.setFixedSize(size);
    dialog.move(position);
}

QPoint place_clear_of(QSize size, QPoint preferred, QRect keep_visible) {
    const auto inside = [size](QPoint p) {
        // The inner max keeps the upper bound from falling below 0, which std::clamp does not
        // allow; an oversized dialog lands at 0. A 400 wide dialog asked for x = 1000 moves to
        // 880.
        return QPoint(std::clamp(p.x(), 0, std::max(0, kScreen.width() - size.width())),
                      std::clamp(p.y(), 0, std::max(0, kScreen.height() - size.height())));
    };
    const auto fits = [&](QPoint p) {
        const QRect place(p, size);
        return kScreen.contains(place) && !place.intersects(keep_visible);
    };
    if (keep_visible.isEmpty() || fits(preferred)) return inside(preferred);
    constexpr int kGap = 8;
    // QRect::right() is the last column inside the field, hence the + 1: a field at x = 100, 200
    // wide, ends at 299 and the dialog starts at 308. Candidates are moved inside the screen first
    // and tested afterwards, because that move can push them back over the field.
    const QPoint candidates[] = {
        inside({keep_visible.right() + 1 + kGap, preferred.y()}),
        inside({keep_visible.left() - kGap - size.width(), preferred.y()}),
        inside({preferred.x(), keep_visible.bottom() + 1 + kGap}),
        inside({preferred.x(), keep_visible.top() - kGap - size.height()}),
    };
    for (const QPoint& candidate : candidates) {
        if (fits(candidate)) return candidate;
    }
    // No side has room, so the dialog covers the field rather than leaving the screen.
    return inside(preferred);
}

void show_field_caption(QDialog& dialog, const QString& caption) {
    if (auto* label = dialog.findChild<QLabel*>(QStringLiteral("inputFieldCaption"))) label->setText(caption);
}

int run_input_dialog(QDialog& dialog, QPoint position, QWidget* opener, QRect keep_visible) {
    QWidget* opener_window = opener != nullptr ? opener->window() : nullptr;
    // When the opener lies in the dialog itself there is no other window to follow.
    const FollowOpener follow(dialog, opener_window == &dialog ? nullptr : opener_window);
    dialog.move(place_clear_of(dialog.frameGeometry().size(), position, keep_visible));
    // Showing a window again keeps its old place in the stack (X11 maps without raising), under
    // any window raised since it was last open: raise it once it shows.
    QTimer::singleShot(0, &dialog, &QWidget::raise);
    return dialog.exec();
}

void take_physical_keys(QDialog& dialog, std::function<bool(QChar)> accepts, PhysicalKeyHandlers handlers) {
    // Covers the children that exist now, so call it once the form is loaded. Default buttons are
    // switched off because QDialog would otherwise click one on Return.
    for (QWidget* child : dialog.findChildren<QWidget*>()) {
        child->setFocusPolicy(Qt::NoFocus);
        if (auto* button = qobject_cast<QPushButton*>(child)) {
            button->setAutoDefault(false);
            button->setDefault(false);
        }
    }
    dialog.installEventFilter(new PhysicalKeys(dialog, std::move(accepts), std::move(handlers)));
}

}  // namespace pendant::ui
