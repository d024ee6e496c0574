// The add-target dialog through its real form (Add_Target.ui) on the real teaching page form:
// the record traced through the position table's "i" column, the type and path radio rules,
// the row it adds to the target record list, Cancel, and a position table without a current row.
#include "motion/jog_constants.h"
#include "teach/temp_teach_data.h"
#include "tests/motion/forms_run_folder.h"
#include "tests/motion/modal_driver.h"
#include "tests/ui/layout/layout_checks.h"
#include "ui/jog/add_target.h"
#include "ui/widgets/form_loader.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QRadioButton>
#include <QTableWidget>

#include <array>
#include <memory>
#include <vector>

namespace {

using namespace pendant;
using pendant::test::source_forms_dir;
using pendant::test::tap;
using pendant::test::when_modal_opens;
using Cells = std::array<QString, RECORD_COLUMNS>;

// One teach record in the short form the tests write down. An array of -1 marks a single variable,
// shown by its bare name, while 0 or more is an element index, as in "pick [0]". Type 1 is a
// Cartesian record and 2 a joint record. The six positions are in the order X, Y, Z, Rz, Ry, Rx,
// which is also the order of the dialog's labels.
struct Record {
    const char* name;
    int array;
    int type;
    std::array<double, 6> pos;
    int posture;
    std::int64_t multi;
    std::array<double, 6> jnt;
};

// A teach file of `records` in the controller's text form.
QByteArray teach_file(const std::vector<Record>& records) {
    QByteArray text = "{\n    \"version\": \"100\",\n    \"teach_data\": [\n";
    // Records are numbered from 1 in the file, while the tests and the teach data index count them
    // from 0.
    int idx = 1;
    for (const Record& r : records) {
        // The comma goes in front of every record but the first, since JSON allows none after the
        // last.
        if (idx > 1) text += ",\n";
        // Each arg() fills the lowest numbered marker still left, so the calls must stay in marker
        // order, and a record name must not contain a percent sign followed by a digit. Seventeen
        // significant digits bring a double back exactly when it is read.
        text += QStringLiteral(
                    "        {\"idx\": %1, \"PositionName\": \"%2\", \"Array\": %3, \"DataType\": %4, \"Replace\": 0,"
                    " \"DateTime\": \"\", \"PosX\": %5, \"PosY\": %6, \"PosZ\": %7, \"PosRz\": %8, \"PosRy\": %9,"
                    " \"PosRx\": %10, \"PosPosture\": %11, \"PosMulti\": %12, \"Jnt1\": %13, \"Jnt2\": %14,"
                    " \"Jnt3\": %15, \"Jnt4\": %16, \"Jnt5\": %17, \"Jnt6\": %18, \"Pls1\": 0, \"Pls2\": 0,"
                    " \"Pls3\": 0, \"Pls4\": 0, \"Pls5\": 0, \"Pls6\": 0, \"VarInt\": 0, \"VarFloat\": 0.0,"
                    " \"FrameNo\": 0, \"ToolNo\": 0, \"RobotNo\": 1, \"Description\": \"\"}")
                    .arg(idx)
                    .arg(QLatin1String(r.name))
                    .arg(r.array)
                    .arg(r.type)
                    .arg(r.pos[0], 0, 'g', 17)
                    .arg(r.pos[1], 0, 'g', 17)
                    .arg(r.pos[2], 0, 'g', 17)
                    .arg(r.pos[3], 0, 'g', 17)
                    .arg(r.pos[4], 0, 'g', 17)
                    .arg(r.pos[5], 0, 'g', 17)
                    .arg(r.posture)
                    .arg(r.multi)
                    .arg(r.jnt[0], 0, 'g', 17)
                    .arg(r.jnt[1], 0, 'g', 17)
                    .arg(r.jnt[2], 0, 'g', 17)
                    .arg(r.jnt[3], 0, 'g', 17)
                    .arg(r.jnt[4], 0, 'g', 17)
                    .arg(r.jnt[5], 0, 'g', 17)
                    .toUtf8();
        ++idx;
    }
    text += "\n    ],\n    \"frame_offset\": [],\n    \"tool_offset\": []\n}\n";
    return text;
}

// The tests pick records by their index here. Every record has both position and joint values, and
// they differ, so a row built from the wrong set is noticed.
const std::vector<Record> kRecords = {
    // 0: a Cartesian record of an array
    {"pick", 0, 1, {123.456, -0.0004, 1e-05, 90.5, -179.9996, 45.25}, 5, 0x0F0F0F, {10.5, -20.25, 30, 0, 45.125, -90}},
    // 1: a joint record of a single variable
    {"home", -1, 2, {1, 2, 3, 4, 5, 6}, 0, 0, {0.1, 2.0, -45.5, 0, 90, 180}},
    // 2: a record of another type
    {"grid", 3, 5, {7, 8, 9, 10, 11, 12}, 7, 0xF00001, {1, 1, 1, 1, 1, 1}},
};

// Every test starts from a teach file named "pick" in its own run folder, the teach data loaded
// from it, and the real main form with a filled position table and an empty target record list.
// run_dialog() makes a row current, builds the dialog on it and runs a callback inside its modal
// loop; the callback taps buttons, and the test then reads the list through row(). The position
// table shows the records in a different order from the file, so a mix-up of row number and record
// number cannot go unnoticed.
class AddTarget : public ::testing::Test {
protected:
    void SetUp() override {
        QFile file(run_folder.working_folder() + QStringLiteral("/pick"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(teach_file(kRecords));
        // Closing writes out what is still buffered; the teach data reads the same file by name on
        // the next line.
        file.close();
        teach_data = std::make_unique<teach::tempTeachData>("pick");
        main_form = std::make_unique<ui::Form>(ui::Form::load(QStringLiteral("TP_9.ui"), nullptr, source_forms_dir()));
        // The position table as the teaching page shows it, sorted: row r shows record order[r],
        // whose place is in column 19 ("i").
        auto* positions = positions_table();
        // Column 19 must exist before its items are set, hence 20 columns.
        positions->setColumnCount(20);
        positions->setRowCount(3);
        const int order[] = {2, 0, 1};
        for (int r = 0; r < 3; ++r) positions->setItem(r, 19, new QTableWidgetItem(QString::number(order[r])));
        // The loaded form may bring rows of its own; the tests count from zero.
        records()->setRowCount(0);
    }

    QTableWidget* positions_table() { return main_form->get<QTableWidget>(QStringLiteral("tchFileTblWgt")); }
    QTableWidget* records() { return main_form->get<QTableWidget>(QStringLiteral("tchRecordTable")); }
    // The shown row that holds record `record`.
    void choose_record(int record) {
        // The inverse of the order set up in SetUp(): record 0 is shown in row 1, record 1 in row
        // 2 and record 2 in row 0.
        const int row_of[] = {1, 2, 0};
        positions_table()->setCurrentCell(row_of[record], 1);
    }

    // Opens the dialog on record `record` and runs `in_dialog` inside its modal loop.
    void run_dialog(int record, const std::function<void(Add_Target_Dialog&, QWidget&)>& in_dialog) {
        // The row must be current before the dialog is built, since the constructor already looks
        // for it and throws when there is none.
        choose_record(record);
        Add_Target_Dialog dialog(main_form->root(), *teach_data, QStringLiteral("shown name"), nullptr,
                                 source_forms_dir());
        // Registered before exec(), which does not return until the dialog closes; anything done
        // inside the dialog has to be arranged beforehand.
        when_modal_opens([&](QWidget& modal) {
            in_dialog(dialog, modal);
            // The callback is expected to end with a tap that closes the dialog. If it did not,
            // the failure is recorded and the dialog closed anyway, so exec() returns and the run
            // does not hang.
            if (modal.isVisible()) {
                ADD_FAILURE() << "the dialog stayed open";
            }
            modal.close();
        });
        dialog.exec();
    }

    Cells row(int r) {
        Cells cells;
        for (int c = 0; c < RECORD_COLUMNS; ++c) {
            const QTableWidgetItem* item = records()->item(r, c);
            // A missing cell becomes a visible marker, so a row that was only partly filled shows
            // up as a mismatch in the comparison.
            cells[static_cast<std::size_t>(c)] = item != nullptr ? item->text() : QStringLiteral("<none>");
            if (item != nullptr) {
                EXPECT_EQ(item->textAlignment(), int(Qt::AlignCenter)) << "column " << c;
            }
        }
        return cells;
    }

    // Declared first, so the folder is there before the teach data and the form are created and
    // goes away after them.
    pendant::test::FormsRunFolder run_folder;
    std::unique_ptr<teach::tempTeachData> teach_data;
    std::unique_ptr<ui::Form> main_form;
};

QRadioButton* radio(QWidget& dialog, const char* name) {
    auto* button = dialog.findChild<QRadioButton*>(QString::fromLatin1(name));
    // Throws with the button's name, so a renamed widget is reported as such instead of crashing
    // on a null pointer.
    if (button == nullptr) throw std::runtime_error(std::string("no radio button ") + name);
    return button;
}

// Checked states of Pos, Jnt, Linear, PTP and whether Linear can be chosen.
std::array<bool, 5> radios(QWidget& dialog) {
    return {radio(dialog, "AT_Radiobtn_Pos")->isChecked(), radio(dialog, "AT_Radiobtn_Jnt")->isChecked(),
            radio(dialog, "AT_Radiobtn_Linear")->isChecked(), radio(dialog, "AT_Radiobtn_PTP")->isChecked(),
            radio(dialog, "AT_Radiobtn_Linear")->isCheckable()};
}

TEST_F(AddTarget, OpensOnTheRecordTheOperatorSeesWithItsValues) {
    run_dialog(0, [](Add_Target_Dialog&, QWidget& dialog) {
        EXPECT_EQ(dialog.pos(), QPoint(433, 90));
        EXPECT_EQ(dialog.size(), QSize(414, 620));
        EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
        EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("AT_PosName"))->text(), QStringLiteral("shown name"));
        const char* labels[] = {"AT_Target_X",  "AT_Target_Y",  "AT_Target_Z",  "AT_Target_Rz",
                                "AT_Target_Ry", "AT_Target_Rx", "AT_Target_J1", "AT_Target_J2",
                                "AT_Target_J3", "AT_Target_J4", "AT_Target_J5", "AT_Target_J6"};
        // Values are shown with three decimals, rounded: -0.0004 becomes "-0.000" with its sign
        // kept, 1e-05 becomes "0.000", and -179.9996 becomes "-180.000".
        const char* shown[] = {"123.456", "-0.000",  "0.000",  "90.500", "-180.000", "45.250",
                               "10.500",  "-20.250", "30.000", "0.000",  "45.125",   "-90.000"};
        for (std::size_t i = 0; i < 12; ++i) {
            EXPECT_EQ(dialog.findChild<QLabel*>(QString::fromLatin1(labels[i]))->text(), QLatin1String(shown[i]))
                << labels[i];
        }
        EXPECT_EQ(radios(dialog), (std::array<bool, 5>{true, false, false, true, true}));
        tap(dialog, QStringLiteral("AT_Btn_Cancel"));
    });
    // Record 0 is shown in row 1, so index 0 proves that the record was found through column 19
    // and not by its row.
    EXPECT_EQ(teach_data->getCurIndex(), 0u);
    EXPECT_EQ(records()->rowCount(), 0);  // Cancel adds nothing
}

// The states before and after a series of taps, both in the order that radios() returns: Pos, Jnt,
// Linear, PTP, and whether Linear can be chosen.
struct RadioCase {
    const char* what;
    int record;
    std::array<bool, 5> at_open;
    std::vector<const char*> taps;
    std::array<bool, 5> after;
};

// Choosing Joint forces PTP and makes Linear unavailable; returning to Position restores the path
// that was chosen before. For record 0, tapping Linear, then Joint, gives Joint with PTP, and
// tapping Position after that brings Linear back. A joint record opened as Joint has no earlier
// Linear choice, so Position gives PTP.
TEST_F(AddTarget, TheTypeAndPathChoicesFollowTheirRules) {
    //                    Pos    Jnt    Linear PTP    Linear choosable
    const std::vector<RadioCase> cases = {
        {"a joint record opens as Joint and PTP; Position brings PTP back",
         1,
         {false, true, false, true, false},
         {"AT_Radiobtn_Pos"},
         {true, false, false, true, true}},
        {"linear cannot be chosen while Joint is",
         1,
         {false, true, false, true, false},
         {"AT_Radiobtn_Linear"},
         {false, true, false, true, false}},
        {"linear, Joint, Position brings linear back",
         0,
         {true, false, false, true, true},
         {"AT_Radiobtn_Linear", "AT_Radiobtn_Jnt"},
         {false, true, false, true, false}},
        {"linear, Joint, Position brings linear back",
         0,
         {true, false, false, true, true},
         {"AT_Radiobtn_Linear", "AT_Radiobtn_Jnt", "AT_Radiobtn_Pos"},
         {true, false, true, false, true}},
        {"the two choices of a pair exclude each other",
         0,
         {true, false, false, true, true},
         {"AT_Radiobtn_Linear", "AT_Radiobtn_PTP", "AT_Radiobtn_Linear"},
         {true, false, true, false, true}},
        {"tapping the chosen one keeps it",
         0,
         {true, false, false, true, true},
         {"AT_Radiobtn_PTP"},
         {true, false, false, true, true}},
        {"another type keeps the form's choices",
         2,
         {true, false, false, true, true},
         {"AT_Radiobtn_Jnt", "AT_Radiobtn_Jnt"},
         {false, true, false, true, false}},
    };
    for (const RadioCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case builds a new dialog, so choices do not carry over from the case before.
        run_dialog(c.record, [&](Add_Target_Dialog&, QWidget& dialog) {
            EXPECT_EQ(radios(dialog), c.at_open);
            for (const char* name : c.taps) tap(dialog, QString::fromLatin1(name));
            EXPECT_EQ(radios(dialog), c.after);
            tap(dialog, QStringLiteral("AT_Btn_Cancel"));
        });
    }
}

// The expected cells run: name, type, path, the six values, posture, and the multi-turn value as
// six hexadecimal digits.
struct AddCase {
    const char* what;
    int record;
    std::vector<const char*> taps;
    Cells expected;
};

// The chosen type decides which six values go into the row, whatever the record's own type. Record
// 0 added as Joint gives 10.500, -20.250 and so on in place of 123.456, while its posture 5 and
// 0x0F0F0F stay the same. The joint record has to be switched to Position before Linear can be
// tapped. The third record, of type 5, is added as Position.
TEST_F(AddTarget, OkAddsTheRecordAsTheChosenTypeAndPath) {
    const std::vector<AddCase> cases = {
        {"an array element as Position, PTP",
         0,
         {},
         {"pick [0]", "Position", "PTP", "123.456", "-0.000", "0.000", "90.500", "-180.000", "45.250", "5",
          "0x0F0F0F"}},
        {"a Position record as Joint takes its joint values",
         0,
         {"AT_Radiobtn_Jnt"},
         {"pick [0]", "Joint", "PTP", "10.500", "-20.250", "30.000", "0.000", "45.125", "-90.000", "5", "0x0F0F0F"}},
        {"a single variable, linear",
         1,
         {"AT_Radiobtn_Pos", "AT_Radiobtn_Linear"},
         {"home", "Position", "Linear", "1.000", "2.000", "3.000", "4.000", "5.000", "6.000", "0", "0x000000"}},
        {"a joint record",
         1,
         {},
         {"home", "Joint", "PTP", "0.100", "2.000", "-45.500", "0.000", "90.000", "180.000", "0", "0x000000"}},
        {"another type",
         2,
         {},
         {"grid [3]", "Position", "PTP", "7.000", "8.000", "9.000", "10.000", "11.000", "12.000", "7", "0xF00001"}},
    };
    // Rows pile up over the cases, so r is both the number of rows so far and the index of the
    // next one.
    int r = 0;
    for (const AddCase& c : cases) {
        SCOPED_TRACE(c.what);
        run_dialog(c.record, [&](Add_Target_Dialog&, QWidget& dialog) {
            for (const char* name : c.taps) tap(dialog, QString::fromLatin1(name));
            tap(dialog, QStringLiteral("AT_Btn_OK"));
        });
        // Stops the test here if no row was added, before the row is read and compared.
        ASSERT_EQ(records()->rowCount(), r + 1);
        EXPECT_EQ(row(r), c.expected);
        EXPECT_EQ(records()->rowHeight(r), 50);
        ++r;
    }
}

// A record value that is not a number is shown as it is, and OK refuses the record by name
// and column before any row exists.
TEST_F(AddTarget, OkWithAValueThatIsNotANumberAddsNoRow) {
    QFile file(run_folder.working_folder() + QStringLiteral("/pick"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray text = file.readAll();
    file.close();
    // The first match belongs to record 0, the one opened below. The text up to the next comma is
    // replaced, so "Jnt2": -20.25 becomes "Jnt2": "x" and the rest of the file stays valid JSON.
    const int first = text.indexOf("\"Jnt2\": ");
    text.replace(first, text.indexOf(',', first) - first, "\"Jnt2\": \"x\"");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    file.close();
    // The data made in SetUp() came from the file before the edit, so it has to be loaded again.
    teach_data = std::make_unique<teach::tempTeachData>("pick");
    QString refusal;
    run_dialog(0, [&](Add_Target_Dialog&, QWidget& dialog) {
        EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("AT_Target_J2"))->text(), QStringLiteral("x"));
        // The refusal is a second modal box that opens within the OK tap, so its handler must be
        // set before that tap. It keeps the text and closes the box, which lets the tap return.
        when_modal_opens([&](QWidget& box) {
            if (auto* message = qobject_cast<QMessageBox*>(&box)) refusal = message->text();
            box.close();
        });
        // run_dialog() reports a dialog still open after this, so a refused OK must close the
        // dialog as well.
        tap(dialog, QStringLiteral("AT_Btn_OK"));
    });
    EXPECT_EQ(refusal,
              QStringLiteral("Record \"pick [0]\" cannot be a motion target: Jnt2 holds text \"x\", not a number."));
    EXPECT_EQ(records()->rowCount(), 0);
}

// With the looks the dialog gives itself: its choices read whole ("Position", "Linear") and
// are tall enough for a gloved finger, and the dialog lies inside the screen.
TEST_F(AddTarget, TheDialogFitsAGlovedHand) {
    // Record 0 opens as Position and record 1 as Joint, so the layout is checked in both starting
    // states.
    for (const int record : {0, 1}) {
        run_dialog(record, [](Add_Target_Dialog&, QWidget& dialog) {
            pendant::test::LayoutChecks checks(QStringLiteral("add-target dialog"));
            checks.check_on_screen(dialog, QStringLiteral("the dialog"));
            checks.check_tree(dialog);
            EXPECT_TRUE(checks.findings().isEmpty()) << checks.report().toStdString();
            tap(dialog, QStringLiteral("AT_Btn_Cancel"));
        });
    }
}

TEST_F(AddTarget, WithoutACurrentPositionRowTheDialogDoesNotOpen) {
    // A cell of -1, -1 leaves the table without a current row, though its three rows are still
    // there.
    positions_table()->setCurrentCell(-1, -1);
    // The constructor itself throws, so no modal loop is started and no handler is needed.
    EXPECT_THROW(Add_Target_Dialog(main_form->root(), *teach_data, QStringLiteral("x"), nullptr, source_forms_dir()),
                 NoCurrentPositionRow);
    EXPECT_EQ(records()->rowCount(), 0);
}

}  // namespace
