// The 3D view in the running window against the simulator: joint records placed by the
// controller's own conversion, a tap on a point choosing its record in the position table and
// the table's choice ringed in the view, the live marker following a jog as the real status
// poller reports it, and greyed ("NO DATA") while the controller is frozen.
#include "app/supervision.h"
#include "app/window_jog.h"
#include "common/gui_thread_guard.h"
#include "link/rblib3_ids.h"
#include "tests/support/qt_print.h"
#include "tests/support/wait_until.h"
#include "tests/ui/teaching/teaching_test_support.h"
#include "ui/teaching/plot_panels.h"
#include "ui/teaching/view3d_panels.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>

#include <cmath>
#include <cstring>
#include <initializer_list>

namespace pendant::test {
namespace {

using view3d::RobotView;
using view3d::TaughtPoint;

int command_id(const QJsonValue& log_entry) {
    return log_entry.toObject().value(QStringLiteral("request")).toObject().value(QStringLiteral("cmd")).toInt();
}

// The test's own exchanges on the GUI thread (the fixture's channel, the start of supervision as
// start-up makes it) are not the screen's: the GUI thread check looks away for them only.
class TestSideExchange {
public:
    TestSideExchange() { set_gui_thread_check_aborts(false); }
    ~TestSideExchange() { set_gui_thread_check_aborts(armed()); }
    TestSideExchange(const TestSideExchange&) = delete;
    TestSideExchange& operator=(const TestSideExchange&) = delete;
    static bool armed() { return qEnvironmentVariable("PENDANT_GUI_THREAD_CHECK") == QLatin1String("abort"); }
};

class View3dSim : public TeachingWindowTest {
protected:
    std::function<std::unique_ptr<JogPanelLink>(MainWindow&)> make_jog() override { return make_window_jog; }

    void SetUp() override {
        TestSideExchange fixture;
        TeachingWindowTest::SetUp();
    }
    void TearDown() override {
        TestSideExchange fixture;
        if (supervision) supervision->shutdown();
        supervision.reset();
        sim.clear_faults();
        TeachingWindowTest::TearDown();
    }

    view3d::View3dPanels& panels() const {
        auto* found = window->findChild<view3d::View3dPanels*>(QStringLiteral("view3dPanels"));
        EXPECT_NE(found, nullptr);
        return *found;
    }
    RobotView& view() const { return panels().teaching_view(); }
    void show_3d_tab() { w<QTabWidget>("tabWidget_3")->setCurrentWidget(w<QWidget>("tch3dTab")); }

    std::optional<TaughtPoint> point(const QString& label) const {
        for (const TaughtPoint& p : view().scene().points) {
            if (p.label == label) return p;
        }
        return std::nullopt;
    }

    // The real status poller and watchers, as start-up runs them.
    void start_supervision() {
        TestSideExchange start_up;
        supervision = pendant::start_supervision(*window, settings, std::chrono::milliseconds(0));
    }

    // A hold-to-run button pressed and released as the operator's finger does.
    void hold(const char* name, bool down) {
        auto* button = w<QPushButton>(name);
        button->setDown(down);
        if (down) {
            emit button->pressed();
        } else {
            emit button->released();
        }
    }

    [[nodiscard]] QJsonArray sim_position() {
        return sim.request({{"op", "state"}})
            .value(QStringLiteral("state"))
            .toObject()
            .value(QStringLiteral("position"))
            .toArray();
    }

    // Puts the records named into the target list through the add-target dialog, `linear` as a
    // Linear target, the others PTP.
    void add_targets(std::initializer_list<const char*> names, const char* linear_name) {
        auto* positions = w<QTableWidget>("tchFileTblWgt");
        w<QTableWidget>("tchRecordTable")->setRowCount(0);
        for (const char* name : names) {
            const auto found = positions->findItems(QLatin1String(name), Qt::MatchExactly);
            ASSERT_FALSE(found.isEmpty()) << name;
            positions->setCurrentCell(found.front()->row(), TeachingPage::tchFileTblWgt_NameIndex);
            emit positions->cellClicked(found.front()->row(), TeachingPage::tchFileTblWgt_NameIndex);
            const bool linear = std::strcmp(name, linear_name) == 0;
            when_dialog_opens([linear](QDialog& dialog) {
                if (linear) dialog.findChild<QRadioButton*>(QStringLiteral("AT_Radiobtn_Linear"))->click();
                dialog.findChild<QPushButton*>(QStringLiteral("AT_Btn_OK"))->click();
            });
            emit w<QPushButton>("tchAddTarget")->pressed();
            ASSERT_TRUE(settled());
        }
    }

    // With PENDANT_SCREENS_DIR set, keeps the view's own picture (the page behind it may be
    // the login page once supervision runs).
    static void save_view(const QImage& frame, const QString& name) {
        const QString folder = qEnvironmentVariable("PENDANT_SCREENS_DIR");
        if (!folder.isEmpty()) frame.save(QDir(folder).filePath(name));
    }

    std::unique_ptr<Supervision> supervision;
};

TEST_F(View3dSim, JointRecordsArePlacedByTheControllersOwnConversion) {
    sim.clear_log();
    open_program(QStringLiteral("pick"));
    ASSERT_TRUE(run_until([&] { return point(QStringLiteral("approach")).has_value() && settled(); }, 10000));
    const auto approach = point(QStringLiteral("approach"));
    ASSERT_TRUE(approach.has_value());
    ASSERT_TRUE(approach->joint);

    // What the controller answers for the record's joints, asked here on a channel of our own.
    window->td->setCurIndex(approach->record);
    const teach::JointAngles joints = window->td->getCurTD_JointList();
    TestSideExchange ours;
    const CommandResult answer =
        robot->j2r(Joints{joints[0], joints[1], joints[2], joints[3], joints[4], joints[5]}, 1);
    ASSERT_TRUE(answer.ok());
    EXPECT_NEAR(approach->pose.at.x, answer.real(1), 1e-6);
    EXPECT_NEAR(approach->pose.at.y, answer.real(2), 1e-6);
    EXPECT_NEAR(approach->pose.at.z, answer.real(3), 1e-6);
    int conversions = 0;
    for (const auto& entry : sim.log(QStringLiteral("command"))) {
        if (command_id(entry) == _J2R) ++conversions;
    }
    EXPECT_EQ(conversions, 2);  // the view's one, and ours

    // Kept while the file stays open: a refill of the table asks nothing again.
    sim.clear_log();
    window->hooks().redraw_position_table();
    ASSERT_TRUE(settled());
    for (const auto& entry : sim.log(QStringLiteral("command"))) EXPECT_NE(command_id(entry), _J2R);
    EXPECT_EQ(view().not_drawable_text(), QString());
}

TEST_F(View3dSim, ATapChoosesTheRecordInThePositionTableAndTheTableChoiceIsRinged) {
    open_program(QStringLiteral("pick"));
    ASSERT_TRUE(settled());
    window->Action_teaching();
    ASSERT_TRUE(settled());
    show_3d_tab();
    ASSERT_TRUE(run_until([&] { return view().isVisible(); }));
    view().fit();

    const auto grid2 = point(QStringLiteral("grid [2]"));
    ASSERT_TRUE(grid2.has_value());
    const QPoint at = view().camera().project(grid2->pose.at).toPoint();
    QTest::mouseClick(&view(), Qt::LeftButton, {}, at + QPoint(4, 3));

    auto* table = w<QTableWidget>("tchFileTblWgt");
    ASSERT_GE(table->currentRow(), 0);
    EXPECT_EQ(table->item(table->currentRow(), TeachingPage::tchFileTblWgt_NameIndex)->text(),
              QStringLiteral("grid [2]"));
    EXPECT_EQ(*page().FILE_NAME.load(), "grid [2]");
    EXPECT_EQ(window->td->getCurIndex(), grid2->record);
    EXPECT_EQ(view().chosen_record(), grid2->record);

    // The other way round: a record chosen in the table is the one ringed in the view.
    choose_position(QStringLiteral("drop"));
    const auto drop = point(QStringLiteral("drop"));
    ASSERT_TRUE(drop.has_value());
    EXPECT_EQ(view().chosen_record(), drop->record);
    save_screen(QStringLiteral("teaching_3d_view.png"));
}

TEST_F(View3dSim, TheViewersThreeDPageChoosesTheRowOfTheTappedPoint) {
    open_program(QStringLiteral("pick"));
    ASSERT_TRUE(settled());
    w<QAction>("actionViewer")->trigger();
    ASSERT_TRUE(settled());
    auto* box = w<QStackedWidget>("viewBox");
    ASSERT_EQ(box->currentWidget(), w<QWidget>("view"));
    auto* toggle = w<QPushButton>("viewer3dBtn");
    toggle->click();
    ASSERT_EQ(box->currentWidget(), w<QWidget>("view3dPage"));
    RobotView& shown = panels().viewer_view();
    ASSERT_TRUE(run_until([&] { return shown.isVisible() && shown.scene().points.size() == 8; }));
    shown.fit();

    std::optional<TaughtPoint> grid3;
    for (const TaughtPoint& p : shown.scene().points) {
        if (p.label == QLatin1String("grid [3]")) grid3 = p;
    }
    ASSERT_TRUE(grid3.has_value());
    QTest::mouseClick(&shown, Qt::LeftButton, {}, shown.camera().project(grid3->pose.at).toPoint());
    auto* table = w<QTableWidget>("tchFileTblWgt_View");
    ASSERT_GE(table->currentRow(), 0);
    EXPECT_EQ(table->item(table->currentRow(), 1)->text(), QStringLiteral("grid [3]"));
    EXPECT_EQ(shown.chosen_record(), grid3->record);
    save_screen(QStringLiteral("viewer_3d.png"));

    toggle->click();
    EXPECT_EQ(box->currentWidget(), w<QWidget>("view"));
}

TEST_F(View3dSim, ThePathFollowsTheTargetListsOrder) {
    open_program(QStringLiteral("pick"));
    ASSERT_TRUE(settled());
    auto* targets = w<QTableWidget>("tchRecordTable");
    // Three records into the target list through the add-target dialog, the second as Linear.
    add_targets({"grid [0]", "grid [4]", "approach"}, "grid [4]");
    ASSERT_EQ(targets->rowCount(), 3);
    const auto path = [&] {
        QStringList labels;
        for (const view3d::PathTarget& target : view().scene().path) {
            labels << target.label + (target.pose ? QString() : QStringLiteral(" (not placed)")) +
                          (target.linear ? QStringLiteral(" Linear") : QString());
        }
        return labels;
    };
    ASSERT_TRUE(run_until([&] { return settled() && path().size() == 3 && !path().join(' ').contains("not placed"); }));
    EXPECT_EQ(path(), (QStringList{"grid [0]", "grid [4] Linear", "approach"}));
    // The joint row is placed where the controller puts the record's joints.
    const auto approach = point(QStringLiteral("approach"));
    ASSERT_TRUE(approach.has_value());
    EXPECT_NEAR(view().scene().path[2].pose->at.x, approach->pose.at.x, 1e-3);

    // Up on the last row: the path follows the list's new order; the chosen row is the next target.
    targets->setCurrentCell(2, 0);
    emit w<QPushButton>("tchUpTarget")->pressed();
    ASSERT_TRUE(run_until([&] { return settled() && path().size() == 3 && path()[1] == QLatin1String("approach"); }));
    EXPECT_EQ(path(), (QStringList{"grid [0]", "approach", "grid [4] Linear"}));
    EXPECT_EQ(view().next_target(), 1);
    show_3d_tab();
    view().fit();
    save_screen(QStringLiteral("teaching_3d_path.png"));
}

TEST_F(View3dSim, TheLiveMarkerFollowsAJogAndGreysWhenTheStatusIsNoLongerLive) {
    open_program(QStringLiteral("pick"));
    ASSERT_TRUE(settled());
    window->Action_teaching();
    ASSERT_TRUE(settled());
    start_supervision();
    const auto marker_at_sim = [&] {
        const auto& live = view().live();
        const QJsonArray p = sim_position();
        return live && !live->stale && std::abs(live->pose.at.x - p[0].toDouble()) < 1e-3 &&
               std::abs(live->pose.at.y - p[1].toDouble()) < 1e-3 && std::abs(live->pose.at.z - p[2].toDouble()) < 1e-3;
    };
    ASSERT_TRUE(run_until(marker_at_sim, 10000)) << "the live marker never showed the robot's position";
    const view3d::Vec3 start = view().live()->pose.at;

    // Joint jog on its own tab (a hold button must stay on screen while it is held).
    w<QTabWidget>("tabWidget_3")->setCurrentIndex(1);
    const double j1 = robot_position().joints[0];
    hold("tchJ1HighBtn", true);
    ASSERT_TRUE(run_until([&] { return robot_position().joints[0] > j1 + 25; }, 20000)) << "J1 did not move";
    hold("tchJ1HighBtn", false);
    ASSERT_TRUE(run_until(
        [&] {
            return settled() && sim.request({{"op", "state"}})
                                        .value(QStringLiteral("state"))
                                        .toObject()
                                        .value(QStringLiteral("queue_depth"))
                                        .toInt() == 0;
        },
        10000));
    ASSERT_TRUE(run_until(marker_at_sim, 10000)) << "the live marker did not follow the jog";
    EXPECT_GT(view3d::length(view().live()->pose.at - start), 10.0);
    EXPECT_GE(view().trail_size(), 3u);  // the way there, not just the end

    // The plots followed the same records: J1 where the robot stopped, a speed while it moved.
    auto* plots = window->findChild<plots::PlotPanels*>(QStringLiteral("plotPanels"));
    ASSERT_NE(plots, nullptr);
    ASSERT_TRUE(run_until([&] {
        const auto& first_joint = plots->joints().samples(0);
        return !first_joint.empty() && std::abs(first_joint.back().value - robot_position().joints[0]) < 1e-3;
    }));
    double fastest = 0;
    for (const auto& sample : plots->speed().samples(0)) fastest = std::max(fastest, sample.value);
    EXPECT_GT(fastest, 5.0) << "no tool speed while jogging";
    EXPECT_TRUE(plots->joints().live());
    if (!qEnvironmentVariableIsEmpty("PENDANT_SCREENS_DIR")) {
        auto* tabs = w<QTabWidget>("tabWidget_3");
        tabs->setCurrentWidget(w<QWidget>("tchPlotsTab"));
        save_view(tabs->grab().toImage(), QStringLiteral("teaching_plots.png"));
    }

    show_3d_tab();
    view().fit();
    const QImage live_frame = view().render_frame();
    const QPoint marker = view().camera().project(view().live()->pose.at).toPoint();
    EXPECT_EQ(live_frame.pixel(marker), RobotView::kLiveColour);
    if (!qEnvironmentVariableIsEmpty("PENDANT_SCREENS_DIR")) {
        // At the tab's size (the page behind is the login page once supervision runs).
        const QSize size = view().size();
        view().resize(560, 330);
        view().fit();
        save_view(view().render_frame(), QStringLiteral("view3d_live_trail.png"));
        view().resize(size);
        view().fit();
    }

    // A frozen controller: no status record, the screen says NO DATA and the marker greys.
    sim.request({{"op", "silent"}});
    ASSERT_TRUE(run_until([&] { return view().live() && view().live()->stale; }, 10000));
    EXPECT_TRUE(run_until([&] { return window->controllerStatusLbl->text() == QLatin1String("NO DATA"); }));
    const QImage stale_frame = view().render_frame();
    EXPECT_EQ(stale_frame.pixel(marker), RobotView::kStaleColour);
    EXPECT_TRUE(run_until([&] { return !plots->joints().live(); }));
    if (!qEnvironmentVariableIsEmpty("PENDANT_SCREENS_DIR")) {
        // The same scene and marker at the tab's size, for the documentation.
        RobotView copy;
        copy.resize(560, 330);
        copy.set_scene(view().scene());
        copy.set_live(view().live());
        copy.fit();
        save_view(copy.render_frame(), QStringLiteral("view3d_no_data.png"));
    }

    // It comes back with the next good record.
    sim.request({{"op", "silent"}, {"on", false}});
    EXPECT_TRUE(run_until(marker_at_sim, 10000));
}

TEST_F(View3dSim, AfterAStepAndAtTheEndOfACycleTheReachedDistanceFromTheTaughtTargetIsShown) {
    open_program(QStringLiteral("pick"));
    ASSERT_TRUE(settled());
    window->Action_teaching();
    ASSERT_TRUE(settled());
    add_targets({"grid [0]", "grid [4]"}, "");
    ASSERT_EQ(w<QTableWidget>("tchRecordTable")->rowCount(), 2);
    start_supervision();
    ASSERT_TRUE(run_until([&] { return view().live() && !view().live()->stale && settled(); }, 10000));

    // Armed by a confirmed first press, then held: the cycle runs both rows.
    answer_next_box(QStringLiteral("&YES"));
    hold("tchRunTarget_Cycle", true);
    hold("tchRunTarget_Cycle", false);
    ASSERT_TRUE(run_until([&] { return w<QPushButton>("tchRunTarget_Cycle")->isChecked(); })) << "Cycle not armed";
    QStringList seen;
    hold("tchRunTarget_Cycle", true);
    const bool done = run_until(
        [&] {
            const QString text = view().arrival_text();
            if (!text.isEmpty() && (seen.isEmpty() || seen.back() != text)) seen << text;
            return text.startsWith(QLatin1String("Target 2 "));
        },
        30000);
    QString arrived;
    answer_next_box(QStringLiteral("&OK"), &arrived);
    hold("tchRunTarget_Cycle", false);
    ASSERT_TRUE(settled());
    ASSERT_TRUE(done) << seen.join(" | ").toStdString();
    // The cycle runs on from row 1 at once, so only where it ends is the reached place known;
    // the simulated robot stops on its target.
    EXPECT_EQ(seen, (QStringList{"Target 2 (grid [4]): reached 0.000 mm from taught"}));

    // Step stops after each row: each arrival is shown.
    answer_next_box(QStringLiteral("&YES"));
    hold("tchRunTarget_Step", true);
    hold("tchRunTarget_Step", false);
    ASSERT_TRUE(run_until([&] { return w<QPushButton>("tchRunTarget_Step")->isChecked(); })) << "Step not armed";
    w<QTableWidget>("tchRecordTable")->setCurrentCell(0, 0);
    hold("tchRunTarget_Step", true);
    const bool stepped = run_until([&] { return view().arrival_text().startsWith(QLatin1String("Target 1 ")); }, 30000);
    answer_next_box(QStringLiteral("&OK"));
    hold("tchRunTarget_Step", false);
    ASSERT_TRUE(settled());
    ASSERT_TRUE(stepped) << view().arrival_text().toStdString();
    EXPECT_EQ(view().arrival_text(), QStringLiteral("Target 1 (grid [0]): reached 0.000 mm from taught"));
    save_view(view().render_frame(), QStringLiteral("view3d_cycle_arrival.png"));
}

}  // namespace
}  // namespace pendant::test
