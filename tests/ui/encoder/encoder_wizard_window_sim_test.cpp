// The encoder reset wizard of the main window as the program builds it, on a touch screen,
// against the simulator: a Close at every step that leaves the robot stopped with the
// permission released and says so with the servo state, only the joints the model has, a
// choice that stays visible after Start, and questions that name the joints. No step's
// exchange runs on the GUI thread.
#include <gtest/gtest.h>

#include <QDialog>
#include <QFrame>
#include <QImage>
#include <QJsonArray>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "common/gui_thread_guard.h"
#include "link/rblib3_ids.h"
#include "tests/ui/mainwindow/mainwindow_test_fixture.h"
#include "tests/ui/box_watcher.h"
#include "tests/ui/ui_test_support.h"
#include "ui/encoder/encoder_resetter.h"
#include "ui/widgets/pending_indicator.h"

namespace pendant::test {
namespace {

enum class Step { Choose, ServoOffCheck, WaitServoOn, Adjust, Result };

class EncoderWizardWindow : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_NE(wizard(), nullptr);
        sim_->request({{"op", "set"}, {"servo", false}});
        wizard()->set_robot_model(QStringLiteral("HXK0605P"));
        sim_->clear_log();
        set_gui_thread_check_aborts(true);
    }
    void TearDown() override {
        set_gui_thread_check_aborts(false);
        if (wizard()->dialog()->isVisible()) close_wizard();
        MainWindowTest::TearDown();
    }

    static EncoderResetter* wizard() { return window().encoder_resetter(); }
    template <class T>
    static T* get(const char* name) {
        T* found = wizard()->dialog()->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    static QPushButton* joint(int n) { return get<QPushButton>(QStringLiteral("targetJ%1Btn").arg(n).toLatin1()); }
    static int frame_height() { return get<QFrame>("frame")->height(); }
    static QJsonObject sim_state() {
        return sim_->request({{"op", "state"}}).value(QStringLiteral("state")).toObject();
    }
    static bool received(int cmd) { return received_command_ids(*sim_).contains(cmd); }

    static void show() {
        wizard()->show_encoder_resetter.run();
        ASSERT_TRUE(wait_until([] { return wizard()->dialog()->isVisible(); }));
    }
    // Chooses `joints` and confirms Start; returns the question asked.
    static QStringList start(std::initializer_list<int> joints) {
        for (const int n : joints) joint(n)->click();
        BoxWatcher yes;
        get<QPushButton>("targetOKBtn")->click();
        wait_until([&] { return !yes.seen.isEmpty(); });
        return yes.seen;
    }
    static void reach(Step step) {
        if (step == Step::Choose) return;
        start({1});
        if (step == Step::ServoOffCheck) {
            ASSERT_TRUE(wait_until([] { return frame_height() == EncoderResetter::kHeightServoOff; }, 5000));
            return;
        }
        ASSERT_TRUE(wait_until([] { return frame_height() == EncoderResetter::kHeightWaitServoOn; }, 10000));
        if (step == Step::WaitServoOn) return;
        sim_->request({{"op", "set"}, {"servo", true}});
        ASSERT_TRUE(wait_until([] { return frame_height() == EncoderResetter::kHeightAdjust; }, 10000));
        if (step == Step::Adjust) return;
        BoxWatcher yes;
        get<QPushButton>("adjustOKBtn")->click();
        ASSERT_TRUE(wait_until([] { return frame_height() == EncoderResetter::kHeightResult; }, 10000));
    }
    // Closes the wizard with its Close button; returns the boxes it showed.
    static QStringList close_wizard() {
        BoxWatcher ok(QStringLiteral("&OK"));
        get<QPushButton>("encCloseBtn")->click();
        EXPECT_TRUE(wait_until([] { return !wizard()->dialog()->isVisible(); }, 10000));
        return ok.seen;
    }
    // The colour the operator sees on the face of a button.
    static QColor face_of(QPushButton* button) { return button->grab().toImage().pixelColor(12, button->height() / 2); }
};

// From every step, Close stops the robot, gives the permission back, tells the servo state
// and leaves the wizard ready for a new run from the joint choice.
TEST_F(EncoderWizardWindow, CloseAtEveryStepLeavesTheRobotInAStatedSafeState) {
    struct Case {
        const char* what;
        Step step;
        bool servo_held_on;  // the servo word reads on whatever the wizard does
        const char* servo_told;
    };
    const Case cases[] = {
        {"joint choice", Step::Choose, false, "The servo is OFF."},
        {"servo-off check still reading", Step::ServoOffCheck, true, "The servo is ON."},
        {"waiting for the servo on", Step::WaitServoOn, false, "The servo is OFF."},
        {"adjust", Step::Adjust, false, "The servo is OFF."},
        {"result", Step::Result, false, "The servo is OFF."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim_->request({{"op", "set"}, {"servo", false}});
        QTimer hold;
        QObject::connect(&hold, &QTimer::timeout, [] {
            sim_->request({{"op", "set_io"}, {"word", 128}, {"value", 1}, {"mask", 1}});
        });
        if (c.servo_held_on) hold.start(20);
        show();
        EXPECT_EQ(frame_height(), EncoderResetter::kHeightChoose) << "a new run starts with the joint choice";
        for (int n = 1; n <= 6; ++n) {
            EXPECT_TRUE(joint(n)->isEnabled());
            EXPECT_FALSE(joint(n)->isChecked());
        }
        reach(c.step);
        if (c.step == Step::ServoOffCheck) {
            auto* pending = wizard()->dialog()->findChild<ui::PendingIndicator*>();
            ASSERT_NE(pending, nullptr);
            EXPECT_TRUE(wait_until([&] {
                return pending->isVisible() && pending->text().contains("Encoder reset: servo off check");
            })) << "the wizard does not say what it waits for";
        }
        ASSERT_TRUE(get<QPushButton>("encCloseBtn")->isVisible());
        sim_->clear_log();
        const QStringList boxes = close_wizard();
        hold.stop();
        EXPECT_EQ(boxes, QStringList{QStringLiteral("Encoder Resetter: Encoder reset closed.\nThe robot is stopped.\n"
                                                    "The motion permission is released.\n") +
                                     c.servo_told});
        EXPECT_TRUE(received(_ABORTM));
        EXPECT_TRUE(received(_REL_PERMISSION));
        EXPECT_FALSE(sim_state().value(QStringLiteral("permission_held")).toBool());
        wait_until([] { return false; }, 300);
        EXPECT_FALSE(received(_ENCRST)) << "a step of the closed run went on";
    }
}

// The joint buttons are those of the robot's model.
TEST_F(EncoderWizardWindow, OnlyTheJointsOfTheModelAreOffered) {
    const std::pair<const char*, int> models[] = {{"HXK0605P", 6}, {"HXM0605", 4}, {"HXN0400", 4},
                                                  {"TQW0200", 2},  {"HXP0100", 1}, {"ZZZ0000", 8}};
    show();
    for (const auto& [model, joints] : models) {
        SCOPED_TRACE(model);
        wizard()->set_robot_model(QString::fromLatin1(model));
        for (int n = 1; n <= 8; ++n) EXPECT_EQ(joint(n)->isVisible(), n <= joints) << "J" << n;
    }
}

// After Start the chosen joints still look chosen, and both questions name them.
TEST_F(EncoderWizardWindow, TheChosenJointsStayVisiblyChosenAndTheQuestionsNameThem) {
    show();
    EXPECT_EQ(start({1, 3}), QStringList{"Encoder Resetter: Do you want to reset encoder?\nJ1, J3"});
    ASSERT_TRUE(wait_until([] { return frame_height() == EncoderResetter::kHeightWaitServoOn; }, 10000));
    EXPECT_FALSE(joint(1)->isEnabled());
    EXPECT_TRUE(joint(1)->isChecked());
    EXPECT_NE(face_of(joint(1)), face_of(joint(2))) << "a chosen joint looks like one left out";
    EXPECT_EQ(face_of(joint(1)), face_of(joint(3)));

    sim_->request({{"op", "set"}, {"servo", true}});
    ASSERT_TRUE(wait_until([] { return frame_height() == EncoderResetter::kHeightAdjust; }, 10000));
    BoxWatcher no(QStringLiteral("&NO"));
    get<QPushButton>("adjustOKBtn")->click();
    ASSERT_TRUE(wait_until([&] { return !no.seen.isEmpty(); }));
    EXPECT_EQ(no.seen, QStringList{"Encoder Resetter: Did you finished adjusting each labels?\nJ1, J3"});
}

}  // namespace
}  // namespace pendant::test
