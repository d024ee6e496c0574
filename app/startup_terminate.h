// The terminate screen (Terminate.ui): the full-screen last state of the program, carrying
// the reason it ended ("" for a normal end) and, below it, what happened and what to do in
// plain words. Its close button ends the program.
// Thread rules: GUI thread only.
#pragma once

#include "ui/widgets/form_loader.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QEventLoop;
class QLabel;
class QPushButton;

namespace pendant {

class TerminateScreen : public QObject {
    Q_OBJECT

public:
    // Loads and styles the form; it is not shown until run().
    explicit TerminateScreen(QObject* parent = nullptr);

    // Shows `message` with `advice` below it (the form's own hint when empty), then runs an
    // event loop until close_screen(); returns its result.
    int run(const QString& message, const QString& advice = {});
    // Ends run() with `result` (the close button gives 0).
    void close_screen(int result = 0);

    [[nodiscard]] QWidget* screen() const { return form_.root(); }
    [[nodiscard]] QLabel* message_label() const { return message_label_; }
    [[nodiscard]] QLabel* advice_label() const { return advice_label_; }
    [[nodiscard]] QPushButton* close_button() const { return close_button_; }

private:
    ui::Form form_;
    QLabel* message_label_ = nullptr;
    QLabel* advice_label_ = nullptr;
    QPushButton* close_button_ = nullptr;
    QPointer<QEventLoop> loop_;
    bool closed_ = false;
    int result_ = 0;
};

}  // namespace pendant
