// The target record list on the real teaching page form: rows added from the target fields
// with their eleven cells, moved up and down, removed with the names kept in place, cleared;
// and the path check's copy of the table following every change.
#include "motion/jog_constants.h"
#include "tests/motion/jog_form.h"

#include <QMessageBox>
#include <QRadioButton>
#include <QTableWidget>

#include <array>
#include <optional>
#include <vector>

namespace {

using namespace pendant;
using pendant::test::JogForm;
using Cells = std::array<QString, RECORD_COLUMNS>;

// Drives the record table of the teaching page through its fields and buttons and compares whole
// rows as arrays of cell texts. add() fills the target fields and calls the engine, which appends
// a row; row() and rows() read the table back, and abc() builds the rows expected from the
// standard A, B, C list. After adding, removing and clearing, the tests also compare the row count
// of the engine's path check. The table and the engine state live as long as the fixture, so tests
// that run several cases either clear the list first or count on the rows already there.
enum class PathChoice { Linear, PTP, Neither };

// The values are kept as typed text, so a case can hold spaces, exponents or a bad number. Cases
// that leave out posture and multi-turn get the defaults here.
struct TargetFields {
    QString name_label;
    std::array<QString, 6> values;
    QString posture = QStringLiteral("5");
    QString multiturn = QStringLiteral("0x00F010");
};

class RecordList : public JogForm {
protected:
    QTableWidget* table() { return get<QTableWidget>(QStringLiteral("tchRecordTable")); }

    void choose_path(PathChoice path) {
        auto* linear = get<QRadioButton>(QStringLiteral("tchLnrBtn_2"));
        auto* ptp = get<QRadioButton>(QStringLiteral("tchPTPBtn_2"));
        // Qt does not let the checked button of an exclusive group be unchecked by
        // setChecked(false), so exclusivity has to be off before both can be cleared. It is set on
        // every call, which brings it back after a Neither case.
        linear->setAutoExclusive(path != PathChoice::Neither);
        ptp->setAutoExclusive(path != PathChoice::Neither);
        linear->setChecked(path == PathChoice::Linear);
        ptp->setChecked(path == PathChoice::PTP);
    }

    // Fills the target fields of the present mode and adds them as the teaching page does.
    void add(const TargetFields& fields) {
        // The angles stand in the order Rz, Ry, Rx, the order in which the table's cells follow X,
        // Y and Z; values[3] is therefore Rz.
        static const char* const cartesian[] = {"Tch_Target_X",  "Tch_Target_Y",  "Tch_Target_Z",
                                                "Tch_Target_Rz", "Tch_Target_Ry", "Tch_Target_Rx"};
        // The mode decides which six fields are filled, so a test must set it before calling
        // add().
        const bool joint = jog_engine->state().mode == MODE_JNTMOVE;
        for (std::size_t i = 0; i < 6; ++i) {
            const QString name =
                joint ? QStringLiteral("Tch_Target_J%1").arg(i + 1) : QString::fromLatin1(cartesian[i]);
            get<QLineEdit>(name)->setText(fields.values[i]);
        }
        get<QLineEdit>(QStringLiteral("tchFilePosName"))->setText(fields.name_label);
        get<QLineEdit>(QStringLiteral("Tch_Target_Posture_1"))->setText(fields.posture);
        get<QLineEdit>(QStringLiteral("Tch_Target_Mt_1"))->setText(fields.multiturn);
        // The engine takes the row from the fields, so this call has to come after all of them are
        // set.
        jog_engine->Teach_add_target_tchReplacePage();
    }

    // Rows A, B, C: X (or J1) 1, 2, 3, posture 1, 2, 3.
    void add_abc() {
        // abc() expects Linear in the path cell and Position in the type cell, so the path is
        // chosen here and the caller must not be in joint mode.
        choose_path(PathChoice::Linear);
        int n = 1;
        for (const char* name : {"A", "B", "C"}) {
            const QString v = QString::number(n);
            add({QString::fromLatin1(name), {v, v, v, v, v, v}, v, QStringLiteral("0x000000")});
            ++n;
        }
    }

    Cells row(int r) {
        Cells cells;
        for (int c = 0; c < RECORD_COLUMNS; ++c) {
            const QTableWidgetItem* item = table()->item(r, c);
            cells[static_cast<std::size_t>(c)] = item != nullptr ? item->text() : QStringLiteral("<none>");
        }
        return cells;
    }
    std::vector<Cells> rows() {
        std::vector<Cells> all;
        for (int r = 0; r < table()->rowCount(); ++r) all.push_back(row(r));
        return all;
    }
    // Row `data_of` of the A, B, C list under the name `name`.
    static Cells abc(const char* name, int data_of) {
        // Coordinates are shown with three decimals but the posture as typed: abc("B", 3) gives
        // the name B, six cells of 3.000 and posture 3. Name and data are separate arguments
        // because a removal parts them.
        const QString v = QString::number(data_of) + QStringLiteral(".000");
        return {QString::fromLatin1(name), QStringLiteral("Position"), QStringLiteral("Linear"), v, v, v, v, v, v,
                QString::number(data_of),  QStringLiteral("0x000000")};
    }
};

struct AddCase {
    const char* what;
    int mode;
    PathChoice path;
    TargetFields fields;
    Cells expected;
};

TEST_F(RecordList, AddingWritesTheElevenCellsOfTheTargetFields) {
    // The cases build on one another in one table, so their order matters. A name ending in * or
    // an empty one becomes Target plus the new row's number: the fourth row is Target4 although
    // the third kept its own name. Numbers are rounded to three decimals, -179.9996 to -180.000
    // and 90.0006 to 90.001, whereas posture and multi-turn are copied as text, even "07" and
    // "0x0f0F1x".
    const std::vector<AddCase> cases = {
        {"cartesian, edited name, linear",
         MODE_CPMOVE,
         PathChoice::Linear,
         {QStringLiteral("Position Data Name*"),
          {QStringLiteral("12.5"), QStringLiteral(" -3 "), QStringLiteral("1e3"), QStringLiteral("0"),
           QStringLiteral("-179.9996"), QStringLiteral("0.0004")}},
         {QStringLiteral("Target1"), QStringLiteral("Position"), QStringLiteral("Linear"), QStringLiteral("12.500"),
          QStringLiteral("-3.000"), QStringLiteral("1000.000"), QStringLiteral("0.000"), QStringLiteral("-180.000"),
          QStringLiteral("0.000"), QStringLiteral("5"), QStringLiteral("0x00F010")}},
        {"cartesian, second edited name counts rows",
         MODE_CPMOVE,
         PathChoice::PTP,
         {QStringLiteral("pick [0]*"),
          {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"),
           QStringLiteral("6")}},
         {QStringLiteral("Target2"), QStringLiteral("Position"), QStringLiteral("PTP"), QStringLiteral("1.000"),
          QStringLiteral("2.000"), QStringLiteral("3.000"), QStringLiteral("4.000"), QStringLiteral("5.000"),
          QStringLiteral("6.000"), QStringLiteral("5"), QStringLiteral("0x00F010")}},
        {"joint, taught name, texts of posture and multi-turn unchanged",
         MODE_JNTMOVE,
         PathChoice::PTP,
         {QStringLiteral("pick [2]"),
          {QStringLiteral("0.1"), QStringLiteral("2"), QStringLiteral("-45.5"), QStringLiteral("90.0006"),
           QStringLiteral("-0.25"), QStringLiteral("360")},
          QStringLiteral("07"),
          QStringLiteral("0x0f0F1x")},
         {QStringLiteral("pick [2]"), QStringLiteral("Joint"), QStringLiteral("PTP"), QStringLiteral("0.100"),
          QStringLiteral("2.000"), QStringLiteral("-45.500"), QStringLiteral("90.001"), QStringLiteral("-0.250"),
          QStringLiteral("360.000"), QStringLiteral("07"), QStringLiteral("0x0f0F1x")}},
        {"no name and no path choice",
         MODE_CPMOVE,
         PathChoice::Neither,
         {QString(),
          {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
           QStringLiteral("0")}},
         {QStringLiteral("Target4"), QStringLiteral("Position"), QString(), QStringLiteral("0.000"),
          QStringLiteral("0.000"), QStringLiteral("0.000"), QStringLiteral("0.000"), QStringLiteral("0.000"),
          QStringLiteral("0.000"), QStringLiteral("5"), QStringLiteral("0x00F010")}},
    };
    int r = 0;
    for (const AddCase& c : cases) {
        SCOPED_TRACE(c.what);
        jog_engine->state().mode = c.mode;
        choose_path(c.path);
        add(c.fields);
        ASSERT_EQ(table()->rowCount(), r + 1);
        Cells cells = row(r);
        // Without a path choice the cell may have no item or an empty one; both count as empty
        // here.
        if (cells[RECORD_PATH_IDX] == QStringLiteral("<none>")) cells[RECORD_PATH_IDX] = QString();
        EXPECT_EQ(cells, c.expected);
        EXPECT_EQ(table()->rowHeight(r), 50);
        for (int col = 0; col < RECORD_COLUMNS; ++col) {
            if (const QTableWidgetItem* item = table()->item(r, col)) {
                EXPECT_EQ(item->textAlignment(), int(Qt::AlignCenter)) << "column " << col;
            }
        }
        ++r;
    }
    // r has grown with each case, so this compares the path check's copy with the full table, not
    // just with the last row.
    EXPECT_EQ(jog_engine->path_check().row_count(), r);
}

TEST_F(RecordList, AFieldThatIsNoNumberAddsNothingAndSaysSo) {
    jog_engine->state().mode = MODE_CPMOVE;
    QString shown;
    // The handler must be in place before add(), since the box is expected during that call and
    // its text is checked right after it.
    pendant::test::when_modal_opens([&](QWidget& modal) {
        if (auto* message = qobject_cast<QMessageBox*>(&modal)) shown = message->text();
        modal.close();
    });
    // Only the third value is bad, through its decimal comma; the two good ones before it must not
    // leave a partial row behind.
    add({QStringLiteral("A"),
         {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("12,5"), QStringLiteral("4"), QStringLiteral("5"),
          QStringLiteral("6")}});
    EXPECT_EQ(table()->rowCount(), 0);
    EXPECT_EQ(shown, QStringLiteral("Target Position Error"));
}

struct MoveCase {
    const char* what;
    const char* button;
    int current_row;               // -1: no current cell
    // Read from the top row down: {2, 1, 3} means B, A, C.
    std::vector<int> order_after;  // data (and names) of A=1, B=2, C=3
    int current_after;
};

TEST_F(RecordList, UpAndDownExchangeWholeRowsAndTheCurrentCellFollows) {
    const std::vector<MoveCase> cases = {
        {"up from the middle", "tchUpTarget", 1, {2, 1, 3}, 0},
        {"up from the last", "tchUpTarget", 2, {1, 3, 2}, 1},
        {"up on the first", "tchUpTarget", 0, {1, 2, 3}, 0},
        {"down from the middle", "tchDownTarget", 1, {1, 3, 2}, 2},
        {"down from the first", "tchDownTarget", 0, {2, 1, 3}, 1},
        {"down on the last", "tchDownTarget", 2, {1, 2, 3}, 2},
        {"up without a current cell", "tchUpTarget", -1, {1, 2, 3}, -1},
        {"down without a current cell", "tchDownTarget", -1, {1, 2, 3}, -1},
        {"remove without a current cell", "tchRemoveTarget", -1, {1, 2, 3}, -1},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts again from A, B, C, so one exchange cannot affect the next.
        jog_engine->Teach_target_list_clear();
        add_abc();
        // Row and column -1 leave the table without a current cell. Otherwise column 4 is used, so
        // that a move which resets the column to 0 is noticed.
        table()->setCurrentCell(c.current_row, c.current_row < 0 ? -1 : 4);
        button(c.button)->click();
        std::vector<Cells> expected;
        static const char* const names[] = {"", "A", "B", "C"};
        // The same d picks name and data, so a name must travel with its row: moving up from row 1
        // gives B with 2.000 above A with 1.000.
        for (int d : c.order_after) expected.push_back(abc(names[d], d));
        EXPECT_EQ(rows(), expected);
        EXPECT_EQ(table()->currentRow(), c.current_after);
        if (c.current_after >= 0) {
            EXPECT_EQ(table()->currentColumn(), 4);
        }
    }
}

struct RemoveCase {
    const char* what;
    int current_row;
    std::vector<Cells> after;
};

TEST_F(RecordList, RemoveKeepsTheNamesInPlaceAndStartsThePathOver) {
    // Names belong to the places, data to the rows: when the middle row goes, the data of C moves
    // up under the name B, and the name C disappears from the end.
    const std::vector<RemoveCase> cases = {
        {"the middle row", 1, {abc("A", 1), abc("B", 3)}},
        {"the first row", 0, {abc("A", 2), abc("B", 3)}},
        {"the last row", 2, {abc("A", 1), abc("B", 2)}},
    };
    for (const RemoveCase& c : cases) {
        SCOPED_TRACE(c.what);
        jog_engine->Teach_target_list_clear();
        add_abc();
        // Both indexes start away from 0, so the checks below can tell a reset from a value that
        // was never touched.
        jog_engine->state().path.path_index = 2;
        jog_engine->state().path.last_path_index = 1;
        // Selection by single cells is set on purpose, so that the change to whole rows has to
        // come from the removal.
        table()->setSelectionBehavior(QAbstractItemView::SelectItems);
        table()->setCurrentCell(c.current_row, 5);
        button("tchRemoveTarget")->click();
        EXPECT_EQ(rows(), c.after);
        EXPECT_EQ(jog_engine->state().path.path_index, 0);
        EXPECT_EQ(jog_engine->state().path.last_path_index, 0);
        EXPECT_EQ(table()->selectionBehavior(), QAbstractItemView::SelectRows);
        // The first row becomes current whichever row was removed, in step with the path starting
        // over.
        EXPECT_EQ(table()->currentRow(), 0);
        EXPECT_TRUE(table()->selectionModel()->isRowSelected(0, QModelIndex()));
        EXPECT_EQ(jog_engine->path_check().row_count(), 2);
    }

    // The one row left goes.
    jog_engine->Teach_target_list_clear();
    add({QStringLiteral("only"),
         {QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"),
          QStringLiteral("1")}});
    table()->setCurrentCell(0, 0);
    // Removing the last remaining row leaves no row to make current, and the table and the path
    // check must both end at 0.
    button("tchRemoveTarget")->click();
    EXPECT_EQ(table()->rowCount(), 0);
    EXPECT_EQ(jog_engine->path_check().row_count(), 0);
}

TEST_F(RecordList, ClearEmptiesTheListAndStartsThePathOver) {
    add_abc();
    table()->setCurrentCell(2, 3);
    jog_engine->state().path.path_index = 2;
    jog_engine->state().path.last_path_index = 2;
    button("tchRecordClrBtn")->click();
    EXPECT_EQ(table()->rowCount(), 0);
    EXPECT_EQ(jog_engine->state().path.path_index, 0);
    EXPECT_EQ(jog_engine->state().path.last_path_index, 0);
    EXPECT_EQ(jog_engine->path_check().row_count(), 0);
    button("tchRecordClrBtn")->click();  // an empty list stays empty
    EXPECT_EQ(table()->rowCount(), 0);

    // Rows added after a clear count from 1 again.
    choose_path(PathChoice::PTP);
    // The name is made from the row number, not from a running counter; after the three earlier
    // rows a counter would give Target4.
    add({QStringLiteral("Position Data Name*"),
         {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"),
          QStringLiteral("6")}});
    EXPECT_EQ(row(0)[RECORD_NAME_IDX], QStringLiteral("Target1"));
}

}  // namespace
