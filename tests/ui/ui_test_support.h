// Shared set-up of the GUI tests: work from the staged run-time tree like the pendant, with the
// pendant's fonts registered, and small helpers to drive modal dialogs from inside their loop.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <functional>

#include "ui/widgets/fonts.h"
#include "tests/support/wait_until.h"
#include "ui/widgets/resource_paths.h"

namespace pendant::test {

// Enters <PENDANT_STAGE_DIR>/dist so that ../_uiFiles, ../image and ../Font resolve, and
// registers the fonts once.
inline void enter_stage() {
    const QByteArray stage = qgetenv("PENDANT_STAGE_DIR");
    ASSERT_FALSE(stage.isEmpty()) << "PENDANT_STAGE_DIR is not set (run the tests through CTest)";
    QDir dir(QString::fromLocal8Bit(stage));
    ASSERT_TRUE(dir.mkpath(QStringLiteral("dist")));
    ASSERT_TRUE(QDir::setCurrent(dir.filePath(QStringLiteral("dist"))));
    static const bool fonts_registered = [] {
        return pendant::ui::register_pendant_fonts(pendant::ui::font_dir()).failures.isEmpty();
    }();
    ASSERT_TRUE(fonts_registered);
}

class StageTest : public ::testing::Test {
protected:
    void SetUp() override { enter_stage(); }
};

// Runs the GUI event loop until `done` holds or `timeout_ms` passes; returns whether it held.
inline bool run_until(const std::function<bool()>& done, int timeout_ms = 5000) { return wait_until(done, timeout_ms); }

// Once a message box is open (polled from the event loop, so also inside its own modal loop),
// hands it to `act` exactly once.
inline void when_box_opens(const std::function<void(QMessageBox&)>& act) {
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible()) return;
        poll->stop();
        poll->deleteLater();
        act(*box);
    });
    poll->start();
}

// The box's button whose label is `text` (for example "&YES"), or nullptr.
inline QAbstractButton* box_button(QMessageBox& box, const QString& text) {
    for (QAbstractButton* button : box.buttons()) {
        if (button->text() == text) return button;
    }
    return nullptr;
}

}  // namespace pendant::test
