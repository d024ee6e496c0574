// The status header as the operator sees it on the whole pendant, against a simulator of the
// test's own: each state brought about through the simulator's control port, each part read
// from the real widgets, its word and the colour it is painted in.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QToolBar>

#include <chrono>
#include <functional>
#include <thread>

#include "tests/support/private_sim.h"
#include "tests/support/wait_until.h"
#include "tests/support/whole_pendant.h"
#include "ui/header/status_header.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/mainwindow/mainwindow_reset.h"
#include "ui/shell/style.h"

namespace pendant::test {
namespace {

using namespace std::chrono_literals;
using ui::StatusHeader;
namespace words = ui::header_text;

// One part of the header as painted: its text and the colour beside the text.
struct Part {
    QString text;
    QString colour;  // "#rrggbb"
};

std::optional<Part> read_part(WholePendant& pendant, const char* name) {
    return pendant.gui<Part>([name](MainWindow& w) {
        auto* cell = w.findChild<QWidget*>(QLatin1String(name));
        if (cell == nullptr) throw std::runtime_error("no header part");
        auto* label = qobject_cast<QLabel*>(cell);
        auto* button = qobject_cast<QPushButton*>(cell);
        const QString text = label != nullptr ? label->text() : button != nullptr ? button->text() : QString();
        // Inside the border, left of any text: the cell's own colour as it is painted.
        const QImage image = cell->grab().toImage();
        return Part{text, image.pixelColor(3, image.height() / 2).name()};
    });
}

// Waits until the part shows what `holds` wants; the last reading otherwise.
Part wait_part(WholePendant& pendant, const char* name, const std::function<bool(const Part&)>& holds,
               std::chrono::milliseconds timeout = 8s) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    Part last;
    while (std::chrono::steady_clock::now() < until) {
        if (const auto part = read_part(pendant, name)) {
            last = *part;
            if (holds(last)) return last;
        }
        std::this_thread::sleep_for(100ms);
    }
    return last;
}

// The controller status box's text once it reads `text` (within `timeout`), else its last one.
QString wait_status_box(WholePendant& pendant, const QString& text, std::chrono::milliseconds timeout = 8s) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    QString shown;
    while (std::chrono::steady_clock::now() < until) {
        shown = pendant.gui<QString>([](MainWindow& w) { return w.controllerStatusLbl->text(); }).value_or(QString());
        if (shown == text) break;
        std::this_thread::sleep_for(100ms);
    }
    return shown;
}

auto shows(const QString& text, ui::HeaderTone tone) {
    return [text, colour = StatusHeader::background_of(tone).toLower()](const Part& p) {
        // An elided text is a fault too: the operator must read the whole word.
        return p.text == text && p.colour == colour;
    };
}
auto shows(const char* text, ui::HeaderTone tone) { return shows(QString::fromLatin1(text), tone); }

// With PENDANT_TEST_SCREEN_DIR set, the whole screen is kept as NAME.png there (for docs/screens).
void keep_screen(WholePendant& pendant, const char* name) {
    const QString folder = qEnvironmentVariable("PENDANT_TEST_SCREEN_DIR");
    if (folder.isEmpty()) return;
    pendant.gui<bool>([&](MainWindow& w) {
        return w.grab().save(folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
    });
}

// The part reads `text` on the colour of `tone` (within the usual wait).
void expect_part(WholePendant& pendant, const char* name, const QString& text, ui::HeaderTone tone) {
    const Part part = wait_part(pendant, name, shows(text, tone));
    EXPECT_TRUE(shows(text, tone)(part)) << name << " shows \"" << part.text.toStdString() << "\" on "
                                         << part.colour.toStdString() << ", not \"" << text.toStdString() << "\" on "
                                         << StatusHeader::background_of(tone).toStdString();
}
void expect_part(WholePendant& pendant, const char* name, const char* text, ui::HeaderTone tone) {
    expect_part(pendant, name, QString::fromLatin1(text), tone);
}

class StatusHeaderSim : public ::testing::Test {
protected:
    PrivateSim controller;
    RunTree tree;
};

TEST_F(StatusHeaderSim, ServoEmergencyStopKeySwitchAndSystemErrorEachShowTheirWordAndColour) {
    using Tone = ui::HeaderTone;
    const int result = WholePendant::run(controller.folder(), tree, [&](WholePendant& pendant, SimControl& sim) {
        // The simulator starts with the servo on, in teach mode, at rest.
        expect_part(pendant, StatusHeader::kServo, words::kServoOn, Tone::Good);
        expect_part(pendant, StatusHeader::kKeyMode, words::kKeyTeach, Tone::Notice);
        expect_part(pendant, StatusHeader::kEmergency, words::kEmergencyClear, Tone::Quiet);
        expect_part(pendant, StatusHeader::kStatus, "TCH", Tone::Quiet);
        expect_part(pendant, StatusHeader::kAlarms, words::kNoAlarm, Tone::Quiet);
        expect_part(pendant, StatusHeader::kSpeed, "Speed 40 %", Tone::Quiet);
        expect_part(pendant, StatusHeader::kProgram, words::kNoProgram, Tone::Quiet);
        const Part age = wait_part(pendant, StatusHeader::kAge, [](const Part& p) { return p.text.endsWith(" s"); });
        EXPECT_LT(age.text.chopped(2).toDouble(), 1.5) << age.text.toStdString();

        keep_screen(pendant, "header_teach");
        sim.request({{"op", "set"}, {"servo", 0}});
        expect_part(pendant, StatusHeader::kServo, words::kServoOff, Tone::Quiet);

        // An emergency stop: red, and still red for as long as it lasts.
        sim.request({{"op", "set"}, {"estop", 1}});
        expect_part(pendant, StatusHeader::kEmergency, words::kEmergencyActive, Tone::Danger);
        EXPECT_EQ(pendant.gui<bool>([](MainWindow& w) { return w.status_header()->property("emergency").toBool(); }),
                  true);
        expect_part(pendant, StatusHeader::kAlarms, "1 ALARM\nEmergency Stop", Tone::Danger);
        keep_screen(pendant, "header_emergency_stop");
        std::this_thread::sleep_for(4s);  // well past the status line's clearing of quiet texts
        const auto still = read_part(pendant, StatusHeader::kEmergency);
        ASSERT_TRUE(still.has_value());
        EXPECT_TRUE(shows(words::kEmergencyActive, Tone::Danger)(*still)) << still->text.toStdString();
        sim.request({{"op", "set"}, {"estop", 0}});
        expect_part(pendant, StatusHeader::kEmergency, words::kEmergencyClear, Tone::Quiet);
        expect_part(pendant, StatusHeader::kAlarms, words::kNoAlarm, Tone::Quiet);

        // The key switch to automatic: the key in the header, and the controller at rest in
        // automatic reads AUTO in the header and in the controller status box alike.
        sim.request({{"op", "set"}, {"key_mode", 0}});
        expect_part(pendant, StatusHeader::kKeyMode, words::kKeyAuto, Tone::Warning);
        expect_part(pendant, StatusHeader::kStatus, "AUTO", Tone::Quiet);
        EXPECT_EQ(wait_status_box(pendant, QStringLiteral("AUTO")), QStringLiteral("AUTO"));
        pendant.gui<bool>([](MainWindow& w) {
            if (auto* box = w.msgBox()) box->done(0);  // the key switch notice
            return true;
        });
        const auto resets = [&sim] {
            return sim.ssh_commands().filter(QLatin1String(CONTROLLER_RESET_COMMAND)).size();
        };
        const auto resets_before = resets();
        sim.request({{"op", "set"}, {"key_mode", 3}});
        expect_part(pendant, StatusHeader::kKeyMode, words::kKeyTeach, Tone::Notice);
        expect_part(pendant, StatusHeader::kStatus, "TCH", Tone::Quiet);
        // Back in teach mode the poller resets the controller (RST). On a slow machine that
        // reset may land after the error below and clear it: let it end first.
        ASSERT_TRUE(wait_until([&] { return resets() > resets_before; }, 20000)) << "no reset after the key switch";
        ASSERT_TRUE(wait_until(
            [&] {
                return !pendant.gui<bool>([](MainWindow& w) { return w.link().service().oldest_pending().has_value(); })
                            .value_or(true);
            },
            20000))
            << "the key switch's reset never ended";

        // A program error: its code and message, in red.
        sim.request({{"op", "set"}, {"system_status", 10}, {"error_code", 5}});
        const Part error = wait_part(pendant, StatusHeader::kStatus,
                                     [](const Part& p) { return p.text.startsWith(QStringLiteral("E05 ")); });
        EXPECT_TRUE(error.text.startsWith(QStringLiteral("E05 "))) << error.text.toStdString();
        EXPECT_GT(error.text.size(), 6) << "the message is missing";
        EXPECT_EQ(error.colour, StatusHeader::background_of(Tone::Danger).toLower());
        keep_screen(pendant, "header_system_error");
    });
    EXPECT_EQ(result, 0);
}

TEST_F(StatusHeaderSim, AnAlarmShowsItsCountAndNewestAndATapOpensTheEventsPage) {
    using Tone = ui::HeaderTone;
    const int result = WholePendant::run(controller.folder(), tree, [&](WholePendant& pendant, SimControl& sim) {
        sim.request({{"op", "set"}, {"alarms", QJsonObject{{"singular", 1}}}});
        expect_part(pendant, StatusHeader::kAlarms, "1 ALARM\nSingular Point", Tone::Danger);
        sim.request({{"op", "set"}, {"alarms", QJsonObject{{"speed_limit", 1}}}});
        expect_part(pendant, StatusHeader::kAlarms, "2 ALARMS\nErr:Speed Limit", Tone::Danger);

        // Tapped from the teaching page: the Events page opens.
        pendant.gui<bool>([](MainWindow& w) {
            w.Action_teaching();
            return true;
        });
        keep_screen(pendant, "header_alarms");
        // The teach panel's speed, as the operator sets it with the slider.
        pendant.gui<bool>([](MainWindow& w) {
            w.widget<QSlider>(QStringLiteral("tchPosSpd"))->setValue(70);
            return true;
        });
        expect_part(pendant, StatusHeader::kSpeed, "Speed 70 %", Tone::Quiet);
        pendant.click(QLatin1String(StatusHeader::kAlarms));
        EXPECT_EQ(pendant.gui<QString>([](MainWindow& w) {
            return w.widget<QStackedWidget>(QStringLiteral("pageList"))->currentWidget()->objectName();
        }),
                  QStringLiteral("eventsPage"));

        sim.request({{"op", "set"}, {"alarms", QJsonObject{{"singular", QJsonValue::Null}}}});
        expect_part(pendant, StatusHeader::kAlarms, "1 ALARM\nErr:Speed Limit", Tone::Danger);
        sim.request({{"op", "set"}, {"alarms", QJsonObject{{"speed_limit", QJsonValue::Null}}}});
        expect_part(pendant, StatusHeader::kAlarms, words::kNoAlarm, Tone::Quiet);
    });
    EXPECT_EQ(result, 0);
}

TEST_F(StatusHeaderSim, ASilentControllerShowsNoDataAndTheHeaderRecovers) {
    using Tone = ui::HeaderTone;
    const int result = WholePendant::run(controller.folder(), tree, [&](WholePendant& pendant, SimControl& sim) {
        expect_part(pendant, StatusHeader::kServo, words::kServoOn, Tone::Good);
        sim.request({{"op", "silent"}});
        expect_part(pendant, StatusHeader::kAge, words::kNoData, Tone::Danger);
        expect_part(pendant, StatusHeader::kStatus, words::kNoData, Tone::Danger);
        // Nothing of the last record is shown as if it were current.
        expect_part(pendant, StatusHeader::kServo, words::kServoUnknown, Tone::Quiet);
        expect_part(pendant, StatusHeader::kKeyMode, words::kKeyBetween, Tone::Quiet);
        expect_part(pendant, StatusHeader::kEmergency, words::kEmergencyUnknown, Tone::Quiet);
        // The lost status is an open condition, as the Events page lists it.
        expect_part(pendant, StatusHeader::kAlarms, "1 ALARM\nStatus lost", Tone::Danger);
        EXPECT_EQ(wait_status_box(pendant, QStringLiteral("NO DATA")), QStringLiteral("NO DATA"));
        keep_screen(pendant, "header_no_data");
        sim.request({{"op", "silent"}, {"on", false}});
        expect_part(pendant, StatusHeader::kServo, words::kServoOn, Tone::Good);
        expect_part(pendant, StatusHeader::kStatus, "TCH", Tone::Quiet);
        expect_part(pendant, StatusHeader::kAlarms, words::kNoAlarm, Tone::Quiet);
    });
    EXPECT_EQ(result, 0);
}

}  // namespace
}  // namespace pendant::test
