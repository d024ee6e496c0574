// The tool setting and the viewer page through their real widgets against the simulator: the
// commands a tool choice sends, the offsets stored in the teach file, and viewer edits reaching
// the controller's copy with a new time stamp.
#include "tests/ui/teaching/teaching_test_support.h"
#include "ui/widgets/keyboard.h"

#include "io/IO_Control.h"
#include "ui/teaching/teach_panel.h"
#include "ui/teaching/viewer_page.h"

#include <QLabel>

#include "device/device.h"

#include <QDateTime>

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>

#include <cmath>

namespace pendant::test {
namespace {

using TeachToolsSim = TeachingWindowTest;
using ViewerSim = TeachingWindowTest;

// What a tool choice may send: the permission around it and the tool commands.
bool is_tool_setting_command(int cmd) {
    return cmd == _ACQ_PERMISSION || cmd == _REL_PERMISSION || cmd == _CHANGE_TOOL || cmd == _SET_TOOL;
}

// The command ids and first parameter of the tool setting's requests received since the last
// clear. The 3D view places the joint records of a file just opened with the controller's
// conversions (j2r) whenever its scene is rebuilt after the table fill, which may be after the
// log was cleared: those are not the tool setting's.
QList<QPair<int, QJsonValue>> commands(SimControl& sim) {
    QList<QPair<int, QJsonValue>> list;
    for (const auto& entry : sim.log(QStringLiteral("command"))) {
        const QJsonObject request = entry.toObject().value(QStringLiteral("request")).toObject();
        const int cmd = request.value(QStringLiteral("cmd")).toInt();
        if (!is_tool_setting_command(cmd)) continue;
        const QJsonArray params = request.value(QStringLiteral("params")).toArray();
        list.append({cmd, params.isEmpty() ? QJsonValue() : params.first()});
    }
    return list;
}

QList<int> ids(const QList<QPair<int, QJsonValue>>& list) {
    QList<int> result;
    for (const auto& entry : list) result << entry.first;
    return result;
}

void press(QWidget* field) {
    QTest::mousePress(field, Qt::LeftButton);
    QTest::mouseRelease(field, Qt::LeftButton);
}

TEST_F(TeachToolsSim, ToolOfARecordIsSentOnDoubleClickAndNoToolStoresZero) {
    // A copy of pick whose home uses tool 3 with its offsets in the file.
    QFile pick(home(QStringLiteral("pick")));
    ASSERT_TRUE(pick.open(QIODevice::ReadOnly));
    QJsonObject document = QJsonDocument::fromJson(pick.readAll()).object();
    QJsonArray records = document.value(QStringLiteral("teach_data")).toArray();
    QJsonObject first = records[0].toObject();
    first[QStringLiteral("ToolNo")] = 3;
    records[0] = first;
    document[QStringLiteral("teach_data")] = records;
    QJsonArray tools = document.value(QStringLiteral("tool_offset")).toArray();
    ASSERT_GE(tools.size(), 3);
    QJsonObject tool3 = tools[2].toObject();
    tool3[QStringLiteral("OfsZ")] = 100.0;
    tools[2] = tool3;
    document[QStringLiteral("tool_offset")] = tools;
    write_home(QStringLiteral("tooled"), QJsonDocument(document).toJson());
    QFile::copy(home(QStringLiteral("pick.py")), home(QStringLiteral("tooled.py")));

    open_program(QStringLiteral("tooled"));
    sim.clear_log();
    choose_position(QStringLiteral("home"));
    EXPECT_EQ(w<QLineEdit>("Tch_Select_Tool")->text(), QStringLiteral("Tool 3"));
    const QJsonObject state = sim.request({{"op", "state"}}).value(QStringLiteral("state")).toObject();
    EXPECT_EQ(state.value(QStringLiteral("tool_id")).toInt(), 3);
    EXPECT_DOUBLE_EQ(state.value(QStringLiteral("tools")).toObject().value(QStringLiteral("3")).toArray()[2].toDouble(),
                     0.1);

    // Choosing "No Tool" sets tool 0; a replace then stores tool 0.
    when_dialog_opens(
        [&](QDialog& chooser) { chooser.findChild<QPushButton*>(QStringLiteral("Sel_Tool_0"))->click(); });
    press(w<QLineEdit>("Tch_Select_Tool"));
    ASSERT_TRUE(settled());
    EXPECT_EQ(w<QLineEdit>("Tch_Select_Tool")->text(), QStringLiteral("No Tool"));
    EXPECT_EQ(sim.request({{"op", "state"}})
                  .value(QStringLiteral("state"))
                  .toObject()
                  .value(QStringLiteral("tool_id"))
                  .toInt(),
              0);
    answer_next_box(QStringLiteral("&YES"));
    w<QPushButton>("tchPosReplaceBtn")->click();
    // The upload runs on the controller service.
    ASSERT_TRUE(settled());
    EXPECT_EQ(
        controller_record(QStringLiteral("tooled"), QStringLiteral("home")).value(QStringLiteral("ToolNo")).toInt(), 0);
}

TEST_F(TeachToolsSim, ToolOffsetDialogSendsItsCommandsAndStoresTheOffsets) {
    open_program(QStringLiteral("pick"));
    sim.clear_log();
    TeachPanel& panel = pages->panel();
    const auto fill_and = [&](const QString& x, const char* button) {
        when_dialog_opens([&panel, x, button](QDialog&) {
            panel.toolw()->findChild<QLineEdit*>(QStringLiteral("TchToolX"))->setText(x);
            panel.toolw()->findChild<QLineEdit*>(QStringLiteral("TchToolRx"))->setText(QStringLiteral("90"));
            panel.toolw()->findChild<QPushButton*>(QLatin1String(button))->click();
            if (panel.toolw()->isVisible()) {  // a refused value keeps the dialog open
                panel.toolw()->findChild<QPushButton*>(QStringLiteral("TchToolSetCancel"))->click();
            }
        });
    };
    // A value that is not a number: nothing is sent or stored.
    when_dialog_opens([&](QDialog& chooser) {
        fill_and(QStringLiteral("abc"), "TchToolSetOK");
        chooser.findChild<QPushButton*>(QStringLiteral("Sel_Tool_2"))->click();
    });
    press(w<QLineEdit>("Tch_Select_Tool"));
    EXPECT_FALSE(pages->panel().tool_chooser()->isVisible());
    EXPECT_TRUE(commands(sim).isEmpty());

    when_dialog_opens([&](QDialog& chooser) {
        fill_and(QStringLiteral("12.5"), "TchToolSetOK");
        chooser.findChild<QPushButton*>(QStringLiteral("Sel_Tool_2"))->click();
    });
    press(w<QLineEdit>("Tch_Select_Tool"));
    // The tool and the teach file go to the controller on the controller service; the field
    // shows the tool once the controller has answered.
    ASSERT_TRUE(settled());
    const auto sent = commands(sim);
    EXPECT_EQ(ids(sent), (QList<int>{_ACQ_PERMISSION, _CHANGE_TOOL, _SET_TOOL, _CHANGE_TOOL, _REL_PERMISSION}));
    ASSERT_EQ(sent.size(), 5);
    EXPECT_EQ(sent[1].second.toInt(), 0);
    EXPECT_EQ(sent[2].second.toInt(), 2);
    EXPECT_EQ(sent[3].second.toInt(), 2);
    EXPECT_EQ(w<QLineEdit>("Tch_Select_Tool")->text(), QStringLiteral("Tool 2"));
    const QJsonObject state = sim.request({{"op", "state"}}).value(QStringLiteral("state")).toObject();
    EXPECT_DOUBLE_EQ(state.value(QStringLiteral("tools")).toObject().value(QStringLiteral("2")).toArray()[0].toDouble(),
                     0.0125);

    QFile stored(home(QStringLiteral("pick")));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    const QJsonObject tool2 =
        QJsonDocument::fromJson(stored.readAll()).object().value(QStringLiteral("tool_offset")).toArray()[1].toObject();
    EXPECT_DOUBLE_EQ(tool2.value(QStringLiteral("OfsX")).toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(tool2.value(QStringLiteral("OfsRx")).toDouble(), 90.0);
    QFile history(dir.file(QStringLiteral("history.txt")));
    ASSERT_TRUE(history.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(history.readAll()).contains(QStringLiteral("tool Changed to 2")));
}

TEST_F(TeachToolsSim, IoPageFollowsTheController) {
    const auto word0 = [&] {
        return sim.request({{"op", "state"}})
            .value(QStringLiteral("state"))
            .toObject()
            .value(QStringLiteral("io_words"))
            .toObject()
            .value(QStringLiteral("0"))
            .toVariant()
            .toLongLong();
    };
    sim.request({{"op", "set_io"}, {"word", 0}, {"value", 0x5000B}, {"mask", 0x5FFFF}});
    // The I/O watcher's refresh, on a worker as in the program.
    ASSERT_TRUE(off_gui_thread([&] { return pages->io_refresh().check_DI(0.0); }));
    pages->io_refresh().check_DO(word0());
    w<QAction>("actionIO")->trigger();
    ASSERT_TRUE(run_until([&] { return w<QPushButton>("DI4Btn")->isChecked(); }));
    ASSERT_TRUE(run_until([&] { return w<QPushButton>("DO3Btn")->isChecked(); }));
    EXPECT_FALSE(w<QPushButton>("DI3Btn")->isChecked());
    EXPECT_TRUE(w<QPushButton>("DO1Btn")->isChecked());

    w<QPushButton>("DO2Btn")->click();
    ASSERT_TRUE(run_until([&] { return window->statusLbl->text() == QStringLiteral("DOUT 2 ON"); }))
        << window->statusLbl->text().toStdString();
    EXPECT_EQ(word0() & 0x70000, 0x70000);
    pages->io_refresh().check_DO(word0());
    ASSERT_TRUE(run_until([&] { return w<QPushButton>("DO2Btn")->isChecked(); }));
    save_screen(QStringLiteral("io_page_live.png"));
}

class ViewerSimTest : public TeachingWindowTest {
protected:
    void open_viewer(int records = 8) {
        open_program(QStringLiteral("pick"));
        w<QAction>("actionViewer")->trigger();
        ASSERT_TRUE(settled());
        table = w<QTableWidget>("tchFileTblWgt_View");
        ASSERT_EQ(table->rowCount(), records);
        EXPECT_EQ(w<QLineEdit>("viewerFileNameEdit")->text(), QStringLiteral("pick"));
    }
    int row_of(const QString& name) const {
        const auto found = table->findItems(name, Qt::MatchExactly);
        for (QTableWidgetItem* item : found) {
            if (item->column() == 1) return item->row();
        }
        return -1;
    }
    // Selects the cell and enters `text` on the number pad.
    void edit_number(const QString& name, int column, const QString& text) {
        table->setCurrentCell(row_of(name), column);
        ASSERT_TRUE(w<QPushButton>("viewerEditBtn")->isEnabled());
        when_dialog_opens([&, text](QDialog&) {
            window->keypad()->line()->setText(text);
            window->keypad()->Enter();
        });
        w<QPushButton>("viewerEditBtn")->click();
        // The upload runs on the controller service.
        ASSERT_TRUE(settled());
    }
    int uploads() {
        int n = 0;
        for (const auto& entry : sim.log(QStringLiteral("ftp"))) {
            if (entry.toObject().value(QStringLiteral("op")).toString() == QLatin1String("put")) ++n;
        }
        return n;
    }
    QTableWidget* table = nullptr;
};

TEST_F(ViewerSimTest, EditsReachTheControllerWithANewStamp) {
    open_viewer();
    table->setCurrentCell(0, 1);
    EXPECT_FALSE(w<QPushButton>("viewerEditBtn")->isEnabled());
    table->setCurrentCell(0, 4);
    EXPECT_FALSE(w<QPushButton>("viewerEditBtn")->isEnabled());

    // The pendant clock years away from the host's, so only a stamp read from it can match.
    ASSERT_TRUE(device().RTC1307_TimeWrite(2031, 7, 4, 13, 14, 15));
    struct HostTimeAgain {
        ~HostTimeAgain() {
            const QDateTime now = QDateTime::currentDateTime();
            device().RTC1307_TimeWrite(now.date().year(), now.date().month(), now.date().day(), now.time().hour(),
                                       now.time().minute(), now.time().second());
        }
    } host_time_again;
    sim.clear_log();
    const QString clock_before = pendant_clock_text();
    edit_number(QStringLiteral("home"), 5, QStringLiteral("12.3456"));
    const QString clock_after = pendant_clock_text();
    const QJsonObject home_record = controller_record(QStringLiteral("pick"), QStringLiteral("home"));
    EXPECT_DOUBLE_EQ(home_record.value(QStringLiteral("PosX")).toDouble(), 12.346);
    const QString stamp = home_record.value(QStringLiteral("DateTime")).toString();
    EXPECT_TRUE(stamp.startsWith(QStringLiteral("2031-07-04 13:1"))) << stamp.toStdString();
    EXPECT_TRUE(clock_before <= stamp && stamp <= clock_after)
        << stamp.toStdString() << " not within " << clock_before.toStdString() << " .. " << clock_after.toStdString();
    EXPECT_EQ(table->item(row_of(QStringLiteral("home")), 4)->text(), stamp);
    EXPECT_EQ(uploads(), 1);

    // The stored value again: nothing saved or sent.
    sim.clear_log();
    edit_number(QStringLiteral("home"), 5, QStringLiteral("12.346"));
    EXPECT_EQ(uploads(), 0);

    // After sorting by PosX, and on an array element: only the named record changes.
    table->sortItems(5, Qt::DescendingOrder);
    const double grid0_before =
        controller_record(QStringLiteral("pick"), QStringLiteral("grid"), 0).value(QStringLiteral("PosY")).toDouble();
    edit_number(QStringLiteral("grid [1]"), 6, QStringLiteral("-77.5"));
    EXPECT_DOUBLE_EQ(
        controller_record(QStringLiteral("pick"), QStringLiteral("grid"), 1).value(QStringLiteral("PosY")).toDouble(),
        -77.5);
    EXPECT_DOUBLE_EQ(
        controller_record(QStringLiteral("pick"), QStringLiteral("grid"), 0).value(QStringLiteral("PosY")).toDouble(),
        grid0_before);

    save_screen(QStringLiteral("viewer_page_pick.png"));

    // A number pad entry that is not a number saves nothing.
    sim.clear_log();
    edit_number(QStringLiteral("drop"), 7, QStringLiteral("1.2.3"));
    EXPECT_EQ(uploads(), 0);
}

// Two records with one display name: the edit goes to the row the operator chose, whichever
// of the two it is, and the other keeps its value.
TEST_F(ViewerSimTest, AnEditOfOneOfTwoRecordsWithTheSameNameChangesTheChosenOne) {
    QFile file(home(QStringLiteral("pick")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray text = file.readAll();
    file.close();
    ASSERT_TRUE(text.contains("\"PositionName\": \"drop\""));
    text.replace("\"PositionName\": \"drop\"", "\"PositionName\": \"approach\"");
    write_home(QStringLiteral("pick"), text);
    // The preprocessor adds the declared "drop" again at the end.
    open_viewer(9);
    const auto idx_of = [this](int row) { return table->item(row, 0)->text().toInt(); };
    const auto posx_in_controller = [this](int idx) {
        QFile copy(home(QStringLiteral("pick")));
        if (!copy.open(QIODevice::ReadOnly)) return std::nan("");
        for (const auto& value :
             QJsonDocument::fromJson(copy.readAll()).object().value(QStringLiteral("teach_data")).toArray()) {
            if (value.toObject().value(QStringLiteral("idx")).toInt() == idx)
                return value.toObject().value(QStringLiteral("PosX")).toDouble();
        }
        return std::nan("");
    };
    for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
        SCOPED_TRACE(order == Qt::AscendingOrder ? "second of the two" : "first of the two");
        table->sortItems(0, order);
        // The lower of the two rows showing "approach" in the table as sorted now.
        std::vector<int> rows;
        for (QTableWidgetItem* item : table->findItems(QStringLiteral("approach"), Qt::MatchExactly)) {
            if (item->column() == 1) rows.push_back(item->row());
        }
        ASSERT_EQ(rows.size(), 2U);
        const int chosen = std::max(rows[0], rows[1]);
        const int chosen_idx = idx_of(chosen);
        const int other_idx = idx_of(std::min(rows[0], rows[1]));
        const double other_before = posx_in_controller(other_idx);
        const QString value = order == Qt::AscendingOrder ? QStringLiteral("101.5") : QStringLiteral("202.5");
        table->setCurrentCell(chosen, 5);
        when_dialog_opens([&, value](QDialog&) {
            window->keypad()->line()->setText(value);
            window->keypad()->Enter();
        });
        w<QPushButton>("viewerEditBtn")->click();
        // The upload runs on the controller service.
        ASSERT_TRUE(settled());
        EXPECT_DOUBLE_EQ(posx_in_controller(chosen_idx), value.toDouble());
        EXPECT_DOUBLE_EQ(posx_in_controller(other_idx), other_before);
    }
}

// The description through the line keyboard and the posture through its chooser reach the
// controller's copy; a chooser closed without a choice sends nothing.
TEST_F(ViewerSimTest, DescriptionAndPostureEditsReachTheController) {
    open_viewer();
    struct Case {
        const char* what;
        int column;
        std::function<void(QDialog&)> enter;
        const char* key;
        QJsonValue stored;
    };
    const Case cases[] = {
        {"description", 2,
         [this](QDialog&) {
             window->keyboard_qline()->line()->setText(QStringLiteral("above the <b>tray</b>"));
             window->keyboard_qline()->Enter();
         },
         "Description", QStringLiteral("above the <b>tray</b>")},
        {"posture", 11, [](QDialog& pad) { pad.findChild<QPushButton*>(QStringLiteral("Sel_Posture_5"))->click(); },
         "PosPosture", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim.clear_log();
        table->setCurrentCell(row_of(QStringLiteral("home")), c.column);
        ASSERT_TRUE(w<QPushButton>("viewerEditBtn")->isEnabled());
        when_dialog_opens(c.enter);
        w<QPushButton>("viewerEditBtn")->click();
        // The upload runs on the controller service.
        ASSERT_TRUE(settled());
        EXPECT_EQ(controller_record(QStringLiteral("pick"), QStringLiteral("home")).value(QLatin1String(c.key)),
                  c.stored);
        EXPECT_EQ(uploads(), 1);
    }
    sim.clear_log();
    table->setCurrentCell(row_of(QStringLiteral("home")), 11);
    when_dialog_opens([](QDialog& pad) { pad.reject(); });
    w<QPushButton>("viewerEditBtn")->click();
    // The upload runs on the controller service.
    ASSERT_TRUE(settled());
    EXPECT_EQ(uploads(), 0);
    EXPECT_EQ(
        controller_record(QStringLiteral("pick"), QStringLiteral("home")).value(QStringLiteral("PosPosture")).toInt(),
        5);
}

TEST_F(ViewerSimTest, MultiturnChoiceIsStoredAsItsNumber) {
    open_viewer();
    table->setCurrentCell(row_of(QStringLiteral("drop")), 12);
    when_dialog_opens([](QDialog& pad) {
        for (const char* name : {"J1_F", "J2_0", "J3_F", "J4_0", "J5_F", "J6_0", "OKBtn"}) {
            pad.findChild<QPushButton*>(QLatin1String(name))->click();
        }
    });
    w<QPushButton>("viewerEditBtn")->click();
    // The upload runs on the controller service.
    ASSERT_TRUE(settled());
    EXPECT_EQ(
        controller_record(QStringLiteral("pick"), QStringLiteral("drop")).value(QStringLiteral("PosMulti")).toInt(),
        986895);
    pages->viewer().PosList_fill();
    EXPECT_EQ(table->item(row_of(QStringLiteral("drop")), 12)->text(), QStringLiteral("0x0F0F0F"));
}

}  // namespace
}  // namespace pendant::test
