// The numeric keypad: the plus/minus rule, the keys, and Enter, Cancel and Escape.
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>

#include "tests/ui/ui_test_support.h"
#include "ui/widgets/keypad.h"

namespace pendant::ui {
namespace {

using test::StageTest;

// Tests the keypad in two ways: its sign-change rule as a plain function, and the pad as an
// operator uses it. The fixture gives each dialog test a new pad and a field holding "12". The
// tests hand the pad a target, press keys by button name or call the pad directly, then compare
// the pad's line with the target. Where a test needs the real modal dialog, it queues the input on
// a zero timer before open(), because open() does not return until the dialog closes.
TEST(KeypadPlusMinus, NegatesNumbersAndLeavesOtherTextAlone) {
    const std::pair<const char*, const char*> cases[] = {
        {"0.0", "-0.0"},
        {"-0.0", "0.0"},
        {"12", "-12"},
        {"-12", "12"},
        {"1.50", "-1.5"},
        {"-1.50", "1.5"},
        {"007", "-7"},
        {"-0", "0"},
        {"0", "0"},
        {"12.", "-12.0"},
        {".5", "-0.5"},
        {"1e5", "1e5"},
        {"", ""},
        {".", "."},
        {"-", "-"},
        {"1.2.3", "1.2.3"},
        {"abc", "abc"},
        {"+5", "-5"},
        {"123456789012345678901234567890", "-123456789012345678901234567890"},
        {"0.1", "-0.1"},
        {"1.5e3", "-1500.0"},
    };
    for (const auto& [line, expected] : cases) {
        EXPECT_EQ(keypad_plus_minus(QString::fromLatin1(line)), QString::fromLatin1(expected))
            << "line \"" << line << '"';
    }
}

class KeypadDialog : public StageTest {
protected:
    void SetUp() override {
        StageTest::SetUp();
        pad_ = std::make_unique<KeyPad>();
        field_.setText(QStringLiteral("12"));
    }
    void press(const char* name) { pad_->form().get<QPushButton>(QString::fromLatin1(name))->click(); }

    std::unique_ptr<KeyPad> pad_;
    QLineEdit field_;
};

TEST_F(KeypadDialog, KeysEditACopyOfTheFieldAndEnterWritesIt) {
    QSignalSpy edited(&field_, &QLineEdit::textEdited);
    pad_->prepare(InputTarget::line_edit(&field_));
    EXPECT_EQ(pad_->line()->text(), QStringLiteral("12"));
    press("num_pushButton_5");
    EXPECT_EQ(pad_->line()->text(), QStringLiteral("125"));
    EXPECT_EQ(field_.text(), QStringLiteral("12"));  // only Enter writes the field
    press("dot_pushButton");
    press("num_pushButton_0");
    // The dot and the 0 made "125.0" and this key takes the 0 off, so the sign change starts from
    // "125.". It comes back as "-125.0" for the same reason that "12." gives "-12.0" in the table
    // above.
    press("del_pushButton");
    press("pm_pushButton");
    EXPECT_EQ(pad_->line()->text(), QStringLiteral("-125.0"));
    press("enter_pushButton");
    EXPECT_EQ(field_.text(), QStringLiteral("-125.0"));
    EXPECT_EQ(edited.count(), 1);  // the entry counts as the operator's edit of the field
}

TEST_F(KeypadDialog, ClearThenTypeAndBackspaceOnEmpty) {
    pad_->prepare(InputTarget::line_edit(&field_));
    press("clear_pushButton");
    press("del_pushButton");  // nothing to remove
    EXPECT_EQ(pad_->line()->text(), QString());
    press("num_pushButton_7");
    press("enter_pushButton");
    EXPECT_EQ(field_.text(), QStringLiteral("7"));
}

TEST_F(KeypadDialog, CancelAndEscapeLeaveTheFieldUnchanged) {
    pad_->prepare(InputTarget::line_edit(&field_));
    press("num_pushButton_9");
    press("cancel_pushButton");
    EXPECT_EQ(field_.text(), QStringLiteral("12"));
    // This runs inside the event loop of open() below. Queued after that call, it would not be
    // reached while the dialog is waiting for input.
    QTimer::singleShot(0, [this] {
        pad_->NumClicked(QStringLiteral("3"));
        pad_->dialog()->reject();  // Escape on a physical keyboard
    });
    EXPECT_EQ(pad_->open(InputTarget::line_edit(&field_), kKeypadToolPos), QDialog::Rejected);
    EXPECT_EQ(field_.text(), QStringLiteral("12"));
    EXPECT_EQ(pad_->dialog()->pos(), kKeypadToolPos);
}

TEST_F(KeypadDialog, OpensModalFramelessOnTopAndWritesATableCell) {
    QTableWidget table(1, 2);
    table.setItem(0, 1, new QTableWidgetItem(QStringLiteral("12.5")));
    // The spy starts after setItem(), so the one change counted at the end is the write made by
    // Enter.
    QSignalSpy changed(&table, &QTableWidget::cellChanged);
    // The dialog's state is copied out while it is open, since it is closed again by the time
    // open() returns.
    bool modal = false;
    Qt::WindowFlags flags;
    QTimer::singleShot(0, [&] {
        modal = pad_->dialog()->isModal() && pad_->dialog()->isVisible();
        flags = pad_->dialog()->windowFlags();
        pad_->PlusMinus();
        pad_->Enter();
    });
    EXPECT_EQ(pad_->open(InputTarget::table_cell(&table, 0, 1)), QDialog::Accepted);
    EXPECT_TRUE(modal);
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(pad_->dialog()->pos(), kKeypadPos);
    EXPECT_EQ(table.item(0, 1)->text(), QStringLiteral("-12.5"));
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(KeypadDialog, TargetGoneMeanwhileIsIgnored) {
    auto field = std::make_unique<QLineEdit>(QStringLiteral("5"));
    pad_->prepare(InputTarget::line_edit(field.get()));
    // The pad copied "5" into its own line in prepare(), so it can still edit after the field is
    // destroyed, which is why the line ends as "51".
    field.reset();
    press("num_pushButton_1");
    press("enter_pushButton");  // nothing to write into; no crash
    EXPECT_EQ(pad_->line()->text(), QStringLiteral("51"));
}

}  // namespace
}  // namespace pendant::ui
