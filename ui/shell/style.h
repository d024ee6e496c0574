// Message boxes and UI signalling: the signal carrier TriggerSignal through which worker
// threads ask the GUI thread for screen changes, the message boxes MsgBox in the pendant's
// look, the question-and-wait path for worker threads, and the UI state shared between threads.
// Thread rules: MsgBox lives and runs in the GUI thread; TriggerSignal::run and
// ask_question_and_wait may be called from any thread.
#pragma once

#include "ui/widgets/message_box.h"

#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QVariant>
#include <atomic>
#include <memory>
#include <stop_token>
#include <string>

namespace pendant::ui {

// Carries a request from any thread to receivers in the GUI thread. Connect its signals, in
// the GUI thread, to slots or functors with a GUI-thread context object: a signal emitted by a
// worker thread then runs the receiver later in the GUI thread, in posting order.
class TriggerSignal : public QObject {
    Q_OBJECT

public:
    explicit TriggerSignal(QObject* parent = nullptr);

    // Emits by what is given (an invalid QVariant means "not given"): nothing: triggered; only
    // the first, a text: triggered_str; only the first, a list: triggered_tuple; both integers:
    // triggered_int_int; both texts: triggered_str_str. Any other combination emits nothing.
    // Returns at once.
    void run(const QVariant& first = QVariant(), const QVariant& second = QVariant());

signals:
    void triggered();
    void triggered_str(const QString& text);
    void triggered_int_int(int first, int second);
    void triggered_str_str(const QString& first, const QString& second);
    void triggered_tuple(const QVariantList& values);
};

// The shared notice box (frameless, on top, 640 x 192 centred on the 1280 x 800 screen) and
// the two one-shot boxes. GUI thread only, except popup_msgbox_show.run(...).
class MsgBox : public PendantBox {
    Q_OBJECT

public:
    explicit MsgBox(QWidget* parent = nullptr);

    // Worker threads show a notice with popup_msgbox_show.run(title, text).
    TriggerSignal popup_msgbox_show;
    // Answer of the last Popup_MsgBox_Choice: Yes or No.
    QMessageBox::StandardButton reply = QMessageBox::No;

public slots:
    // Shows title and text on the shared box, modally with its OK button. A notice arriving
    // while the box is open replaces the text and leaves the box open: one OK closes it.
    void Popup_MsgBox_show(const QString& title, const QString& text);
    // A new box with one "&OK" button; returns when it is closed.
    void Popup_MsgBox(const QString& title, const QString& text);
    // A new box with "&YES" and "&NO"; returns Yes only when YES was pressed, else No.
    QMessageBox::StandardButton Popup_MsgBox_Choice(const QString& title, const QString& text);
};

// Asks the operator a yes/no question on behalf of a worker thread: the question is posted to
// the GUI thread, which shows it with box->Popup_MsgBox_Choice, and this call blocks until the
// answer comes back. Returns No when `stop` is requested first (shutdown), when the box is gone
// or when no application runs. Called from the GUI thread itself, it asks directly.
QMessageBox::StandardButton ask_question_and_wait(MsgBox* box, const QString& title, const QString& text,
                                                  std::stop_token stop);

}  // namespace pendant::ui
