/*
 * Puts notices and yes/no questions on the pendant's screen, including those that begin in worker
 * threads. A notice goes through TriggerSignal::run, whose two-text signal is connected to the
 * shared box's slot, and the sender does not wait. A question from a worker is posted to the GUI
 * thread, shown there in a one-shot box, and its answer is handed back through a mutex-guarded
 * slot on which the worker sleeps.
 */
#include "ui/shell/style.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <condition_variable>
#include <mutex>
#include <optional>

#include "common/gui_post.h"
#include "common/app_log.h"

namespace pendant::ui {
namespace {

constexpr int kOneShotHeight = 256;

}  // namespace

TriggerSignal::TriggerSignal(QObject* parent) : QObject(parent) {}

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
    // Types must match exactly, nothing is converted: run("Error", 5) has both values but fits
    // neither pair, so no signal goes out.
    if (has_first && has_second) {
        if (first.userType() == QMetaType::Int && second.userType() == QMetaType::Int) {
            emit triggered_int_int(first.toInt(), second.toInt());
        } else if (first.userType() == QMetaType::QString && second.userType() == QMetaType::QString) {
            emit triggered_str_str(first.toString(), second.toString());
        }
    }
}

MsgBox::MsgBox(QWidget* parent) : PendantBox(BoxLook::Common, parent) {
    setStandardButtons(QMessageBox::Ok);
    // Worker threads emit; the box lives in the GUI thread, so the call is queued there.
    connect(&popup_msgbox_show, &TriggerSignal::triggered_str_str, this, &MsgBox::Popup_MsgBox_show);
}

void MsgBox::Popup_MsgBox_show(const QString& title, const QString& text) {
    setWindowTitle(title);
    setText(text);
    // Reached through the open box's own event loop, the box takes the later text and stays.
    if (isVisible()) return;
    exec();
}

void MsgBox::Popup_MsgBox(const QString& title, const QString& text) {
    PendantBox box(BoxLook::Common, nullptr, kOneShotHeight);
    box.setWindowTitle(title);
    box.setText(text);
    box.addButton(QStringLiteral("&OK"), QMessageBox::YesRole);
    box.exec();
}

QMessageBox::StandardButton MsgBox::Popup_MsgBox_Choice(const QString& title, const QString& text) {
    PendantBox box(BoxLook::Common, nullptr, kOneShotHeight);
    box.setWindowTitle(title);
    box.setText(text);
    QPushButton* yes = box.addButton(QStringLiteral("&YES"), QMessageBox::YesRole);
    box.addButton(QStringLiteral("&NO"), QMessageBox::NoRole);
    reply = QMessageBox::No;
    box.exec();
    // Buttons added by text and role have no standard code in exec()'s result, so the pressed one
    // is found by pointer. A box closed without YES compares unequal and counts as No.
    reply = box.clickedButton() == yes ? QMessageBox::Yes : QMessageBox::No;
    return reply;
}

QMessageBox::StandardButton ask_question_and_wait(MsgBox* box, const QString& title, const QString& text,
                                                  std::stop_token stop) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || box == nullptr) return QMessageBox::No;
    // The GUI thread must not wait below: it is the one that runs the posted question, so it would
    // block itself.
    if (QThread::currentThread() == app->thread()) return box->Popup_MsgBox_Choice(title, text);

    struct Answer {
        std::mutex mutex;
        std::condition_variable_any ready;
        std::optional<QMessageBox::StandardButton> value;
    };
    // Shared ownership, because a stop can end this call while the posted question is still queued
    // or open; it then writes its answer into memory that still exists.
    auto answer = std::make_shared<Answer>();
    post_to_gui([answer, target = QPointer<MsgBox>(box), title, text] {
        // Stays No if the box is gone or the question throws, so the waiting worker still gets an
        // answer.
        QMessageBox::StandardButton result = QMessageBox::No;
        try {
            if (target) result = target->Popup_MsgBox_Choice(title, text);
        } catch (const std::exception& e) {
            LOG_WARNING("ask_question_and_wait: question \"{}\" failed: {}", title.toStdString(), e.what());
        }
        {
            std::lock_guard lock(answer->mutex);
            answer->value = result;
        }
        answer->ready.notify_all();
    });
    std::unique_lock lock(answer->mutex);
    // The wait yields the predicate's value: false only when stop was requested with no answer
    // stored, so an answer already given wins over a stop.
    if (!answer->ready.wait(lock, stop, [&] { return answer->value.has_value(); })) return QMessageBox::No;
    return *answer->value;
}

}  // namespace pendant::ui
