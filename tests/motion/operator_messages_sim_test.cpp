// What the operator reads while moving, on the real teaching page form against the simulator:
// a refused move's box says what to do under the controller's text, and a Cycle tells which
// row it runs and of how many.
#include "device/event_help.h"
#include "device/event_record.h"
#include "link/err.h"
#include "link/rblib3_ids.h"
#include "motion/motion_link.h"
#include "tests/motion/jog_form.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

namespace {

using namespace pendant;
using namespace std::chrono_literals;
using pendant::test::wait_until;

// Three joint rows a little apart on J1.
const QString kRowNames[] = {QStringLiteral("P_first"), QStringLiteral("P_second"), QStringLiteral("P_third")};

class OperatorMessages : public pendant::test::JogForm {
protected:
    void TearDown() override {
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        pendant::test::JogForm::TearDown();
    }

    // The target fields at the robot's position moved by `dx` mm along X.
    void fill_target_fields(double dx) {
        const PositionReading here = read_position(*robot);
        ASSERT_TRUE(here.curpos && here.curjnt);
        static const char* const cartesian[] = {"Tch_Target_X",  "Tch_Target_Y",  "Tch_Target_Z",
                                                "Tch_Target_Rz", "Tch_Target_Ry", "Tch_Target_Rx"};
        for (std::size_t i = 0; i < 6; ++i) {
            get<QLineEdit>(QString::fromLatin1(cartesian[i]))
                ->setText(QString::number(here.curpos->coords[i] + (i == 0 ? dx : 0.0), 'f', 3));
            get<QLineEdit>(QStringLiteral("Tch_Target_J%1").arg(i + 1))
                ->setText(QString::number((*here.curjnt)[i], 'f', 3));
        }
        get<QLineEdit>(QStringLiteral("Tch_Target_Posture_1"))->setText(QString::number(here.curpos->posture));
        get<QLineEdit>(QStringLiteral("Tch_Target_Mt_1"))->setText(QStringLiteral("0x000000"));
    }

    void fill_three_rows() {
        jog_engine->state().set_speed_percent(100);
        const JointReading start = sim_joints();
        auto* table = get<QTableWidget>(QStringLiteral("tchRecordTable"));
        table->setRowCount(3);
        for (int row = 0; row < 3; ++row) {
            std::array<QString, RECORD_COLUMNS> cells{kRowNames[row], QStringLiteral("Joint"), QStringLiteral("PTP")};
            for (std::size_t i = 0; i < 6; ++i)
                cells[RECORD_X_J1_IDX + i] = QString::number(start[i] + (i == 0 ? 2.0 * (row + 1) : 0.0), 'f', 3);
            cells[RECORD_POSTURE_IDX] = QStringLiteral("0");
            cells[RECORD_CC_IDX] = QStringLiteral("0x000000");
            for (int col = 0; col < RECORD_COLUMNS; ++col)
                table->setItem(row, col, new QTableWidgetItem(cells[static_cast<std::size_t>(col)]));
        }
    }

    // Every text the status label showed, in order, while `work` runs and for `settle` after.
    QStringList film_status(const std::function<void()>& work, std::chrono::milliseconds settle) {
        QStringList shown;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (shown.isEmpty() || shown.back() != status.text()) shown << status.text();
        });
        watch.start(5);
        work();
        const auto until = std::chrono::steady_clock::now() + settle;
        while (std::chrono::steady_clock::now() < until) {
            QApplication::processEvents();
            std::this_thread::sleep_for(5ms);
        }
        return shown;
    }
};

// A refused move: the box shows the controller's text as it stands and, on the line below, what
// the code's help says to do; a refused conversion shows the box's own text first the same way.
TEST_F(OperatorMessages, ARefusedMoveBoxSaysWhatToDoBelowTheControllersText) {
    struct Case {
        int refused_cmd;
        int code;
        QString first_line;
    };
    const Case cases[] = {
        {_CPMOVE, 12, QString::fromStdString(command_error_text(3, 12))},
        {_CPMOVE, 37, QString::fromStdString(command_error_text(3, 37))},
        {_R2J_MT, 12, QStringLiteral("Target Position Error1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first_line.toStdString());
        jog_engine->state().moveto_mode = MOVETO_LIN;
        fill_target_fields(30.0);
        fail_next(c.refused_cmd, 3, c.code);
        QString text;
        pendant::test::when_modal_opens([&](QWidget& modal) {
            if (auto* shown = qobject_cast<QMessageBox*>(&modal)) text = shown->text();
            modal.close();
        });
        Q_EMIT button("tchMoveToBtn")->pressed();
        ASSERT_TRUE(wait_until(
            [&] {
                QApplication::processEvents();
                return !text.isEmpty();
            },
            5s));
        Q_EMIT button("tchMoveToBtn")->released();
        ASSERT_TRUE(wait_idle(2s));
        const QStringList lines = text.split(QLatin1Char('\n'));
        ASSERT_EQ(lines.size(), 2) << text.toStdString();
        EXPECT_EQ(lines[0], c.first_line);
        const auto help = events::code_help(events::command_error_code(3, c.code));
        ASSERT_TRUE(help.has_value());
        EXPECT_EQ(lines[1], QStringLiteral("What to do: ") + help->action);
        sim.clear_faults();
    }
}

// A Cycle over three rows: the status line names each row as it is sent, with the row count
// and the target's name, in table order.
TEST_F(OperatorMessages, ACycleTellsTheRowOfHowManyAndTheTargetsName) {
    fill_three_rows();
    const auto& names = kRowNames;
    jog_engine->arming().arm(HoldButton::Cycle);
    QApplication::processEvents();
    const QStringList shown = film_status(
        [&] {
            Q_EMIT button("tchRunTarget_Cycle")->pressed();
            ASSERT_TRUE(wait_until(
                [&] {
                    QApplication::processEvents();
                    return status.text().contains(QStringLiteral("row 3 of 3"));
                },
                10s))
                << status.text().toStdString();
        },
        100ms);
    // The last row's box at the release still comes; it is answered here.
    bool answered = false;
    pendant::test::when_modal_opens([&answered](QWidget& modal) {
        answered = true;
        modal.close();
    });
    ASSERT_TRUE(wait_idle(5s));
    Q_EMIT button("tchRunTarget_Cycle")->released();
    // The arrival box of the release has been answered before the test ends.
    EXPECT_TRUE(wait_until(
        [&] {
            QApplication::processEvents();
            return answered;
        },
        6s));
    int next = 0;
    for (const QString& text : shown) {
        if (next < 3 && text == QStringLiteral("MOVE\nCycle: row %1 of 3, %2").arg(next + 1).arg(names[next])) ++next;
    }
    EXPECT_EQ(next, 3) << shown.join(QStringLiteral(" | ")).toStdString();
}

// A Step runs one row per hold and says which: the row of the table's current cell, of how many.
TEST_F(OperatorMessages, AStepTellsTheRowItRunsOfHowMany) {
    fill_three_rows();
    get<QTableWidget>(QStringLiteral("tchRecordTable"))->setCurrentCell(1, 0);
    jog_engine->arming().arm(HoldButton::Step);
    QApplication::processEvents();
    Q_EMIT button("tchRunTarget_Step")->pressed();
    EXPECT_TRUE(wait_until(
        [&] {
            QApplication::processEvents();
            return status.text() == QStringLiteral("MOVE\nStep: row 2 of 3, P_second");
        },
        10s))
        << status.text().toStdString();
    ASSERT_TRUE(wait_idle(5s));
    Q_EMIT button("tchRunTarget_Step")->released();
    for (int i = 0; i < 30; ++i) {
        QApplication::processEvents();
        std::this_thread::sleep_for(10ms);
    }
}

}  // namespace
