// Input routing: which dialog or chooser a press on each kind of field opens, where, and with
// which starting text; the memo keyboard edits a copy of the memo.
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <memory>
#include <string>

#include "tests/ui/mainwindow/mainwindow_test_fixture.h"
#include "ui/widgets/keyboard.h"
#include "ui/widgets/keypad.h"

namespace pendant::test {
namespace {

// Presses the left mouse button on fields of the real main window and checks where the press is
// routed. Keypad and keyboards are modal, so a handler set beforehand inspects and closes them
// while the press is still being delivered; the posture, multi-turn and tool choosers are replaced
// by hooks that record the call. Each row of the table gives one field and what it must open. The
// memo tests follow the same pattern but go on to the text and the saved file.
enum class Opens { Keypad, LineKeyboard, Keyboard, Posture, MultiTurn, Tool };

// One press and its expected result. keypad_position is compared only in Keypad rows and stays (0,
// 0) elsewhere.
struct RoutingCase {
    const char* field;
    bool made_by_test;  // a field of a dialog another component owns: the test makes a stand-in
    Opens opens;
    QPoint keypad_position{};
};

// The keypad opens at x = 420 for the fields of the form and at x = 766 for the tool dialog's
// field, both at y = 193.
const RoutingCase kRoutingCases[] = {
    {"Tch_Target_X", false, Opens::Keypad, {420, 193}},
    {"Tch_Target_J6", false, Opens::Keypad, {420, 193}},
    {"yearEdit", false, Opens::Keypad, {420, 193}},
    {"secondEdit", false, Opens::Keypad, {420, 193}},
    {"dlgTchToolRz", true, Opens::Keypad, {766, 193}},
    {"companyEditor", false, Opens::LineKeyboard},
    {"siteEditor", false, Opens::LineKeyboard},
    {"dlgPW_QLine", true, Opens::Keyboard},
    {"Tch_Target_Posture_1", false, Opens::Posture},
    {"Tch_Target_Mt_1", false, Opens::MultiTurn},
    {"Tch_Select_Tool", false, Opens::Tool},
};

class InputRoutingTest : public MainWindowTest {
protected:
    void check(const RoutingCase& c);
};

TEST_F(InputRoutingTest, PressOpensTheRightDialog) {
    for (const RoutingCase& c : kRoutingCases) {
        SCOPED_TRACE(c.field);
        check(c);
    }
}

void InputRoutingTest::check(const RoutingCase& c) {
    MainWindow& w = window();
    QLineEdit* field = nullptr;
    std::unique_ptr<QLineEdit> made;
    if (c.made_by_test) {
        // The field has a parent and an owner here. Deleting it through the pointer also removes
        // it from its parent, so it is not deleted twice.
        made = std::make_unique<QLineEdit>(w.centralWidget());
        field = made.get();
        field->setObjectName(QString::fromLatin1(c.field));
        // The window has not seen this field before, so it must be routed by hand; the form's own
        // fields need no such call.
        w.route_input(field);
    } else {
        field = w.widget<QLineEdit>(QString::fromLatin1(c.field));
    }
    field->setText(QStringLiteral("12.5"));

    QWidget* chooser_field = nullptr;
    // No hook records Keypad, so this value is left standing if no chooser is called.
    Opens chooser = Opens::Keypad;
    const auto record = [&](Opens kind) {
        // kind is copied because record's parameter is gone by the time the hook runs; the results
        // are written to the locals by reference.
        return [&, kind](QWidget* f) {
            chooser = kind;
            chooser_field = f;
        };
    };
    w.hooks().open_posture_chooser = record(Opens::Posture);
    w.hooks().open_multiturn_editor = record(Opens::MultiTurn);
    w.hooks().open_tool_chooser = record(Opens::Tool);

    QWidget* opened = nullptr;
    QPoint opened_at;
    QString start_text;
    const bool dialog_expected =
        c.opens == Opens::Keypad || c.opens == Opens::LineKeyboard || c.opens == Opens::Keyboard;
    if (dialog_expected) {
        // Set before the press because a modal dialog holds the press until it closes. Position
        // and text are read while it is open, and reject lets the press return.
        when_modal_opens([&](QWidget& modal) {
            opened = &modal;
            opened_at = modal.pos();
            if (c.opens == Opens::Keypad) start_text = w.keypad()->line()->text();
            if (c.opens == Opens::LineKeyboard) start_text = w.keyboard_qline()->line()->text();
            qobject_cast<QDialog*>(&modal)->reject();
        });
    }
    QTest::mousePress(field, Qt::LeftButton, Qt::NoModifier, field->rect().center());

    // The window remembers the pressed field as the target of whatever opened.
    EXPECT_EQ(w.obj_target.widget_ptr(), field);
    switch (c.opens) {
    case Opens::Keypad:
        // opened is still null if no dialog appeared, so a missing dialog fails here as well.
        EXPECT_EQ(opened, w.keypad()->dialog());
        EXPECT_EQ(opened_at, c.keypad_position);
        EXPECT_EQ(start_text, QStringLiteral("12.5"));
        break;
    case Opens::LineKeyboard:
        EXPECT_EQ(opened, w.keyboard_qline()->dialog());
        EXPECT_EQ(start_text, QStringLiteral("12.5"));
        break;
    case Opens::Keyboard: EXPECT_EQ(opened, w.keyboard()->dialog()); break;
    case Opens::Posture:
    case Opens::MultiTurn:
    case Opens::Tool:
        // Both the kind and the field are compared, since a chooser called for another field would
        // write to the wrong place.
        EXPECT_EQ(chooser, c.opens);
        EXPECT_EQ(chooser_field, field);
        break;
    }
    // Closing the dialog leaves the field as it was.
    EXPECT_EQ(field->text(), QStringLiteral("12.5"));
}

using MemoRoutingTest = MainWindowTest;

TEST_F(MemoRoutingTest, MemoKeyboardEditsACopyAndOnlyOkChangesTheMemo) {
    MainWindow& w = window();
    auto* memo = w.widget<QPlainTextEdit>(QStringLiteral("memoEdit"));
    memo->setPlainText(QStringLiteral("first"));

    QString copy;
    when_modal_opens([&](QWidget& modal) {
        EXPECT_EQ(&modal, w.memo_keyboard()->dialog());
        copy = w.memo_keyboard()->text_edit()->toPlainText();
        w.memo_keyboard()->text_edit()->setPlainText(QStringLiteral("dropped"));
        // The copy was changed to "dropped" first, so an unchanged memo shows that Cancel discards
        // the edit.
        w.memo_keyboard()->Cancel();
    });
    // A text edit is a scroll area and receives its mouse events on the viewport, so the press
    // goes there.
    QTest::mousePress(memo->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(copy, QStringLiteral("first"));
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("first"));

    when_modal_opens([&](QWidget&) {
        w.memo_keyboard()->text_edit()->setPlainText(QStringLiteral("abc"));
        w.memo_keyboard()->Okay();
    });
    QTest::mousePress(memo->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("abc"));
    QFile saved(QDir(tree_->working_folder()).filePath(QStringLiteral("memo.txt")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // Okay also writes memo.txt in the working folder, with a newline after the text: "abc" is
    // saved as "abc\n".
    EXPECT_EQ(saved.readAll(), QByteArray("abc\n"));
}

TEST_F(MemoRoutingTest, OtherEventsPassThrough) {
    MainWindow& w = window();
    const auto field = std::make_unique<QLineEdit>(w.centralWidget());
    field->setObjectName(QStringLiteral("dlgTchToolX"));
    w.route_input(field.get());
    // A key press is not a press of the field: no dialog opens and the field takes the key.
    QTest::keyClick(field.get(), Qt::Key_7);
    EXPECT_EQ(field->text(), QStringLiteral("7"));
}

}  // namespace
}  // namespace pendant::test
