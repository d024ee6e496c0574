// The teaching page with the program's jog engine: Add Target on the position table opens the
// add-target dialog on the row the operator picked, and its OK puts that record into the
// target list.
#include "app/window_jog.h"
#include "tests/ui/teaching_test_support.h"

#include <gtest/gtest.h>

#include <QLabel>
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

}  // namespace
}  // namespace pendant::test
