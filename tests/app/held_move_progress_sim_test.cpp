// The progress of a held Move To on the whole pendant against a simulator of the test's own: the
// status line tells the distance left as the robot goes, then "Arrived: release the button";
// the release still brings the "Target Arrived" box.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSlider>

#include <algorithm>
#include <chrono>
#include <thread>

#include "app/window_jog.h"
#include "motion/move_progress.h"
#include "ui/jog/jog.h"
#include "tests/support/private_sim.h"
#include "tests/support/whole_pendant.h"
#include "ui/mainwindow/mainwindow.h"

namespace pendant::test {
namespace {

using namespace std::chrono_literals;

// The film once its last frame is the arrival line: the film is told after the label, so the
// label may show the line a moment before the film has it (at most 2 s).
std::vector<WholePendant::Frame> filmed_until_arrival(WholePendant& pendant) {
    std::vector<WholePendant::Frame> film = pendant.frames();
    for (int i = 0; i < 40 && (film.empty() || film.back().text != QLatin1String(kArrivedReleaseText)); ++i) {
        std::this_thread::sleep_for(50ms);
        film = pendant.frames();
    }
    return film;
}

// Waits (at most 5 s) for a message box, closes it and gives its text; empty when none came.
QString answer_message_box(WholePendant& pendant) {
    const auto until = WholePendant::Clock::now() + 5s;
    while (WholePendant::Clock::now() < until) {
        const QString text = pendant
                                 .gui<QString>([](MainWindow&) {
                                     auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                                     if (box == nullptr) return QString();
                                     const QString shown = box->text();
                                     box->close();
                                     return shown;
                                 })
                                 .value_or(QString());
        if (!text.isEmpty()) return text;
        std::this_thread::sleep_for(50ms);
    }
    return QString();
}

class HeldMoveProgressSim : public ::testing::Test {
protected:
    PrivateSim controller;
    RunTree tree;
};

TEST_F(HeldMoveProgressSim, AHeldMoveToTellsTheDistanceLeftShrinkingThenTheArrival) {
    std::vector<WholePendant::Frame> film;
    QString box_text;
    const int result = WholePendant::run(controller.folder(), tree, [&](WholePendant& pendant, SimControl& sim) {
        const QJsonObject state = sim.request({{"op", "state"}}).value(QStringLiteral("state")).toObject();
        const QJsonArray position = state.value(QStringLiteral("position")).toArray();
        const QJsonArray joints = state.value(QStringLiteral("joints")).toArray();
        const int posture = state.value(QStringLiteral("posture")).toInt();
        ASSERT_TRUE(pendant.gui<bool>([&](MainWindow& w) {
            w.widget<QRadioButton>(QStringLiteral("tchSpdBtn"))->click();
            w.widget<QSlider>(QStringLiteral("tchPosSpd"))->setValue(3);
            w.widget<QRadioButton>(QStringLiteral("tchLnrBtn"))->click();
            const char* cartesian[] = {"Tch_Target_X",  "Tch_Target_Y",  "Tch_Target_Z",
                                       "Tch_Target_Rz", "Tch_Target_Ry", "Tch_Target_Rx"};
            for (int i = 0; i < 6; ++i) {
                w.widget<QLineEdit>(QString::fromLatin1(cartesian[i]))
                    ->setText(QString::number(position[i].toDouble() + (i == 0 ? 60.0 : 0.0), 'f', 3));
                w.widget<QLineEdit>(QStringLiteral("Tch_Target_J%1").arg(i + 1))
                    ->setText(QString::number(joints[i].toDouble(), 'f', 3));
            }
            w.widget<QLineEdit>(QStringLiteral("Tch_Target_Posture_1"))->setText(QString::number(posture));
            w.widget<QLineEdit>(QStringLiteral("Tch_Target_Mt_1"))->setText(QStringLiteral("0x000000"));
            return true;
        }));
        std::this_thread::sleep_for(300ms);
        pendant.film_status_line();
        pendant.press(QStringLiteral("tchMoveToBtn"), true);
        const bool arrived = pendant.wait_for_status(
            [](const QString& text) { return text == QLatin1String(kArrivedReleaseText); }, 20s);
        film = filmed_until_arrival(pendant);
        EXPECT_TRUE(arrived) << pendant.status_line().toStdString();
        pendant.press(QStringLiteral("tchMoveToBtn"), false);
        // The "Target Arrived" box at the release still comes; it is answered here.
        box_text = answer_message_box(pendant);
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(box_text, QStringLiteral("Target Arrived"));

    // The distances shown, in order: several, each no larger than the one before, from near the
    // whole way down to near the target.
    static const QRegularExpression distance(QStringLiteral("^MOVE\\nDistance left: ([0-9.]+) mm$"));
    std::vector<double> shown;
    std::string texts;
    for (const WholePendant::Frame& frame : film) {
        texts += " \"" + frame.text.toStdString() + "\"";
        const QRegularExpressionMatch match = distance.match(frame.text);
        if (match.hasMatch()) shown.push_back(match.captured(1).toDouble());
    }
    ASSERT_GE(shown.size(), 3U) << texts;
    for (std::size_t i = 1; i < shown.size(); ++i) EXPECT_LE(shown[i], shown[i - 1]) << texts;
    // Between the press and the arrival the line is never blanked.
    const auto first = std::find_if(film.begin(), film.end(), [](const WholePendant::Frame& f) {
        return f.text.startsWith(QLatin1String("MOVE"));
    });
    for (auto f = first; f != film.end(); ++f) EXPECT_FALSE(f->text.trimmed().isEmpty()) << texts;
    EXPECT_GT(shown.front(), 40.0) << texts;
    EXPECT_LT(shown.back(), 20.0) << texts;
    EXPECT_EQ(film.back().text.toStdString(), kArrivedReleaseText) << texts;
}

// A held reference move tells the largest joint angle left and its joint, then the arrival.
TEST_F(HeldMoveProgressSim, AHeldHomeMoveTellsTheJointAngleLeftThenTheArrival) {
    std::vector<WholePendant::Frame> film;
    QString box_text;
    const int result = WholePendant::run(controller.folder(), tree, [&](WholePendant& pendant, SimControl& sim) {
        // A start pose 30 degrees from home on J1 only.
        sim.request({{"op", "set"}, {"joints", QJsonArray{30, 0, 0, 0, 0, 0}}});
        std::this_thread::sleep_for(500ms);
        // Armed and pressed in one pass of the GUI thread: the arming disarms itself 5 to 6 s
        // later, and a press that came after that would only ask its question.
        pendant.film_status_line();
        ASSERT_TRUE(pendant
                        .gui<bool>([](MainWindow& w) {
                            w.widget<QRadioButton>(QStringLiteral("tchSpdBtn"))->click();
                            w.widget<QSlider>(QStringLiteral("tchPosSpd"))->setValue(20);
                            jog* engine = jog_engine_of(w);
                            if (engine == nullptr) return false;
                            engine->arming().arm(HoldButton::Home);
                            hold_button(*w.widget<QAbstractButton>(QStringLiteral("tchMoveToHome")), true);
                            return true;
                        })
                        .value_or(false));
        const bool arrived = pendant.wait_for_status(
            [](const QString& text) { return text == QLatin1String(kArrivedReleaseText); }, 20s);
        film = filmed_until_arrival(pendant);
        EXPECT_TRUE(arrived) << pendant.status_line().toStdString();
        pendant.press(QStringLiteral("tchMoveToHome"), false);
        // The arrival box at the release still comes; it is answered here, and only
        // it: the start-up's login dialog is modal too.
        box_text = answer_message_box(pendant);
    });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(box_text.startsWith(QStringLiteral("Arrived Home Position"))) << box_text.toStdString();
    static const QRegularExpression left(
        QStringLiteral("^Home Position\\.\\.\\nDistance left: ([0-9.]+)\u00B0 \\(J1\\)$"));
    std::vector<double> shown;
    std::string texts;
    for (const WholePendant::Frame& frame : film) {
        texts += " \"" + frame.text.toStdString() + "\"";
        const QRegularExpressionMatch match = left.match(frame.text);
        if (match.hasMatch()) shown.push_back(match.captured(1).toDouble());
    }
    ASSERT_GE(shown.size(), 2U) << texts;
    for (std::size_t i = 1; i < shown.size(); ++i) EXPECT_LE(shown[i], shown[i - 1]) << texts;
    EXPECT_EQ(film.back().text.toStdString(), kArrivedReleaseText) << texts;
}

}  // namespace
}  // namespace pendant::test
