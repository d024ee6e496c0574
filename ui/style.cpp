/*
 * Gives message boxes one look, one width and a centred place, which both box classes restore
 * after Qt resizes them. MsgBox is a reusable notice fed through its popup_msgbox_show signal,
 * while one-off notices and questions run in a temporary OneShotBox on the stack. A worker thread
 * emits the signal for a notice it need not wait for, and calls ask_question_and_wait for a
 * decision it blocks on. A question that is not answered with YES comes back as No.
 */
#include "ui/style.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QEvent>
#include <algorithm>
#include <QThread>
#include <condition_variable>
#include <mutex>
#include <optional>

#include "common/gui_post.h"
#include "common/app_log.h"

namespace pendant::ui {
namespace {

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 800;
constexpr int kBoxWidth = 640;
// These two are minimum heights: place_on_screen lets a box grow when its text needs more.
constexpr int kNoticeHeight = 192;
constexpr int kOneShotHeight = 256;

// Stores the minimum height as a property on the box, so that place_on_screen can serve both box
// classes without knowing which one it has. Plain text format makes markup characters in a message
// show as typed.
void give_pendant_look(QMessageBox& box, int min_height) {
    box.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    box.setStyleSheet(message_box_style());
    box.setIcon(QMessageBox::NoIcon);
    box.setTextFormat(Qt::PlainText);
    box.setProperty("pendantMinHeight", min_height);
}

// QMessageBox sizes itself to its text when shown; the pendant's boxes keep their width and
// stand centred on the screen.
void place_on_screen(QMessageBox& box) {
    // A 192-pixel notice whose text fits lands at x = (1280 - 640) / 2 = 320 and y = (800 - 192) /
    // 2 = 304.
    const int min_height = box.property("pendantMinHeight").toInt();
    const int height = std::max(min_height, box.sizeHint().height());
    const QRect place((kScreenWidth - kBoxWidth) / 2, (kScreenHeight - height) / 2, kBoxWidth, height);
    // Resizing and moving the box raise further events that lead back here; this return ends that
    // loop once the box is in place.
    if (box.geometry() == place) return;
    box.setFixedSize(place.size());
    box.move(place.topLeft());
}

// QMessageBox recomputes its size on several events (style, font, layout); the box is put
// back in place after each of them.
bool keeps_place(QMessageBox& box, QEvent::Type type) {
    switch (type) {
        case QEvent::Show:
        case QEvent::LayoutRequest:
        case QEvent::StyleChange:
        case QEvent::FontChange:
        case QEvent::Resize:
            // A hidden box is left alone; its Show event places it.
            return box.isVisible();
        default:
            return false;
    }
}

class OneShotBox : public QMessageBox {
public:
    OneShotBox(const QString& title, const QString& text) {
        give_pendant_look(*this, kOneShotHeight);
        setWindowTitle(title);
        setText(text);
    }

protected:
    bool event(QEvent* event) override {
        // The base class goes first because its handling may resize the box; placing it earlier
        // would be undone.
        const bool handled = QMessageBox::event(event);
        if (keeps_place(*this, event->type())) place_on_screen(*this);
        return handled;
    }
};

}  // namespace

TriggerSignal::TriggerSignal(QObject* parent) : QObject(parent) {}

// Picks the signal from which arguments are valid and from their exact types, without converting:
// two strings emit triggered_str_str, two ints triggered_int_int. A combination without a matching
// signal, such as a string with an int, emits nothing.
void TriggerSignal::run(const QVariant& first, const QVariant& second) {
    const bool has_first = first.isValid();
    const bool has_second = second.isValid();
    if (!has_first && !has_second) {
        emit triggered();
        return;
    }
    if (has_first && !has_second) {
        if (first.userType() == QMetaType::QString) {
            emit triggered_str(first.toString());
        } else if (first.userType() == QMetaType::QVariantList) {
            emit triggered_tuple(first.toList());
        }
        return;
    }
    if (has_first && has_second) {
        if (first.userType() == QMetaType::Int && second.userType() == QMetaType::Int) {
            emit triggered_int_int(first.toInt(), second.toInt());
        } else if (first.userType() == QMetaType::QString && second.userType() == QMetaType::QString) {
            emit triggered_str_str(first.toString(), second.toString());
        }
    }
}

// The label's 580-pixel minimum leaves 60 of the box's 640 pixels for borders and margins, so a
// change to either width must keep them in step.
QString message_box_style() {
    return QStringLiteral(
        "QMessageBox { background: #D6D6D6; border: 3px solid #2E5599; }"
        "QMessageBox QLabel { font-family: \"esamanru\"; font-weight: bold; font-size: 15pt; color: #000000;"
        " min-width: 580px; min-height: 100px; qproperty-alignment: AlignCenter; }"
        "QMessageBox QPushButton { background: #3672DF; color: #FFFFFF; font-family: \"esamanru\";"
        " font-weight: bold; font-size: 24pt; border: 3px solid #2E5599; border-radius: 5px;"
        " min-width: 200px; max-width: 200px; min-height: 50px; }"
        "QMessageBox QPushButton:pressed { background: #78C3FF; border-color: #5B86A8; }"
        "QMessageBox QDialogButtonBox { qproperty-centerButtons: 1; }");
}

MsgBox::MsgBox(QWidget* parent) : QMessageBox(parent) {
    give_pendant_look(*this, kNoticeHeight);
    setStandardButtons(QMessageBox::Ok);
    // Worker threads emit; the box lives in the GUI thread, so the call is queued there.
    connect(&popup_msgbox_show, &TriggerSignal::triggered_str_str, this, &MsgBox::Popup_MsgBox_show);
}

// Blocks in exec() until the operator closes the box. Queued calls still arrive meanwhile, so an
// open box only has its text replaced instead of being run a second time.
void MsgBox::Popup_MsgBox_show(const QString& title, const QString& text) {
    setWindowTitle(title);
    setText(text);
    if (isVisible()) {
        // Reached through the open box's own event loop: the box takes the later text and stays.
        place_on_screen(*this);
        return;
    }
    exec();
}

void MsgBox::Popup_MsgBox(const QString& title, const QString& text) {
    OneShotBox box(title, text);
    box.addButton(QStringLiteral("&OK"), QMessageBox::YesRole);
    box.exec();
}

QMessageBox::StandardButton MsgBox::Popup_MsgBox_Choice(const QString& title, const QString& text) {
    OneShotBox box(title, text);
    QPushButton* yes = box.addButton(QStringLiteral("&YES"), QMessageBox::YesRole);
    box.addButton(QStringLiteral("&NO"), QMessageBox::NoRole);
    // Until the operator answers, reply reads No.
    reply = QMessageBox::No;
    box.exec();
    // Buttons added by text have no standard code for exec() to return, so the clicked button
    // itself is compared. Closing the box without pressing YES gives No.
    reply = box.clickedButton() == yes ? QMessageBox::Yes : QMessageBox::No;
    return reply;
}

bool MsgBox::event(QEvent* event) {
    const bool handled = QMessageBox::event(event);
    if (keeps_place(*this, event->type())) place_on_screen(*this);
    return handled;
}

// Runs the question in the GUI thread and blocks the calling worker until it is answered or `stop`
// is requested. Without an application or a box the answer is No at once.
QMessageBox::StandardButton ask_question_and_wait(MsgBox* box, const QString& title, const QString& text,
                                                  std::stop_token stop) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || box == nullptr) return QMessageBox::No;
    // The GUI thread must ask directly: waiting here for a posted call would block the very loop
    // that has to run it.
    if (QThread::currentThread() == app->thread()) return box->Popup_MsgBox_Choice(title, text);

    struct Answer {
        std::mutex mutex;
        std::condition_variable_any ready;
        std::optional<QMessageBox::StandardButton> value;
    };
    // Shared ownership, because a stopped worker may return while the question is still open; the
    // GUI call then still has somewhere to write its answer.
    auto answer = std::make_shared<Answer>();
    post_to_gui([answer, target = QPointer<MsgBox>(box), title, text] {
        QMessageBox::StandardButton result = QMessageBox::No;
        try {
            // The QPointer is null if the box was destroyed before the posted call ran, and the
            // result stays No.
            if (target) result = target->Popup_MsgBox_Choice(title, text);
        } catch (const std::exception& e) {
            LOG_WARNING("ask_question_and_wait: question \"{}\" failed: {}", title.toStdString(), e.what());
        }
        {
            // Setting the value under the mutex keeps the wake-up from falling between the
            // worker's check and its sleep.
            std::lock_guard lock(answer->mutex);
            answer->value = result;
        }
        answer->ready.notify_all();
    });
    std::unique_lock lock(answer->mutex);
    // The wait returns false only when a stop was requested and no answer has come; an answer
    // already given still counts.
    if (!answer->ready.wait(lock, stop, [&] { return answer->value.has_value(); })) return QMessageBox::No;
    return *answer->value;
}

}  // namespace pendant::ui
