// Driving modal dialogs from a test: act on a modal widget from inside its own event loop, and
// tap its buttons by object name. GUI thread only.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace pendant::test {

// Once a modal widget is open (polled from the event loop, so also from inside its own loop),
// hands it to `act` once; `act` must close it. Gives up after `timeout_ms`.
inline void when_modal_opens(std::function<void(QWidget&)> act, int timeout_ms = 5000) {
    auto* timer = new QTimer;
    auto polls_left = std::make_shared<int>(timeout_ms / 10);
    QObject::connect(timer, &QTimer::timeout, [timer, polls_left, act = std::move(act)] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr && --*polls_left > 0) return;
        timer->stop();
        timer->deleteLater();
        if (modal == nullptr) {
            ADD_FAILURE() << "no modal dialog opened";
            return;
        }
        act(*modal);
    });
    timer->start(10);
}

// Taps the button `name` of a dialog (press, release and click, as a finger does).
inline void tap(QWidget& dialog, const QString& name) {
    auto* button = dialog.findChild<QAbstractButton*>(name);
    if (button == nullptr) {
        ADD_FAILURE() << "the dialog has no button " << name.toStdString();
        return;
    }
    button->click();
}

// The buttons of `dialog` among `names` that are checked.
inline QStringList checked_buttons(QWidget& dialog, const QStringList& names) {
    QStringList checked;
    for (const QString& name : names) {
        auto* button = dialog.findChild<QAbstractButton*>(name);
        if (button != nullptr && button->isChecked()) checked << name;
    }
    return checked;
}

// The multi-turn editor's 18 digit buttons: J1_F, J1_0, J1_1 ... J6_1.
inline QStringList all_multiturn_buttons() {
    QStringList names;
    for (int joint = 1; joint <= 6; ++joint) {
        for (const char* digit : {"F", "0", "1"})
            names << QStringLiteral("J%1_%2").arg(joint).arg(QLatin1String(digit));
    }
    return names;
}

}  // namespace pendant::test
