// Teaching never takes a position the pendant does not currently know: with the controller's
// status not live, Replace refuses and stores nothing; a teach file opened while the status is
// live starts from the live position, not from zeros.
#include "tests/ui/teaching/teaching_test_support.h"

#include "tests/support/wait_until.h"
#include "ui/teaching/teaching_page_texts.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QStackedWidget>

namespace pendant::test {
namespace {

using StalePositionSim = TeachingWindowTest;

TEST_F(StalePositionSim, ReplaceRefusesWhileTheStatusIsNotLive) {
    open_program(QStringLiteral("pick"));
    w<QStackedWidget>("tchPosBox")->setCurrentIndex(0);
    choose_position(QStringLiteral("home"));
    const QJsonObject before = controller_record(QStringLiteral("pick"), QStringLiteral("home"));
    // Supervised, and the last record is older than the status may be.
    MotionStatus& motion = window->motion_status();
    motion.health.supervise();
    motion.health.record_arrived(robot_position(), std::chrono::steady_clock::now() - std::chrono::seconds(4));
    window->td->setCurPositionList(robot_position());

    answer_next_box(QStringLiteral("&YES"));
    w<QPushButton>("tchPosReplaceBtn")->click();
    // The upload runs on the controller service.
    ASSERT_TRUE(settled());

    auto* notice = window->findChild<QMessageBox*>(QStringLiteral("errorNotice"));
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(wait_until([&] { return notice->isVisible(); }));
    EXPECT_EQ(notice->text(), QString::fromLatin1(kNoLivePositionText));
    notice->done(0);
    EXPECT_EQ(controller_record(QStringLiteral("pick"), QStringLiteral("home")), before);
    EXPECT_EQ(w<QLineEdit>("tchFilePosName")->text(), QStringLiteral("home"));

    // With a live record the same press teaches.
    motion.health.record_arrived(robot_position());
    answer_next_box(QStringLiteral("&YES"));
    w<QPushButton>("tchPosReplaceBtn")->click();
    // The upload runs on the controller service.
    ASSERT_TRUE(settled());
    EXPECT_NE(controller_record(QStringLiteral("pick"), QStringLiteral("home")), before);
}

TEST_F(StalePositionSim, AFileOpenedWhileLiveStartsFromTheLivePosition) {
    MotionStatus& motion = window->motion_status();
    motion.health.supervise();
    const teach::RobotPosition live = robot_position();
    motion.health.record_arrived(live);
    open_program(QStringLiteral("pick"));
    EXPECT_EQ(window->td->getCurPositionList_all(), live);
}

}  // namespace
}  // namespace pendant::test
