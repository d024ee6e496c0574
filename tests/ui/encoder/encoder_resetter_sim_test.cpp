// The encoder reset wizard's page against the simulator: its steps, the commands it sends, and
// its failure outcomes through the control port's fault injection.
#include "link/rblib3.h"
#include "ui/encoder/encoder_resetter.h"
#include "link/controller_link.h"
#include "tests/support/off_gui_thread.h"
#include "tests/support/sim_control.h"
#include "tests/maintenance/box_answerer.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace {

using namespace pendant;
using namespace pendant::test;

// Runs the wizard page on a real Robot connection to the simulator, with each test getting a new
// connection, message box and EncoderResetter. A test presses the page's buttons by object name,
// has a BoxAnswerer answer the questions, and polls with run_until until the frame height or a
// result label shows the step reached. Simulator requests play the operator switching the servo
// on, or inject a refusal. The simulator's command log, emptied at the end of SetUp, then shows
// what the wizard sent.
class EncoderWizard : public StageTest {
protected:
    void SetUp() override {
        StageTest::SetUp();
        sim.request({{"op", "reset"}});
        const PendantSettings settings = sim.settings();
        robot = std::make_shared<Robot>(settings.controller_host.toStdString(), settings.command_port);
        // If the open fails, SetUp ends here with link.rb, box and wizard still empty. gtest then
        // skips the test body but still runs TearDown.
        ASSERT_TRUE(pendant::test::off_gui_thread([&] { return robot->open(); }));
        link.rb.store(robot);
        box = std::make_unique<ui::MsgBox>();
        wizard = std::make_unique<EncoderResetter>(link, box.get());
        // Drops what the setup itself put in the log, so that requests() counts only what the test
        // causes.
        sim.clear_log();
    }
    // The wizard was given both link and box, so it goes first. The link lets go of the robot
    // before the connection is closed.
    void TearDown() override {
        wizard.reset();
        box.reset();
        link.rb.store(nullptr);
        robot->close();
        sim.request({{"op", "reset"}});
    }

    template <class T>
    T* get(const char* name) {
        // A miss is recorded as a failure but still returns null, and callers use the result at
        // once, so `name` must exist with type T.
        T* found = wizard->dialog()->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    int frame_height() { return get<QFrame>("frame")->height(); }
    void click(const char* name) { get<QPushButton>(name)->click(); }
    void show() {
        wizard->show_encoder_resetter.run();
        ASSERT_TRUE(run_until([&] { return wizard->dialog()->isVisible(); }));
    }
    // Through the steps with J1 chosen up to the adjust step.
    void reach_adjust() {
        show();
        click("targetJ1Btn");
        {
            BoxAnswerer yes({"&YES"});
            click("targetOKBtn");
        }
        // The servo may go on only once the watcher runs; sooner, the servo-off check could read
        // it as a servo that stays on. A failed ASSERT leaves this helper only, and the calling
        // test goes on.
        ASSERT_TRUE(run_until([&] { return wizard->steps().watcher_started(); }, 10000));
        sim.request({{"op", "set"}, {"servo", true}});
        ASSERT_TRUE(run_until([&] { return frame_height() == EncoderResetter::kHeightAdjust; }, 10000));
    }

    // Label `name` reads `text` and the operator can read it: shown, inside the frame's height
    // and the screen, and covered by no other part of the frame.
    void expect_on_screen(const char* name, const QString& text) {
        SCOPED_TRACE(name);
        QLabel* label = get<QLabel>(name);
        QFrame* frame = get<QFrame>("frame");
        EXPECT_EQ(label->text(), text);
        EXPECT_TRUE(label->isVisible());
        // geometry() is in the parent's coordinates, so this holds only for a label that is a
        // direct child of the frame. With a frame 300 high, rows 0 to 299 count: a label at y 280
        // with height 30 ends at 309 and fails.
        EXPECT_TRUE(frame->rect().contains(label->geometry()))
            << "label at y " << label->y() << ".." << label->geometry().bottom() << ", frame height "
            << frame->height();
        EXPECT_TRUE(wizard->dialog()->rect().contains(frame->geometry()));
        // Only direct children share the label's coordinates; deeper widgets would be compared at
        // wrong positions. Any overlap fails, even where the label is the one on top.
        for (const QWidget* other : frame->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (other != label && other->isVisible()) {
                EXPECT_FALSE(other->geometry().intersects(label->geometry()))
                    << "covered by " << other->objectName().toStdString();
            }
        }
    }
    // The run ended: its cause and the advice to reboot on screen.
    void expect_failure_on_screen(const QString& cause) {
        expect_on_screen("resultLbl", cause);
        expect_on_screen("resultLbl2", "Please reboot and retry after checking Controller HW setting");
        EXPECT_TRUE(get<QLabel>("resultLbl")->styleSheet().contains("#E00000"));
        EXPECT_TRUE(get<QLabel>("resultLbl2")->styleSheet().contains("#E00000"));
    }

    // The requests of command `cmd` that reached the controller, as their parameter lists.
    QList<QJsonArray> requests(int cmd) {
        QList<QJsonArray> found;
        // Entries keep the order of the log, so tests can compare the whole list, including how
        // often a command was sent.
        for (const auto& entry : sim.log(QStringLiteral("command"))) {
            const QJsonObject request = entry.toObject().value(QStringLiteral("request")).toObject();
            if (request.value(QStringLiteral("cmd")).toInt() == cmd)
                found << request.value(QStringLiteral("params")).toArray();
        }
        return found;
    }

    SimControl sim;
    ControllerLink link;
    std::shared_ptr<Robot> robot;
    std::unique_ptr<ui::MsgBox> box;
    std::unique_ptr<EncoderResetter> wizard;
};

TEST_F(EncoderWizard, JointChoiceFlipsTheMaskAndEnablesStart) {
    EXPECT_EQ(frame_height(), EncoderResetter::kHeightChoose);
    EXPECT_FALSE(get<QPushButton>("targetOKBtn")->isEnabled());
    click("targetJ2Btn");
    // Joint n is bit n-1 of the mask: J2 gives 1 << 1 = 2, and J8 below gives 1 << 7 = 128. A
    // second click takes the bit out again, and Start is enabled only while the mask is not zero.
    EXPECT_EQ(wizard->steps().target_bitmask, 2);
    EXPECT_TRUE(get<QPushButton>("targetOKBtn")->isEnabled());
    click("targetJ2Btn");
    EXPECT_EQ(wizard->steps().target_bitmask, 0);
    EXPECT_FALSE(get<QPushButton>("targetOKBtn")->isEnabled());
    click("targetJ8Btn");
    EXPECT_EQ(wizard->steps().target_bitmask, 128);
}

TEST_F(EncoderWizard, ResetsJ1AndJ3ThroughEveryStep) {
    wizard->show_encoder_resetter.run();
    ASSERT_TRUE(run_until([&] { return wizard->dialog()->isVisible(); }));
    click("targetJ1Btn");
    click("targetJ3Btn");
    // J1 is bit 0 (1) and J3 is bit 2 (4), together 5. The same 5 must come back in the reset and
    // offset commands below.
    ASSERT_EQ(wizard->steps().target_bitmask, 5);
    {
        BoxAnswerer yes({"&YES"});
        click("targetOKBtn");
        EXPECT_EQ(yes.texts, QStringList{"Do you want to reset encoder?\nJ1, J3"});
    }
    ASSERT_TRUE(run_until([&] { return frame_height() == EncoderResetter::kHeightWaitServoOn; }, 10000));
    EXPECT_EQ(get<QLabel>("svoffLbl")->text(), "Servo Off : OK!");
    EXPECT_TRUE(wizard->steps().watcher_started());
    for (int joint = 1; joint <= 8; ++joint) {
        EXPECT_FALSE(get<QPushButton>(QStringLiteral("targetJ%1Btn").arg(joint).toLatin1().constData())->isEnabled());
    }
    EXPECT_FALSE(get<QPushButton>("targetOKBtn")->isEnabled());
    EXPECT_EQ(requests(_ENCRST), QList<QJsonArray>{QJsonArray{5}});

    // The poller shows the wizard again while it waits: it stays on its step.
    wizard->show_encoder_resetter.run();
    // Lets events posted by the repeated show run first, so that a jump back to the joint choice
    // would be seen in the height.
    QCoreApplication::processEvents();
    EXPECT_EQ(frame_height(), EncoderResetter::kHeightWaitServoOn);

    // The operator switches the servo on; the wizard sees it, checks it and switches it off.
    sim.request({{"op", "set"}, {"servo", true}});
    ASSERT_TRUE(run_until([&] { return frame_height() == EncoderResetter::kHeightAdjust; }, 10000));
    EXPECT_EQ(get<QLabel>("svonLbl")->text(), "Servo On : OK!");
    EXPECT_EQ(get<QLabel>("svoffLbl2")->text(), "Servo Off : OK!");
    // Asks the simulator itself, since the label alone would not prove that the servo went off.
    EXPECT_FALSE(sim.request({{"op", "state"}}).value("state").toObject().value("servo").toBool());

    {
        BoxAnswerer yes({"&YES"});
        click("adjustOKBtn");
        EXPECT_EQ(yes.texts, QStringList{"Did you finished adjusting each labels?\nJ1, J3"});
    }
    ASSERT_TRUE(run_until([&] { return frame_height() == EncoderResetter::kHeightResult; }, 10000));
    // The second parameter is the joint mask chosen at the start, still 5 here although the choice
    // was locked several steps earlier.
    EXPECT_EQ(requests(_CALCPLSOFFSET), (QList<QJsonArray>{QJsonArray{3, 5}}));
    EXPECT_EQ(requests(_SAVEPARAMS).size(), 1);
    EXPECT_EQ(get<QLabel>("resultLbl")->text(), "Encoder Reset Finished!");
    EXPECT_TRUE(get<QLabel>("resultLbl")->styleSheet().contains("#00A000"));
    // A finished run leaves this line empty. The failure tests rely on that: they wait for
    // resultLbl2 to get text as the sign that a run has failed.
    EXPECT_EQ(get<QLabel>("resultLbl2")->text(), "");
    EXPECT_FALSE(get<QPushButton>("adjustOKBtn")->isEnabled());
    EXPECT_EQ(frame_height(), EncoderResetter::kHeightResult);
}

TEST_F(EncoderWizard, NoToTheQuestionChangesNothing) {
    click("targetJ1Btn");
    BoxAnswerer no({"&NO"});
    click("targetOKBtn");
    // Answering No keeps Start usable, whereas a confirmed run that fails leaves it disabled.
    EXPECT_TRUE(get<QPushButton>("targetOKBtn")->isEnabled());
    EXPECT_TRUE(requests(_SVSW).isEmpty());
}

TEST_F(EncoderWizard, ServoThatStaysOnFailsAfterElevenReads) {
    show();
    // Hold the servo word on whatever the servo-off command does.
    QTimer hold;
    QObject::connect(&hold, &QTimer::timeout, [&] {
        // Sets the servo bit again every 20 ms, so that reads after the servo-off command find it
        // on. The timer fires only while this thread processes events, so the wait below has to
        // keep them running.
        sim.request({{"op", "set_io"}, {"word", 128}, {"value", 1}, {"mask", 1}});
    });
    hold.start(20);
    click("targetJ1Btn");
    {
        BoxAnswerer yes({"&YES"});
        click("targetOKBtn");
    }
    ASSERT_TRUE(run_until([&] { return !get<QLabel>("resultLbl2")->text().isEmpty(); }, 15000));
    hold.stop();
    expect_on_screen("svoffLbl", "Servo Off : Failed");
    EXPECT_TRUE(get<QLabel>("svoffLbl")->styleSheet().contains("#E00000"));
    expect_failure_on_screen("The servo stays on.");
    // One first read plus kServoOffRereads repeats, each a separate request. The encoder reset
    // must not be sent after them.
    EXPECT_EQ(requests(_IOCTRL).size(), 1 + EncoderReset::kServoOffRereads);
    EXPECT_TRUE(requests(_ENCRST).isEmpty());
    EXPECT_FALSE(get<QLabel>("encStep3Lbl")->isVisible()) << "the steps not reached stay out of view";
    EXPECT_FALSE(get<QPushButton>("targetJ1Btn")->isEnabled());
    EXPECT_FALSE(get<QPushButton>("targetOKBtn")->isEnabled());
    EXPECT_FALSE(wizard->steps().watcher_started());
}

TEST_F(EncoderWizard, RefusedPermissionIsToldAndTheStartIsSpent) {
    show();
    // With count 1 only the next permission request is refused. The servo-off command comes after
    // the permission, so none may be logged below.
    sim.request({{"op", "fail"}, {"count", 1}, {"cmd", _ACQ_PERMISSION}, {"category", 3}, {"code", 18}});
    click("targetJ1Btn");
    // Lives to the end of the test, not just around the click, because the notice that needs &OK
    // can open after click() has returned.
    BoxAnswerer answers({"&YES", "&OK"});
    click("targetOKBtn");
    // Waits for both the second box and the advice line, so the checks do not depend on which of
    // them appears first.
    ASSERT_TRUE(run_until([&] { return answers.texts.size() == 2 && !get<QLabel>("resultLbl2")->text().isEmpty(); }));
    EXPECT_EQ(answers.texts, (QStringList{"Do you want to reset encoder?\nJ1", "Unable to get permission."}));
    expect_on_screen("svoffLbl", "Servo Off : Failed");
    EXPECT_TRUE(requests(_SVSW).isEmpty());
    EXPECT_FALSE(get<QPushButton>("targetOKBtn")->isEnabled());
}

TEST_F(EncoderWizard, EveryFailureShowsItsCauseAndTheRebootAdviceOnScreen) {
    const QJsonObject no_fault;
    // Builds a fault for one use: the next request with this command id is refused and later ones
    // pass.
    auto refuse = [](int cmd) {
        return QJsonObject{{"op", "fail"}, {"count", 1}, {"cmd", cmd}, {"category", 3}, {"code", 2}};
    };
    struct Case {
        const char* what;
        QJsonObject fault_before_start;
        QJsonObject fault_while_waiting;  // injected once the watcher waits for the servo on
        bool servo_switched_on;           // the operator then switches the servo on
        const char* step_label;           // the step line that reads "Servo Off : Failed", if any
        QString cause;                    // the notice and the result line
    };
    // The servo is read and switched off in more than one step, so when a fault is injected
    // decides which step it hits. A refused _SVSW before the start fails svoffLbl; the same fault
    // set while waiting fails svoffLbl2.
    const Case cases[] = {
        {"servo off refused", refuse(_SVSW), no_fault, false, "svoffLbl", "Unable to turn servo off."},
        {"encoder reset refused", refuse(_ENCRST), no_fault, false, nullptr, "Unable to reset encoder."},
        {"servo unreadable while waiting for servo on", no_fault, refuse(_IOCTRL), false, nullptr,
         "Unable to check svon."},
        {"second servo off refused", no_fault, refuse(_SVSW), true, "svoffLbl2", "Unable to turn servo off."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Faults and servo state outlive a wizard, so each case clears both before it begins.
        sim.clear_faults();
        sim.request({{"op", "set"}, {"servo", false}});
        // The new wizard is built before the assignment destroys the old one, so for a moment both
        // use the same link and box.
        wizard = std::make_unique<EncoderResetter>(link, box.get());
        show();
        if (!c.fault_before_start.isEmpty()) sim.request(c.fault_before_start);
        click("targetJ1Btn");
        BoxAnswerer answers({"&YES", "&OK"});
        click("targetOKBtn");
        if (!c.fault_while_waiting.isEmpty()) {
            ASSERT_TRUE(run_until([&] { return wizard->steps().watcher_started(); }, 10000));
            // The fault must be in place before the servo goes on; otherwise the watcher could see
            // the servo and send its servo-off command before the refusal is set.
            sim.request(c.fault_while_waiting);
            if (c.servo_switched_on) sim.request({{"op", "set"}, {"servo", true}});
        }
        ASSERT_TRUE(run_until([&] { return answers.texts.size() == 2 && !get<QLabel>("resultLbl2")->text().isEmpty(); },
                              10000));
        EXPECT_EQ(answers.texts, (QStringList{"Do you want to reset encoder?\nJ1", c.cause}));
        if (c.step_label != nullptr) expect_on_screen(c.step_label, "Servo Off : Failed");
        expect_failure_on_screen(c.cause);
        EXPECT_FALSE(get<QPushButton>("adjustOKBtn")->isVisible()) << "no adjusting after a failed step";
    }
}

TEST_F(EncoderWizard, AdjustFailuresNameTheirCause) {
    auto refuse = [](int cmd, int code) {
        return QJsonObject{{"op", "fail"}, {"count", 1}, {"cmd", cmd}, {"category", 3}, {"code", code}};
    };
    struct Case {
        const char* what;
        QJsonObject fault;
        const char* result;
    };
    // The refusal code picks the text for the same command: 22 names the HWDEF parameter, while 2
    // gives the general calcplsoffset line. The saveparams case lets calcplsoffset pass first.
    const Case cases[] = {
        {"invalid hardware definition (3, 22)", refuse(_CALCPLSOFFSET, 22),
         "Encoder Reset Failed (Invalid HWDEF parameter)"},
        {"calcplsoffset refused otherwise", refuse(_CALCPLSOFFSET, 2),
         "Encoder Reset Failed (Unable to call calcplsoffset)"},
        {"saveparams refused", refuse(_SAVEPARAMS, 20), "Encoder Reset Failed (Unable to call saveparams)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim.request({{"op", "set"}, {"servo", false}});
        wizard = std::make_unique<EncoderResetter>(link, box.get());
        reach_adjust();
        // Injected only at the adjust step, since confirming the adjustment is what sends the
        // commands refused here.
        sim.request(c.fault);
        {
            // One answer is enough: the cause is read from the result line, not from a second box.
            BoxAnswerer yes({"&YES"});
            click("adjustOKBtn");
        }
        ASSERT_TRUE(run_until([&] { return !get<QLabel>("resultLbl2")->text().isEmpty(); }, 10000));
        expect_failure_on_screen(c.result);
        EXPECT_FALSE(get<QPushButton>("adjustOKBtn")->isEnabled());
        // A failed run ends at the same frame height as a finished one, so the height alone does
        // not tell success.
        EXPECT_EQ(frame_height(), EncoderResetter::kHeightResult);
        sim.clear_faults();
    }
}

}  // namespace
