// The teaching page through its real widgets against the simulator: the program list, opening
// a program's teach file with the preprocessor's codes, the position table, teaching the
// robot's position into a record and the controller's copy read back from the sandbox.
#include "tests/ui/teaching/teaching_test_support.h"

#include "common/python_float.h"
#include "device/device.h"
#include "link/rblib3_ids.h"
#include "teach/teach_document.h"
#include "teach/teach_labels.h"
#include "teach/teaching.h"
#include "tests/device/memory_i2c_bus.h"
#include "ui/teaching/teach_panel.h"
#include "ui/teaching/teaching_page_store.h"
#include "ui/teaching/teaching_page_texts.h"

#include <QComboBox>
#include <QDir>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTest>

#include <string>
#include <string_view>
#include <vector>

namespace pendant::test {
namespace {

using TeachingPageSim = TeachingWindowTest;
using pendant::test::MemoryI2cBus;

const QByteArray kProgramHeader = "from kovateach import KovaTeach\ntv = KovaTeach()\n";

TEST_F(TeachingPageSim, ProgramListFromTheHomeFolder) {
    for (const char* name : {"a.py", "b.pyc", "c.py.bak", "d.py"}) write_home(QLatin1String(name), kProgramHeader);
    // Normal mode is the operator's: the robot programs.
    w<QRadioButton>("tchNormalModeBtn")->setChecked(true);
    w<QPushButton>("tchFileSelectBtn")->click();
    ASSERT_TRUE(settled());
    EXPECT_EQ(w<QStackedWidget>("tchPosBox")->currentWidget()->objectName(), QStringLiteral("page"));
    auto* tree = w<QTreeWidget>("treeWidget");
    QStringList names;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        names << tree->topLevelItem(i)->text(0) + QLatin1Char(' ') + tree->topLevelItem(i)->text(1);
    }
    // The demo's pick, place and weld beside the four files; only real programs count.
    EXPECT_EQ(names, (QStringList{"01. a", "02. d", "03. pick", "04. place", "05. weld"}));
    EXPECT_FALSE(w<QPushButton>("tchNameEditBtn")->isEnabled());
    EXPECT_EQ(w<QLineEdit>("tchFilePosName")->text(), QStringLiteral("Position Data Name*"));

    // Advanced mode shows the default teach data and leaves the program list alone.
    w<QRadioButton>("tchAdvanceModeBtn")->setChecked(true);
    write_home(QStringLiteral("e.py"), kProgramHeader);
    w<QPushButton>("tchFileSelectBtn")->click();
    ASSERT_TRUE(settled());
    EXPECT_EQ(tree->topLevelItemCount(), 5);
    EXPECT_EQ(w<QStackedWidget>("tchPosBox")->currentWidget()->objectName(), QStringLiteral("tchPosPage"));
}

// The mode buttons are on both pages of the program list, and pressing them switches pages.
TEST_F(TeachingPageSim, ModeButtonsStayReachableOnBothProgramPages) {
    w<QStackedWidget>("pageList")->setCurrentWidget(w<QWidget>("teachingPage"));
    auto* box = w<QStackedWidget>("tchPosBox");
    box->setCurrentWidget(w<QWidget>("page"));
    for (const char* pressed : {"tchAdvanceModeBtn", "tchNormalModeBtn", "tchAdvanceModeBtn", "tchNormalModeBtn"}) {
        SCOPED_TRACE(pressed);
        auto* button = w<QRadioButton>(pressed);
        ASSERT_TRUE(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        const bool advanced = QLatin1String(pressed) == QLatin1String("tchAdvanceModeBtn");
        EXPECT_EQ(box->currentWidget()->objectName(), advanced ? QStringLiteral("tchPosPage") : QStringLiteral("page"));
        EXPECT_EQ(window->mode, advanced ? QStringLiteral("advanced") : QStringLiteral("normal"));
        for (const char* name : {"tchAdvanceModeBtn", "tchNormalModeBtn"}) {
            EXPECT_TRUE(w<QRadioButton>(name)->isVisible()) << name;
            EXPECT_EQ(w<QRadioButton>(name)->parentWidget(), box->currentWidget()) << name;
        }
    }
}

TEST_F(TeachingPageSim, OpeningAProgramFillsThePositionTable) {
    open_program(QStringLiteral("pick"));
    EXPECT_EQ(window->check_jog_view, QStringLiteral("jog"));
    EXPECT_EQ(page().PreMsg, 3001);
    EXPECT_TRUE(w<QPushButton>("tchPosSelectBtn")->isEnabled());
    EXPECT_TRUE(w<QAction>("actionViewer")->isEnabled());
    EXPECT_EQ(w<QStackedWidget>("tchPosBox")->currentWidget()->objectName(), QStringLiteral("tchFilePage"));
    auto* table = w<QTableWidget>("tchFileTblWgt");
    ASSERT_EQ(table->rowCount(), 8);  // home, grid [0] to grid [4], approach, drop
    EXPECT_EQ(table->columnCount(), 20);
    EXPECT_EQ(table->horizontalHeaderItem(19)->text(), QStringLiteral("i"));
    EXPECT_EQ(table->item(0, 0)->text(), QStringLiteral("0001"));
    EXPECT_EQ(table->item(0, 1)->text(), QStringLiteral("home"));
    EXPECT_EQ(table->item(0, 12)->text(), QStringLiteral("0x000000"));
    const QStringList preprocessor =
        sim.ssh_commands().filter(QStringLiteral("python /opt/k730/tools/preprocessor.py "));
    ASSERT_EQ(preprocessor.size(), 1);
    EXPECT_TRUE(preprocessor.front().endsWith(QLatin1String("pick")) ||
                preprocessor.front().endsWith(QLatin1String("'pick'")));

    // Display orders: by type puts Position before Joint; by name sorts the texts.
    auto* order = w<QComboBox>("tchFileShowOpt");
    order->setCurrentIndex(2);
    QStringList types;
    for (int r = 0; r < table->rowCount(); ++r) types << table->item(r, 3)->text();
    EXPECT_EQ(types.last(), QStringLiteral("Joint"));
    EXPECT_EQ(types.first(), QStringLiteral("Position"));
    order->setCurrentIndex(1);
    EXPECT_EQ(table->item(0, 1)->text(), QStringLiteral("approach"));
    order->setCurrentIndex(0);
    EXPECT_EQ(table->item(7, 0)->text(), QStringLiteral("0008"));
    save_screen(QStringLiteral("teaching_position_table_pick.png"));
}

// Each column of the position table is as wide as Qt makes it for all of its texts, whatever
// the font does with them: kerned pairs that lay out much narrower than their letters, a
// ligature, combining marks, scripts whose letters join, a tab, numbers of every length.
TEST_F(TeachingPageSim, EveryColumnIsAsWideAsItsWidestText) {
    auto* positions = w<QTableWidget>("tchFileTblWgt");
    w<QStackedWidget>("tchPosBox")->setCurrentWidget(w<QWidget>("tchFilePage"));
    const QFontMetricsF metrics(positions->font());
    const auto letters = [&](const std::string& text) {
        qreal sum = 0;
        for (const QChar c : QString::fromStdString(text)) sum += metrics.horizontalAdvance(c);
        return sum;
    };
    const auto laid_out = [&](const std::string& text) {
        return metrics.horizontalAdvance(QString::fromStdString(text));
    };
    // The first rows, which lead every column of equal texts, hold names that the font lays
    // out unlike their letters side by side.
    const std::vector<std::string> names = {
        "AVAVAVAVAVAVAVAV",
        "To To To To To",
        "office affluent",
        "\xEC\x9C\x84\xEC\xB9\x98 \xEC\x9C\x84\xEC\xB9\x98",                  // Hangul
        "\xD9\x85\xD9\x88\xD9\x82\xD8\xB9 \xD9\x85\xD9\x88\xD9\x82\xD8\xB9",  // Arabic
        "Cafe\xCC\x81 e\xCC\x81"
        "e\xCC\x81",  // combining marks
        "tab\there",
        "pick caf\xC3\xA9"};
    // The descriptions after them grow digit by digit up to a kerned text that is the widest
    // by its letters and narrower laid out than the longest digits.
    std::string kerned;
    for (int k = 0; k < 40; ++k) kerned += "r.";
    ASSERT_GT(letters(kerned) - laid_out(kerned), 20.0)
        << "the table's font " << positions->font().family().toStdString() << " does not kern \"r.\"";
    std::vector<std::string> descriptions(names.size());
    for (std::string digits = "1"; laid_out(digits) < letters(kerned) - 10.0; digits += '1')
        descriptions.push_back(digits);
    ASSERT_GT(laid_out(descriptions.back()), laid_out(kerned));
    descriptions.push_back(kerned);

    teach::TeachFileContents contents;
    contents.version = 100;
    teach::TeachTable& table = contents.teach_data;
    const double reals[] = {0.0, -0.0, 1e-05, 1e+16, 123456.789, -250.12512345678, 3.0, 0.1};
    for (std::size_t i = 0; i < descriptions.size(); ++i) {
        const std::size_t row = table.append_row();
        table.set(row, teach::LBLSourceIndex, static_cast<std::int64_t>(i + 1));
        table.set(row, teach::LBLPositionName, i < names.size() ? names[i] : "p");
        table.set(row, teach::LBLArrayIndex, -1);
        table.set(row, teach::LBLDataType, 1 + static_cast<std::int64_t>(i % 2));
        table.set(row, teach::LBLReplace, 0);
        table.set(row, teach::LBLDateTime, "2024-03-05 09:07:30");
        for (std::size_t k = 0; k < 6; ++k) {
            table.set(row, teach::POSITION_LABELS[k], reals[(i + k) % std::size(reals)]);
            table.set(row, teach::JOINT_LABELS[k], reals[(i + k + 3) % std::size(reals)]);
        }
        table.set(row, teach::LBLPosPosture, static_cast<std::int64_t>(i % 8));
        table.set(row, teach::LBLPosMulti, static_cast<std::int64_t>(i % 8 * 4099));
        for (const auto label : teach::PULSE_LABELS) table.set(row, label, 0);
        for (const auto label : {teach::LBLVarInt, teach::LBLFrameNo, teach::LBLToolNo, teach::LBLRobotNo})
            table.set(row, label, 0);
        table.set(row, teach::LBLVarFloat, 0.0);
        table.set(row, teach::LBLDescription, descriptions[i]);
    }
    const QString path = dir.file(QStringLiteral("widths"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(teach::teach_file_text(contents, "widths")));
    file.close();

    window->td = std::make_unique<teach::tempTeachData>(path.toStdString());
    window->hooks().redraw_position_table();
    ASSERT_EQ(positions->rowCount(), static_cast<int>(descriptions.size()));
    std::vector<int> shown;
    for (int c = 0; c < positions->columnCount(); ++c) shown.push_back(positions->columnWidth(c));
    // Qt's own sizing, every row measured.
    positions->resizeColumnsToContents();
    for (int c = 0; c < positions->columnCount(); ++c)
        EXPECT_EQ(shown[static_cast<std::size_t>(c)], positions->columnWidth(c))
            << "column " << positions->horizontalHeaderItem(c)->text().toStdString();
}

TEST_F(TeachingPageSim, PreprocessorCodesAndFailures) {
    QFile::copy(home(QStringLiteral("pick")), home(QStringLiteral("big")));
    QFile::copy(home(QStringLiteral("pick")), home(QStringLiteral("total")));
    QFile::copy(home(QStringLiteral("pick")), home(QStringLiteral("same")));
    QFile::copy(home(QStringLiteral("pick")), home(QStringLiteral("undecodable")));
    write_home(QStringLiteral("big.py"), kProgramHeader + "big = tv.TPosition(11)\n");
    QByteArray total = kProgramHeader;
    for (int n = 0; n < 11; ++n) total += QByteArray("p") + QByteArray::number(n) + " = tv.TPosition(10)\n";
    write_home(QStringLiteral("total.py"), total);
    write_home(QStringLiteral("same.py"), kProgramHeader + "a = tv.TPosition()\na = tv.TJoint()\n");
    write_home(QStringLiteral("undecodable.py"), kProgramHeader + "a = tv.TPosition()\n# \xff\xfe\n");
    // A teach file that is a folder: the preprocessor cannot read it.
    write_home(QStringLiteral("ghost.py"), kProgramHeader + "a = tv.TPosition()\n");
    ASSERT_TRUE(QDir().mkpath(home(QStringLiteral("ghost"))));
    // An older-layout teach file the preprocessor leaves alone, whose list holds no record:
    // it is downloaded and then refused.
    write_home(QStringLiteral("odd.py"), kProgramHeader + "a = tv.TPosition()\n");
    write_home(QStringLiteral("odd"), R"({"version": 99, "teach_data": [1]})");

    open_program(QStringLiteral("pick"));
    const QString pick_table_first = w<QTableWidget>("tchFileTblWgt")->item(0, 1)->text();

    // A refused program's teach file is not downloaded; the previous teach data stays.
    struct Case {
        const char* program;
        const char* message;
        bool downloaded;
    };
    const Case cases[] = {
        {"big", "Python Teaching data size exceeded 10.\nPlease change it.", false},
        {"total", "The total size of\nPython teaching data exceeds 100.\nPlease change it.", false},
        {"same", "Python Teaching name is the same.\nPlease change it.", false},
        {"undecodable", "Please check your\nPython Teaching Data.\nPreMsg=3006", false},
        {"ghost", "Please check your\nPython Teaching Data.\nPreMsg=3007", false},
        {"odd", "Please check your\nPython Teaching Data.\nException=", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        teach::tempTeachData* before = window->td.get();
        sim.clear_log();
        QString shown;
        open_program(QLatin1String(c.program), &shown);
        EXPECT_TRUE(shown.startsWith(QLatin1String(c.message))) << shown.toStdString();
        EXPECT_FALSE(w<QPushButton>("tchPosSelectBtn")->isEnabled());
        EXPECT_EQ(window->check_jog_view, QStringLiteral("jog_fail"));
        EXPECT_EQ(window->td.get(), before);
        EXPECT_EQ(QFile::exists(window->TeachData()->local_path(c.program)), c.downloaded);
        EXPECT_EQ(sim.log(QStringLiteral("ftp")).isEmpty(), !c.downloaded);
        EXPECT_EQ(w<QStackedWidget>("pageList")->currentWidget()->objectName(), QStringLiteral("teachingPage"));
    }
    EXPECT_FALSE(pick_table_first.isEmpty());
}

TEST_F(TeachingPageSim, DefaultTeachDataSkipsThePreprocessor) {
    auto* tree = w<QTreeWidget>("treeWidget_2");
    auto* entry = new QTreeWidgetItem(tree, QStringList{"1.", "teach_data"});
    tree->setCurrentItem(entry);
    emit tree->clicked(tree->currentIndex());
    sim.clear_log();
    w<QPushButton>("tchNameEditBtn_2")->click();
    ASSERT_TRUE(settled());
    EXPECT_EQ(page().PreMsg, 3001);
    EXPECT_EQ(window->check_jog_view, QStringLiteral("jog"));
    EXPECT_TRUE(sim.ssh_commands().isEmpty());
    EXPECT_EQ(w<QLineEdit>("tchFileNameEdit")->text(), QStringLiteral("teach_data"));
}

// A default file that cannot be opened leaves the program that was open as it was: its name,
// its records and its view, so later saves go where they came from.
TEST_F(TeachingPageSim, FailedDefaultOpeningKeepsTheOpenProgram) {
    open_program(QStringLiteral("pick"));
    teach::tempTeachData* before = window->td.get();
    ASSERT_TRUE(QFile::remove(home(QStringLiteral("teach_data"))));
    ASSERT_TRUE(QDir().mkpath(home(QStringLiteral("teach_data"))));
    auto* tree = w<QTreeWidget>("treeWidget_2");
    auto* entry = new QTreeWidgetItem(tree, QStringList{"1.", "teach_data"});
    tree->setCurrentItem(entry);
    emit tree->clicked(tree->currentIndex());
    QString shown, title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    when_box_opens([&](QMessageBox& box) {
        shown = box.text();
        title = box.windowTitle();
        icon = box.icon();
        box_button(box, QStringLiteral("&OK"))->click();
    });
    w<QPushButton>("tchNameEditBtn_2")->click();
    ASSERT_TRUE(settled());
    QDir(home(QStringLiteral("teach_data"))).removeRecursively();

    EXPECT_TRUE(shown.startsWith(QLatin1String("Please check your Python Teaching Data.\n="))) << shown.toStdString();
    EXPECT_EQ(title, QStringLiteral("Message"));
    EXPECT_EQ(icon, QMessageBox::Critical);
    EXPECT_EQ(page().getfname, "pick");
    EXPECT_EQ(w<QLineEdit>("tchFileNameEdit")->text(), QStringLiteral("pick"));
    EXPECT_EQ(window->td.get(), before);
    EXPECT_EQ(window->check_jog_view, QStringLiteral("jog"));
    EXPECT_EQ(page().PreMsg, 3001);
    EXPECT_EQ(w<QTableWidget>("tchFileTblWgt")->rowCount(), 8);
}

TEST_F(TeachingPageSim, ReplaceTeachesTheRobotPositionAndUploadsIt) {
    sim.request({{"op", "set"}, {"joints", QJsonArray{10, 20, 10, 5, 60, 15}}});
    open_program(QStringLiteral("pick"));
    choose_position(QStringLiteral("home"));
    EXPECT_EQ(w<QLineEdit>("Tch_Select_Tool")->text(), QStringLiteral("No Tool"));
    EXPECT_EQ(w<QLabel>("label_27")->text(), QStringLiteral("home"));
    EXPECT_EQ(w<QStackedWidget>("tchPosBox")->currentWidget()->objectName(), QStringLiteral("tchReplacePage"));
    EXPECT_EQ(w<QStackedWidget>("tchTargetPosBox")->currentWidget()->objectName(), QStringLiteral("tchTargetXYPage"));
    EXPECT_EQ(w<QLineEdit>("Tch_Target_X")->text(), QStringLiteral("558.699"));

    // Editing target fields on the keypad marks the name once.
    for (const char* field : {"Tch_Target_X", "Tch_Target_Y"}) {
        when_dialog_opens([&](QDialog&) {
            window->keypad()->line()->setText(QStringLiteral("123.5"));
            window->keypad()->Enter();
        });
        QTest::mousePress(w<QLineEdit>(field), Qt::LeftButton);
        QTest::mouseRelease(w<QLineEdit>(field), Qt::LeftButton);
    }
    EXPECT_EQ(w<QLineEdit>("Tch_Target_Y")->text(), QStringLiteral("123.5"));
    EXPECT_EQ(w<QLineEdit>("tchFilePosName")->text(), QStringLiteral("home*"));
    EXPECT_EQ(w<QLabel>("label_29")->text(), QStringLiteral("home*"));

    const teach::RobotPosition position = robot_position();
    window->td->setCurPositionList(position);
    const QString old_date =
        controller_record(QStringLiteral("pick"), QStringLiteral("home")).value(QStringLiteral("DateTime")).toString();
    answer_next_box(QStringLiteral("&YES"));
    const QString clock_before = pendant_clock_text();
    w<QPushButton>("tchPosReplaceBtn")->click();
    // The upload runs on the controller service.
    ASSERT_TRUE(settled());
    const QString clock_after = pendant_clock_text();

    const QJsonObject stored = controller_record(QStringLiteral("pick"), QStringLiteral("home"));
    EXPECT_DOUBLE_EQ(stored.value(QStringLiteral("PosX")).toDouble(), position.pose.coords[0]);
    EXPECT_DOUBLE_EQ(stored.value(QStringLiteral("PosRx")).toDouble(), position.pose.coords[5]);
    EXPECT_DOUBLE_EQ(stored.value(QStringLiteral("Jnt3")).toDouble(), 10.0);
    EXPECT_EQ(stored.value(QStringLiteral("ToolNo")).toInt(), 0);
    EXPECT_NE(stored.value(QStringLiteral("DateTime")).toString(), old_date);
    // Stamped by the pendant's clock (on the desktop the system clock) while Replace ran.
    const QString stamp = stored.value(QStringLiteral("DateTime")).toString();
    EXPECT_TRUE(clock_before <= stamp && stamp <= clock_after)
        << stamp.toStdString() << " not within " << clock_before.toStdString() << " .. " << clock_after.toStdString();
    EXPECT_EQ(w<QLineEdit>("tchFilePosName")->text(), QStringLiteral("home"));
    EXPECT_EQ(w<QLineEdit>("Tch_Target_X")->text(), coordinate_text(position.pose.coords[0]));

    // A Joint record is taught whole as well: joints and the Cartesian fields.
    sim.request({{"op", "set"}, {"joints", QJsonArray{-30, 15, 20, 0, 45, 90}}});
    const teach::RobotPosition second = robot_position();
    window->td->setCurPositionList(second);
    w<QStackedWidget>("tchPosBox")->setCurrentIndex(0);
    choose_position(QStringLiteral("approach"));
    EXPECT_EQ(w<QStackedWidget>("tchTargetPosBox")->currentWidget()->objectName(), QStringLiteral("tchTargetJntPage"));
    answer_next_box(QStringLiteral("&YES"));
    w<QPushButton>("tchPosReplaceBtn")->click();
    // The upload runs on the controller service.
    ASSERT_TRUE(settled());
    const QJsonObject joint = controller_record(QStringLiteral("pick"), QStringLiteral("approach"));
    EXPECT_DOUBLE_EQ(joint.value(QStringLiteral("Jnt1")).toDouble(), -30.0);
    EXPECT_DOUBLE_EQ(joint.value(QStringLiteral("Jnt6")).toDouble(), 90.0);
    EXPECT_DOUBLE_EQ(joint.value(QStringLiteral("PosY")).toDouble(), second.pose.coords[1]);
    EXPECT_EQ(w<QLineEdit>("Tch_Target_J1")->text(), QStringLiteral("-30.000"));
    save_screen(QStringLiteral("teaching_replace_joint.png"));
}

// Teach records are stamped by the pendant's clock (here a DS1307 set to a time no other
// clock shows) when a position is taught, as history lines are; loading keeps the file's stamps.
TEST_F(TeachingPageSim, EveryStampComesFromThePendantClock) {
    auto bus = std::make_unique<MemoryI2cBus>(std::initializer_list<std::uint8_t>{Ds1307::kAddress});
    DeviceParts parts;
    parts.rtc_bus = std::move(bus);
    PendantSettings pendant_settings = settings;
    pendant_settings.platform = Platform::Pendant;
    install_device(std::make_unique<Device>(pendant_settings, std::move(parts), dir.path()));
    struct DesktopAgain {
        ~DesktopAgain() {
            PendantSettings desktop;
            desktop.platform = Platform::Desktop;
            install_device(std::make_unique<Device>(desktop, DeviceParts{}, QDir::currentPath()));
        }
    } desktop_again;
    device().RTC1307_TimeWrite(2031, 2, 3, 4, 5, 6);
    const QString stamp = QStringLiteral("2031-02-03 04:05:06");
    ASSERT_EQ(pendant_clock_text(), stamp);

    open_program(QStringLiteral("pick"));
    choose_position(QStringLiteral("home"));  // a replaced record keeps the time it was taught
    EXPECT_EQ(QString::fromStdString(window->td->getCurTD_DateTime()), QStringLiteral("2024-05-01 10:00:00"));
    choose_position(QStringLiteral("drop"));
    window->td->setCurPositionList(robot_position());
    answer_next_box(QStringLiteral("&YES"));
    w<QPushButton>("tchPosReplaceBtn")->click();
    // The upload runs on the controller service.
    ASSERT_TRUE(settled());
    EXPECT_EQ(
        controller_record(QStringLiteral("pick"), QStringLiteral("drop")).value(QStringLiteral("DateTime")).toString(),
        stamp);
}

// A tool number the tool selector does not offer is refused by name: the robot gets tool 0
// and a replace stores 0.
TEST_F(TeachingPageSim, ARecordWithAToolThatCannotBeSelectedSetsNoTool) {
    QFile file(home(QStringLiteral("pick")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray text = file.readAll();
    file.close();
    const int first = text.indexOf("\"ToolNo\": ");  // the first record, home
    text.replace(first, text.indexOf(',', first) - first, "\"ToolNo\": 12");
    write_home(QStringLiteral("pick"), text);
    open_program(QStringLiteral("pick"));
    sim.clear_log();
    QString notice;
    answer_next_box(QStringLiteral("&OK"), &notice);
    choose_position(QStringLiteral("home"));
    ASSERT_TRUE(run_until([&] { return !notice.isEmpty(); }));
    EXPECT_EQ(notice, unselectable_tool_text(QStringLiteral("home"), 12));
    EXPECT_EQ(w<QLineEdit>("Tch_Select_Tool")->text(), QStringLiteral("No Tool"));
    QList<QJsonValue> tools;
    for (const auto& entry : sim.log(QStringLiteral("command"))) {
        const QJsonObject request = entry.toObject().value(QStringLiteral("request")).toObject();
        if (request.value(QStringLiteral("cmd")).toInt() == _CHANGE_TOOL)
            tools << request.value(QStringLiteral("params")).toArray().first();
    }
    EXPECT_EQ(tools, (QList<QJsonValue>{QJsonValue(0)}));

    window->td->setCurPositionList(robot_position());
    answer_next_box(QStringLiteral("&YES"));
    w<QPushButton>("tchPosReplaceBtn")->click();
    // The upload runs on the controller service.
    ASSERT_TRUE(settled());
    EXPECT_EQ(
        controller_record(QStringLiteral("pick"), QStringLiteral("home")).value(QStringLiteral("ToolNo")).toInt(-1), 0);
}

// Markup in a record's name or description, or in a controller text, is shown as typed.
TEST_F(TeachingPageSim, MarkupInNamesAndTextsIsShownAsTyped) {
    const QString name = QStringLiteral("<b>x</b><img src=\"/etc/passwd\">");
    QFile file(home(QStringLiteral("pick")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray text = file.readAll();
    file.close();
    text.replace("\"PositionName\": \"home\"", "\"PositionName\": \"<b>x</b><img src=\\\"/etc/passwd\\\">\"");
    write_home(QStringLiteral("pick"), text);
    open_program(QStringLiteral("pick"));
    choose_position(name);
    for (const char* label : {"label_27", "label_29"}) {
        EXPECT_EQ(w<QLabel>(label)->text(), name) << label;
        EXPECT_EQ(w<QLabel>(label)->textFormat(), Qt::PlainText) << label;
    }
    EXPECT_EQ(w<QLineEdit>("tchFilePosName")->text(), name);
    EXPECT_EQ(window->statusLbl->textFormat(), Qt::PlainText);
    EXPECT_EQ(window->controllerStatusLbl->textFormat(), Qt::PlainText);
    EXPECT_EQ(page().MsgBoxFile()->textFormat(), Qt::PlainText);
    QString notice;
    Qt::TextFormat notice_format = Qt::AutoText;
    when_box_opens([&](QMessageBox& box) {
        notice = box.text();
        notice_format = box.textFormat();
        box.done(0);
    });
    window->show_error_notice(name);
    ASSERT_TRUE(run_until([&] { return !notice.isEmpty(); }));
    EXPECT_EQ(notice, name);
    EXPECT_EQ(notice_format, Qt::PlainText);
}

// What Python's json reads, and so the controller's Python tools may write, survives the
// pendant: a record with a lone surrogate escape in its description and a whole number beyond
// 64 bits opens, and Replace sends both back to the controller as they came.
TEST_F(TeachingPageSim, PythonTextsAndNumbersSurviveOpenAndReplace) {
    QFile file(home(QStringLiteral("pick")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray text = file.readAll();
    file.close();
    // The first record is "home".
    const auto replace_first = [&](const QByteArray& from, const QByteArray& to) {
        const qsizetype at = text.indexOf(from);
        ASSERT_GE(at, 0) << from.toStdString();
        text.replace(at, from.size(), to);
    };
    replace_first("\"VarFloat\": 0.0,", "\"VarFloat\": 123456789012345678901234567890,");
    replace_first("\"Description\": \"\"", "\"Description\": \"from a tool \\ud800\"");
    write_home(QStringLiteral("pick"), text);

    open_program(QStringLiteral("pick"));
    choose_position(QStringLiteral("home"));
    const teach::RobotPosition position = robot_position();
    window->td->setCurPositionList(position);
    answer_next_box(QStringLiteral("&YES"));
    w<QPushButton>("tchPosReplaceBtn")->click();
    // The upload runs on the controller service.
    ASSERT_TRUE(settled());

    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray stored = file.readAll();
    EXPECT_TRUE(stored.contains("\"VarFloat\": 123456789012345678901234567890,")) << stored.left(1500).toStdString();
    EXPECT_TRUE(stored.contains("\"Description\": \"from a tool \\ud800\"")) << stored.left(1500).toStdString();
    const std::string taught = "\"PosX\": " + python_float_repr(position.pose.coords[0]) + ",";
    EXPECT_TRUE(stored.contains(taught.c_str())) << "the record was taught: " << taught;
}

// Replace and the edit button with no row chosen say what to choose, in the "ERR!" notice, and
// change nothing.
TEST_F(TeachingPageSim, WithoutAChosenRowTheNoticeSaysWhatToSelect) {
    struct Case {
        const char* what;
        const char* button;
        bool asks_first;  // Replace asks before it looks at the row
        const char* notice;
    };
    const Case cases[] = {
        {"replace", "tchPosReplaceBtn", true, "Select Your Data"},
        {"edit", "tchPosEditBtn", false, "Select Your Position"},
    };
    open_program(QStringLiteral("pick"));
    const QByteArray before = [&] {
        QFile file(home(QStringLiteral("pick")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w<QPushButton>("tchPosSelectBtn")->click();
        w<QTableWidget>("tchFileTblWgt")->setCurrentItem(nullptr);
        w<QPushButton>(c.button)->setEnabled(true);  // as a row chosen earlier leaves it
        const QString name_before = w<QLineEdit>("tchFilePosName")->text();
        if (c.asks_first) answer_next_box(QStringLiteral("&YES"));
        w<QPushButton>(c.button)->click();
        QMessageBox* notice = window->error_notice();
        ASSERT_TRUE(run_until([&] { return notice->isVisible(); }));
        EXPECT_EQ(notice->windowTitle(), QStringLiteral("ERR!"));
        EXPECT_EQ(notice->text(), QString::fromLatin1(c.notice));
        notice->accept();
        EXPECT_EQ(w<QLineEdit>("tchFilePosName")->text(), name_before);
    }
    QFile after(home(QStringLiteral("pick")));
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before);
}

TEST_F(TeachingPageSim, ReplaceAnsweredNoChangesNothing) {
    open_program(QStringLiteral("pick"));
    choose_position(QStringLiteral("home"));
    const QByteArray before = [&] {
        QFile f(home(QStringLiteral("pick")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    answer_next_box(QStringLiteral("&NO"));
    w<QPushButton>("tchPosReplaceBtn")->click();
    // The upload runs on the controller service.
    ASSERT_TRUE(settled());
    QFile f(home(QStringLiteral("pick")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

TEST_F(TeachingPageSim, FailedUploadTellsTheOperator) {
    open_program(QStringLiteral("pick"));
    choose_position(QStringLiteral("drop"));
    const teach::RobotPosition position = robot_position();
    window->td->setCurPositionList(position);
    QFile original(home(QStringLiteral("pick")));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray before = original.readAll();
    // The controller cannot take the upload: its FTP server turns every connection away.
    sim.refuse(QStringLiteral("ftp"), QStringLiteral("connect"));
    QString notice;
    when_box_opens([&](QMessageBox& question) {
        answer_next_box(QStringLiteral("&OK"), &notice);  // the notice that follows
        box_button(question, QStringLiteral("&YES"))->click();
    });
    w<QPushButton>("tchPosReplaceBtn")->click();
    // The upload runs on the controller service.
    ASSERT_TRUE(settled());
    sim.refuse(QStringLiteral("ftp"), QStringLiteral("off"));

    EXPECT_EQ(notice, upload_failed_text(QStringLiteral("pick")));
    QFile after(home(QStringLiteral("pick")));
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before);
    // The pendant's copy keeps what was taught.
    teach::tempTeachData local(window->TeachData()->local_path("pick").toStdString());
    const auto names = local.get_NameList();
    bool found = false;
    for (std::size_t r = 0; r < names.size(); ++r) {
        if (names[r].is_text() && names[r].text() == "drop") {
            found = true;
            EXPECT_DOUBLE_EQ(*local.get_dataFrame().at(r, "PosX").number(), position.pose.coords[0]);
        }
    }
    EXPECT_TRUE(found) << "the pendant's copy has no record drop";
}

}  // namespace
}  // namespace pendant::test
