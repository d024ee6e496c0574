// Watches the message boxes that open while it lives: each is kept as "title: text" and answered
// with `answer` (a button label such as "&YES"), or with its only button; a box without buttons
// is closed.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

#include "tests/ui/ui_test_support.h"

namespace pendant::test {

class BoxWatcher {
public:
    explicit BoxWatcher(QString answer = QStringLiteral("&YES")) : answer_(std::move(answer)) {
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || !box->isVisible() || box->property("seen").toBool()) return;
            box->setProperty("seen", true);
            seen << box->windowTitle() + QStringLiteral(": ") + box->text();
            QAbstractButton* button = box_button(*box, answer_);
            if (button == nullptr && !box->buttons().isEmpty()) button = box->buttons().front();
            if (button != nullptr) {
                button->click();
            } else {
                box->done(0);
            }
        });
        poll_.start(5);
    }
    QStringList seen;

private:
    QString answer_;
    QTimer poll_;
};

}  // namespace pendant::test
