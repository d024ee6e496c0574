// Answers the message boxes that open while it lives, in order: the n-th box gets the n-th
// button label (the last label answers every later box) and its text is kept. A box without
// that button is closed.
#pragma once

#include "tests/ui/ui_test_support.h"

#include <QStringList>
#include <QTimer>

namespace pendant::test {

class BoxAnswerer {
public:
    explicit BoxAnswerer(QStringList buttons) : buttons_(std::move(buttons)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || !box->isVisible() || box->property("answered").toBool()) return;
            box->setProperty("answered", true);
            const QString label = buttons_.value(std::min<qsizetype>(texts.size(), buttons_.size() - 1));
            texts << box->text();
            if (QAbstractButton* button = box_button(*box, label)) {
                button->click();
            } else {
                box->done(0);
            }
        });
        timer_.start(5);
    }
    QStringList texts;

private:
    QStringList buttons_;
    QTimer timer_;
};

}  // namespace pendant::test
