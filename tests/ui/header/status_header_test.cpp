// The status header's parts for each state it can be told, without a controller: the word and
// tone of every part, nothing of a stale record shown as current, and the usual words whole
// (not cut) in the room each part has at 18 px.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "tests/ui/ui_test_support.h"
#include "ui/header/status_header.h"

namespace pendant::ui {
namespace {

namespace words = header_text;

// Each test builds a HeaderState, hands it to show_state() and reads the result back from the
// child widgets by object name. No controller or event stream is involved, so what a part shows
// depends only on the state passed in.
class StatusHeaderTest : public test::StageTest {
protected:
    // Built once the fonts are registered, as the program builds it.
    void SetUp() override {
        StageTest::SetUp();
        owned = std::make_unique<StatusHeader>();
    }
    // Parts are either labels or push buttons, so the label lookup comes first and the button is
    // the fallback. The name must belong to one of the two, because the second lookup is used
    // without a null check.
    [[nodiscard]] QString text(const char* name) const {
        if (auto* label = header().findChild<QLabel*>(QLatin1String(name))) return label->text();
        return header().findChild<QPushButton*>(QLatin1String(name))->text();
    }
    // The tone is read from the cell's dynamic "tone" property, which holds the HeaderTone as an
    // int. This checks the chosen tone without depending on painted pixels.
    [[nodiscard]] HeaderTone tone(const char* name) const {
        return HeaderTone(header().findChild<QWidget*>(QLatin1String(name))->property("tone").toInt());
    }
    // The baseline that the tests vary: live, servo on, key in teach. The alarm fields keep their
    // defaults, and the "no alarm" case relies on that. It is returned by value, so a change made
    // for one case cannot leak into the next.
    static HeaderState live_teach() {
        HeaderState s;
        s.live = true;
        s.servo_on = true;
        s.emergency_stop = false;
        s.key_mode = 3;
        s.controller_status = HeaderControllerStatus{QStringLiteral("TCH"), {}, HeaderTone::Quiet};
        s.record_age_s = 0.2;
        s.speed_percent = 40;
        s.tool = QStringLiteral("Tool 3");
        s.program = QStringLiteral("pick_place");
        return s;
    }

    // Held by pointer because a plain member would be constructed before SetUp() runs. header() is
    // therefore valid only after SetUp().
    std::unique_ptr<StatusHeader> owned;
    StatusHeader& header() const { return *owned; }
};

TEST_F(StatusHeaderTest, EachPartHasItsWordAndTone) {
    // One row changes the baseline through `change`, then names the single part to look at with
    // its expected text and tone. An empty lambda checks the baseline itself.
    struct Case {
        const char* what;
        std::function<void(HeaderState&)> change;
        const char* part;
        QString text;
        HeaderTone tone;
    };
    // The age rows pin the format to one decimal, rounded and with its zero kept: 0.2 gives "0.2
    // s" and 2.96 gives "3.0 s".
    const std::vector<Case> cases = {
        {"servo on", [](HeaderState&) {}, StatusHeader::kServo, words::kServoOn, HeaderTone::Good},
        {"servo off", [](HeaderState& s) { s.servo_on = false; }, StatusHeader::kServo, words::kServoOff,
         HeaderTone::Quiet},
        {"stop", [](HeaderState& s) { s.emergency_stop = true; }, StatusHeader::kEmergency, words::kEmergencyActive,
         HeaderTone::Danger},
        {"no stop", [](HeaderState&) {}, StatusHeader::kEmergency, words::kEmergencyClear, HeaderTone::Quiet},
        {"teach", [](HeaderState&) {}, StatusHeader::kKeyMode, words::kKeyTeach, HeaderTone::Notice},
        {"auto", [](HeaderState& s) { s.key_mode = 0; }, StatusHeader::kKeyMode, words::kKeyAuto, HeaderTone::Warning},
        {"key between", [](HeaderState& s) { s.key_mode = 1; }, StatusHeader::kKeyMode, words::kKeyBetween,
         HeaderTone::Warning},
        {"age", [](HeaderState&) {}, StatusHeader::kAge, QStringLiteral("0.2 s"), HeaderTone::Quiet},
        {"old age", [](HeaderState& s) { s.record_age_s = 2.96; }, StatusHeader::kAge, QStringLiteral("3.0 s"),
         HeaderTone::Quiet},
        {"status", [](HeaderState&) {}, StatusHeader::kStatus, QStringLiteral("TCH"), HeaderTone::Quiet},
        {"error",
         [](HeaderState& s) {
             // Code and message are joined by one space, giving "E05 Brake". The baseline has an
             // empty message and must read just "TCH", with no space after it.
             s.controller_status =
                 HeaderControllerStatus{QStringLiteral("E05"), QStringLiteral("Brake"), HeaderTone::Danger};
         },
         StatusHeader::kStatus, QStringLiteral("E05 Brake"), HeaderTone::Danger},
        {"speed", [](HeaderState& s) { s.speed_percent = 100; }, StatusHeader::kSpeed, QStringLiteral("Speed 100 %"),
         HeaderTone::Quiet},
        {"speed unknown", [](HeaderState& s) { s.speed_percent.reset(); }, StatusHeader::kSpeed,
         QStringLiteral("Speed ---"), HeaderTone::Quiet},
        {"tool", [](HeaderState&) {}, StatusHeader::kTool, QStringLiteral("Tool 3"), HeaderTone::Quiet},
        {"no tool", [](HeaderState& s) { s.tool.clear(); }, StatusHeader::kTool, words::kNoTool, HeaderTone::Quiet},
        {"program", [](HeaderState&) {}, StatusHeader::kProgram, QStringLiteral("pick_place"), HeaderTone::Quiet},
        {"no program", [](HeaderState& s) { s.program.clear(); }, StatusHeader::kProgram, words::kNoProgram,
         HeaderTone::Quiet},
        {"no alarm", [](HeaderState&) {}, StatusHeader::kAlarms, words::kNoAlarm, HeaderTone::Quiet},
        {"alarms",
         [](HeaderState& s) {
             // Any count above one takes the plural, so 3 gives "3 ALARMS", with the newest alarm
             // on the second line.
             s.alarm_count = 3;
             s.newest_alarm = QStringLiteral("Emergency Stop");
         },
         StatusHeader::kAlarms, QStringLiteral("3 ALARMS\nEmergency Stop"), HeaderTone::Danger},
        {"an alarm of two lines shows its first",
         [](HeaderState& s) {
             // The alarm's own line break would make a third line in the cell, so "J5" is dropped
             // and only "Err:Angle Limit" stays under the singular "1 ALARM".
             s.alarm_count = 1;
             s.newest_alarm = QStringLiteral("Err:Angle Limit\nJ5");
         },
         StatusHeader::kAlarms, QStringLiteral("1 ALARM\nErr:Angle Limit"), HeaderTone::Danger},
        // Not live: the record's part is not shown as current.
        {"stale servo", [](HeaderState& s) { s.live = false; }, StatusHeader::kServo, words::kServoUnknown,
         HeaderTone::Quiet},
        {"stale stop",
         [](HeaderState& s) {
             // The stop is set as well, to prove that a record that is not live outranks its
             // content: the part must read unknown in the quiet tone, not active in red.
             s.live = false;
             s.emergency_stop = true;
         },
         StatusHeader::kEmergency, words::kEmergencyUnknown, HeaderTone::Quiet},
        {"stale key", [](HeaderState& s) { s.live = false; }, StatusHeader::kKeyMode, words::kKeyBetween,
         HeaderTone::Quiet},
        {"stale status", [](HeaderState& s) { s.live = false; }, StatusHeader::kStatus, words::kNoData,
         HeaderTone::Danger},
        {"stale age", [](HeaderState& s) { s.live = false; }, StatusHeader::kAge, words::kNoData, HeaderTone::Danger},
        {"before any record", [](HeaderState& s) { s = HeaderState{}; }, StatusHeader::kAge, words::kNoData,
         HeaderTone::Danger},
    };
    for (const Case& c : cases) {
        // The state is fresh for each row but the header is the same widget throughout, so
        // show_state() must also replace whatever the previous row left behind.
        HeaderState state = live_teach();
        c.change(state);
        header().show_state(state);
        // EXPECT rather than ASSERT lets the remaining rows run after a failure, and `what` tells
        // which row failed.
        EXPECT_EQ(text(c.part), c.text) << c.what;
        EXPECT_EQ(tone(c.part), c.tone) << c.what;
    }
}

TEST_F(StatusHeaderTest, AnEmergencyStopTurnsTheWholeStripRedAndItsEndTurnsItBack) {
    HeaderState state = live_teach();
    state.emergency_stop = true;
    header().show_state(state);
    EXPECT_TRUE(header().property("emergency").toBool());
    // The property alone would not prove the colour, so the strip is painted and a pixel is read.
    // QRect::right() is the last column inside the cell, so right() + 1 is the first one beyond
    // it. QColor::name() is lower case, hence the toLower() on the expected colour.
    const QImage shown = header().grab().toImage();
    // The gap between the first two cells of the top row shows the strip's own colour.
    EXPECT_EQ(shown.pixelColor(header().findChild<QLabel*>(StatusHeader::kServo)->geometry().right() + 1, 10).name(),
              StatusHeader::background_of(HeaderTone::Danger).toLower());
    // The same header gets the second state, so this checks that the red is taken back, not merely
    // absent at the start.
    state.emergency_stop = false;
    header().show_state(state);
    EXPECT_FALSE(header().property("emergency").toBool());
}

TEST_F(StatusHeaderTest, LongWordsAreCutVisiblyAndTheTapReachesTheEventsSignal) {
    HeaderState state = live_teach();
    state.program = QStringLiteral("a_very_long_program_name_for_the_line");
    // With 200 characters the message cannot fit. The cut must fall at the end, so that the error
    // code in front stays readable.
    state.controller_status =
        HeaderControllerStatus{QStringLiteral("E05"), QString(200, QLatin1Char('x')), HeaderTone::Danger};
    header().show_state(state);
    EXPECT_TRUE(text(StatusHeader::kProgram).endsWith(QChar(0x2026))) << text(StatusHeader::kProgram).toStdString();
    EXPECT_TRUE(text(StatusHeader::kStatus).startsWith(QStringLiteral("E05 x")));
    EXPECT_TRUE(text(StatusHeader::kStatus).endsWith(QChar(0x2026)));
    // The whole text stays at hand for whoever asks.
    EXPECT_EQ(header().findChild<QLabel*>(StatusHeader::kProgram)->toolTip(), state.program);

    // The spy has to be connected before the click, as it records only signals emitted after its
    // construction.
    QSignalSpy tapped(&header(), &StatusHeader::alarms_tapped);
    auto* alarms = header().findChild<QPushButton*>(StatusHeader::kAlarms);
    // A finger needs a target of at least 48 px each way.
    EXPECT_GE(alarms->width(), 48);
    EXPECT_GE(alarms->height(), 48);
    // The click is delivered synchronously, so the count can be checked at once. Exactly 1 also
    // rules out a signal sent twice for one tap.
    QTest::mouseClick(alarms, Qt::LeftButton);
    EXPECT_EQ(tapped.count(), 1);
}

TEST_F(StatusHeaderTest, TheTextIsAtLeast18PxAndFitsTheTopMenu) {
    header().show_state(live_teach());
    // The header has not been shown here, and style sheet fonts are applied only on polishing.
    // Without this call and the one for each cell, font() could still return the default.
    header().ensurePolished();
    for (QLabel* cell : header().findChildren<QLabel*>()) {
        cell->ensurePolished();
        // pixelSize() is -1 for a font set in points, so such a cell fails here too.
        EXPECT_GE(cell->font().pixelSize(), 18) << cell->objectName().toStdString();
        // geometry() is in the parent's coordinates, so comparing it with the header's rect holds
        // for cells that are direct children of the header.
        EXPECT_TRUE(header().rect().contains(cell->geometry())) << cell->objectName().toStdString();
    }
    EXPECT_LE(header().height(), 89);
}

}  // namespace
}  // namespace pendant::ui
