// The teaching page with the program's jog engine: Add Target on the position table opens the
// add-target dialog on the row the operator picked, and its OK puts that record into the
// target list.
#include "app/window_jog.h"
#include "link/rblib3_ids.h"
#include "tests/ui/teaching/teaching_test_support.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>

namespace pendant::test {
namespace {

class TeachingWithJogSim : public TeachingWindowTest {
protected:
    std::function<std::unique_ptr<JogPanelLink>(MainWindow&)> make_jog() override { return make_window_jog; }
};

TEST_F(TeachingWithJogSim, AddTargetOnThePositionTableAddsThePickedRecord) {
    open_program(QStringLiteral("pick"));
    auto* box = w<QStackedWidget>("tchPosBox");
    ASSERT_EQ(box->currentWidget(), w<QWidget>("tchFilePage"));
    auto* positions = w<QTableWidget>("tchFileTblWgt");
    const auto found = positions->findItems(QStringLiteral("grid [0]"), Qt::MatchExactly);
    ASSERT_FALSE(found.isEmpty());
    positions->setCurrentCell(found.front()->row(), TeachingPage::tchFileTblWgt_NameIndex);
    emit positions->cellClicked(found.front()->row(), TeachingPage::tchFileTblWgt_NameIndex);
    auto* targets = w<QTableWidget>("tchRecordTable");
    targets->setRowCount(0);

    QString shown_name;
    when_dialog_opens([&shown_name](QDialog& dialog) {
        if (auto* name = dialog.findChild<QLabel*>(QStringLiteral("AT_PosName"))) shown_name = name->text();
        dialog.findChild<QPushButton*>(QStringLiteral("AT_Btn_OK"))->click();
    });
    emit w<QPushButton>("tchAddTarget")->pressed();

    EXPECT_EQ(shown_name, QStringLiteral("grid [0]"));
    ASSERT_EQ(targets->rowCount(), 1);
    EXPECT_EQ(targets->item(0, 0)->text(), QStringLiteral("grid [0]"));
    EXPECT_EQ(targets->item(0, 1)->text(), QStringLiteral("Position"));
    EXPECT_EQ(targets->item(0, 3)->text(), QStringLiteral("647.985"));
    EXPECT_EQ(targets->item(0, 10)->text(), QStringLiteral("0x000000"));
}

// A record whose coordinate is text: the position table marks it, its target field stays
// empty instead of reading 0, and holding Move To names the record and the column and sends
// no motion.
TEST_F(TeachingWithJogSim, ATargetThatIsNotANumberIsMarkedAndNeverSent) {
    QFile file(home(QStringLiteral("pick")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray text = file.readAll();
    file.close();
    const int first = text.indexOf("\"PosX\": ");  // the first record, home
    text.replace(first, text.indexOf(',', first) - first, "\"PosX\": \"x\"");
    write_home(QStringLiteral("pick"), text);
    open_program(QStringLiteral("pick"));
    auto* positions = w<QTableWidget>("tchFileTblWgt");
    const auto found = positions->findItems(QStringLiteral("home"), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.front()->toolTip(),
              QStringLiteral("Record \"home\" cannot be a motion target: PosX holds text \"x\", not a number."));
    choose_position(QStringLiteral("home"));
    EXPECT_EQ(w<QLineEdit>("Tch_Target_X")->text(), QString());
    EXPECT_EQ(w<QLineEdit>("Tch_Target_X")->placeholderText(), QStringLiteral("not a number"));
    EXPECT_EQ(w<QLineEdit>("Tch_Target_Y")->text(), QStringLiteral("0.000"));

    sim.clear_log();
    QString refusal;
    answer_next_box(QStringLiteral("&OK"), &refusal);
    emit w<QPushButton>("tchMoveToBtn")->pressed();
    ASSERT_TRUE(run_until([&] { return !refusal.isEmpty(); }));
    emit w<QPushButton>("tchMoveToBtn")->released();
    EXPECT_EQ(refusal, QStringLiteral("Target Position Error: PosX of home is not a number"));
    for (const auto& entry : sim.log(QStringLiteral("command"))) {
        const int cmd =
            entry.toObject().value(QStringLiteral("request")).toObject().value(QStringLiteral("cmd")).toInt();
        EXPECT_TRUE(cmd != _CPMOVE && cmd != _PTPMOVE_MT && cmd != _JNTMOVE) << cmd;
    }
}

// A coordinate typed as "nan" or an infinity is refused where it is typed: Add Target on the
// target fields says so and adds no row, in either coordinate system.
TEST_F(TeachingWithJogSim, ANanOrInfinityTypedIntoATargetFieldAddsNoTarget) {
    open_program(QStringLiteral("pick"));
    struct Case {
        const char* record;  // a Position record shows the Cartesian fields, a Joint one the joints
        const char* field;
        const char* typed;
    };
    const Case cases[] = {{"home", "Tch_Target_X", "nan"},
                          {"home", "Tch_Target_Rz", "inf"},
                          {"home", "Tch_Target_Y", "-inf"},
                          {"approach", "Tch_Target_J1", "NaN"},
                          {"approach", "Tch_Target_J6", "infinity"}};
    auto* targets = w<QTableWidget>("tchRecordTable");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.typed);
        w<QStackedWidget>("tchPosBox")->setCurrentIndex(0);
        choose_position(QString::fromLatin1(c.record));
        ASSERT_EQ(w<QStackedWidget>("tchPosBox")->currentWidget(), w<QWidget>("tchReplacePage"));
        targets->setRowCount(0);
        auto* field = w<QLineEdit>(c.field);
        field->setText(QString::fromLatin1(c.typed));
        emit field->textEdited(field->text());
        QString refusal;
        answer_next_box(QStringLiteral("&OK"), &refusal);
        emit w<QPushButton>("tchAddTarget")->pressed();
        ASSERT_TRUE(run_until([&] { return !refusal.isEmpty(); }));
        EXPECT_EQ(refusal, QStringLiteral("Target Position Error"));
        EXPECT_EQ(targets->rowCount(), 0);
    }
    // A number still adds its row.
    w<QStackedWidget>("tchPosBox")->setCurrentIndex(0);
    choose_position(QStringLiteral("home"));
    w<QLineEdit>("Tch_Target_X")->setText(QStringLiteral("12.5"));
    emit w<QPushButton>("tchAddTarget")->pressed();
    ASSERT_EQ(targets->rowCount(), 1);
    EXPECT_EQ(targets->item(0, 3)->text(), QStringLiteral("12.500"));
}

}  // namespace
}  // namespace pendant::test
