// The three on-screen keyboards: what each key does to the target, the caps and symbol layers
// and their persistence, and the "&&" key.
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "tests/support/stacking_order.h"
#include "tests/ui/ui_test_support.h"
#include "ui/widgets/keyboard.h"
#include "ui/widgets/keypad.h"

namespace pendant::ui {
namespace {

using test::StageTest;

// click() acts like a tap and works on a dialog that is not shown, so most tests here need only
// prepare(). A key name that does not exist makes get() throw, and the test fails.
void press(const Keyboard_init& keyboard, const QString& key) {
    keyboard.form().get<QPushButton>(QStringLiteral("keyboard_pushButton_") + key)->click();
}

// Gives the raw caption, in which a visible ampersand is still written as "&&".
QString label_of(const Keyboard_init& keyboard, const QString& key) {
    return keyboard.form().get<QPushButton>(QStringLiteral("keyboard_pushButton_") + key)->text();
}

// Tests here reach a keyboard in two ways: prepare() sets its target and returns at once, while
// open() also runs the dialog and comes back when it is finished.
class Keyboards : public StageTest {};

TEST_F(Keyboards, KeyboardTypesStraightIntoTheField) {
    Keyboard keyboard;
    QLineEdit field(QStringLiteral("ad"));
    // QLineEdit emits textEdited for edits made as a user would make them but not for setText(),
    // so the count below shows that code listening for user input hears the keys.
    QSignalSpy edited(&field, &QLineEdit::textEdited);
    keyboard.prepare(InputTarget::line_edit(&field));
    // The cursor of a field built with text stands at its end, so "ad" grows by "min", a space,
    // "1", "." and "," to "admin 1.,".
    for (const char* key : {"m", "i", "n", "space", "1", "dot", "comma"}) press(keyboard, QString::fromLatin1(key));
    EXPECT_EQ(field.text(), QStringLiteral("admin 1.,"));
    press(keyboard, QStringLiteral("bs"));
    EXPECT_EQ(field.text(), QStringLiteral("admin 1."));
    EXPECT_GT(edited.count(), 0);
    press(keyboard, QStringLiteral("ESC"));  // what was typed stays
    EXPECT_EQ(field.text(), QStringLiteral("admin 1."));
    field.clear();
    press(keyboard, QStringLiteral("bs"));  // backspace on an empty field changes nothing
    EXPECT_EQ(field.text(), QString());
}

TEST_F(Keyboards, PasswordFieldGetsTheTypedText) {
    Keyboard keyboard;
    QLineEdit password;
    password.setEchoMode(QLineEdit::Password);
    keyboard.prepare(InputTarget::line_edit(&password));
    for (const char* key : {"p", "w", "9"}) press(keyboard, QString::fromLatin1(key));
    // text() returns the real characters whatever the echo mode; the dots are a matter of display
    // only.
    EXPECT_EQ(password.text(), QStringLiteral("pw9"));
}

TEST_F(Keyboards, LineKeyboardHandsOverOnEnterOnly) {
    Keyboard_qline keyboard;
    QLineEdit field(QStringLiteral("Robot Co"));
    keyboard.prepare(InputTarget::line_edit(&field));
    // prepare() copies the field into the keyboard's own line, and keys change that copy.
    EXPECT_EQ(keyboard.line()->text(), QStringLiteral("Robot Co"));
    press(keyboard, QStringLiteral("space"));
    press(keyboard, QStringLiteral("x"));
    // The line now holds "Robot Co x", yet the field must not show it before Enter.
    EXPECT_EQ(field.text(), QStringLiteral("Robot Co"));
    press(keyboard, QStringLiteral("ESC"));
    EXPECT_EQ(field.text(), QStringLiteral("Robot Co"));
    EXPECT_EQ(keyboard.line()->text(), QString());

    // After ESC emptied the line, a new prepare() has to fill it again from the field. The
    // backspace then leaves "Robot C", and Enter writes that back.
    keyboard.prepare(InputTarget::line_edit(&field));
    press(keyboard, QStringLiteral("bs"));
    press(keyboard, QStringLiteral("enter"));
    EXPECT_EQ(field.text(), QStringLiteral("Robot C"));
    EXPECT_EQ(keyboard.line()->text(), QString());
}

TEST_F(Keyboards, MemoKeyboardChangesTheMemoOnlyOnOk) {
    QPlainTextEdit memo;
    memo.setPlainText(QStringLiteral("abc"));
    // The keyboard gets the memo here and writes to it on OK. The memo is declared first so that
    // it outlives the keyboard.
    Memo_Keyboard keyboard(&memo);
    EXPECT_EQ(keyboard.dialog()->windowTitle(), QStringLiteral("Keyboard - Memo"));
    keyboard.prepare(memo.toPlainText());
    // On this keyboard Enter is a line break and does not finish the input, hence the separate OK
    // key.
    press(keyboard, QStringLiteral("enter"));
    press(keyboard, QStringLiteral("d"));
    EXPECT_EQ(keyboard.text_edit()->toPlainText(), QStringLiteral("abc\nd"));
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("abc"));
    press(keyboard, QStringLiteral("Cancel"));
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("abc"));

    keyboard.prepare(memo.toPlainText());
    // Starts again from "abc", since Cancel dropped the edit, and leaves "ab" for OK to hand over.
    press(keyboard, QStringLiteral("bs"));
    press(keyboard, QStringLiteral("OK"));
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("ab"));
}

TEST_F(Keyboards, CapsAndSymbolLayers) {
    Keyboard keyboard;
    QLineEdit field;
    keyboard.prepare(InputTarget::line_edit(&field));
    press(keyboard, QStringLiteral("caps"));
    EXPECT_EQ(keyboard.Caps_num(), 1);
    EXPECT_EQ(label_of(keyboard, QStringLiteral("q")), QStringLiteral("Q"));
    press(keyboard, QStringLiteral("symbols"));
    EXPECT_EQ(keyboard.Symbols_num(), 1);
    EXPECT_EQ(label_of(keyboard, QStringLiteral("q")), QStringLiteral("!"));
    EXPECT_EQ(label_of(keyboard, QStringLiteral("symbols")), QStringLiteral("abc"));
    EXPECT_EQ(label_of(keyboard, QStringLiteral("1")), QStringLiteral("1"));  // numbers keep their labels
    // With symbols shown, caps changes its state but no label...
    press(keyboard, QStringLiteral("caps"));
    EXPECT_EQ(keyboard.Caps_num(), 0);
    EXPECT_EQ(label_of(keyboard, QStringLiteral("s")), QStringLiteral("`"));
    // Caps goes back to 1 while symbols still hide the letters. The "M" below then proves that the
    // case is taken from the state at release.
    press(keyboard, QStringLiteral("caps"));
    // ...and releasing symbols brings the letters back in the case caps now says.
    press(keyboard, QStringLiteral("symbols"));
    EXPECT_EQ(keyboard.Symbols_num(), 0);
    EXPECT_EQ(label_of(keyboard, QStringLiteral("m")), QStringLiteral("M"));
    EXPECT_EQ(label_of(keyboard, QStringLiteral("symbols")), QStringLiteral("!?@#$"));
    press(keyboard, QStringLiteral("m"));
    EXPECT_EQ(field.text(), QStringLiteral("M"));
}

TEST_F(Keyboards, LayersPersistFromOneOpeningToTheNext) {
    Keyboard_qline keyboard;
    QLineEdit field;
    // The layer is switched before the first opening, so it has to survive both open() calls and
    // the ESC between them.
    press(keyboard, QStringLiteral("symbols"));
    // open() blocks, so the closing step is queued beforehand and runs once the dialog's event
    // loop starts. Queued afterwards, it would never be reached.
    QTimer::singleShot(0, [&] { keyboard.ESC(); });
    keyboard.open(InputTarget::line_edit(&field));
    QTimer::singleShot(0, [&] {
        // With symbols still active, w types "@"; had the layer been reset, the field would hold
        // "w".
        press(keyboard, QStringLiteral("w"));
        keyboard.Enter();
    });
    keyboard.open(InputTarget::line_edit(&field));
    EXPECT_EQ(keyboard.Symbols_num(), 1);
    EXPECT_EQ(field.text(), QStringLiteral("@"));
}

TEST_F(Keyboards, AmpersandKeyTypesOneAmpersandOnEveryKeyboard) {
    QLineEdit field;
    QPlainTextEdit memo;
    Keyboard keyboard;
    Keyboard_qline line_keyboard;
    Memo_Keyboard memo_keyboard(&memo);
    for (Keyboard_init* k : std::initializer_list<Keyboard_init*>{&keyboard, &line_keyboard, &memo_keyboard}) {
        // Qt reads a single ampersand in a button caption as the mark of a shortcut key, and "&&"
        // draws one. The caption therefore differs from the text the key must type.
        press(*k, QStringLiteral("symbols"));
        EXPECT_EQ(label_of(*k, QStringLiteral("u")), QStringLiteral("&&"));
    }
    keyboard.prepare(InputTarget::line_edit(&field));
    press(keyboard, QStringLiteral("u"));
    EXPECT_EQ(field.text(), QStringLiteral("&"));
    line_keyboard.prepare(InputTarget::line_edit(&field));
    press(line_keyboard, QStringLiteral("u"));
    EXPECT_EQ(line_keyboard.line()->text(), QStringLiteral("&&"));  // the field's "&" plus one typed
    memo_keyboard.prepare(QString());
    press(memo_keyboard, QStringLiteral("u"));
    EXPECT_EQ(memo_keyboard.text_edit()->toPlainText(), QStringLiteral("&"));
}

// Types `keys` as a physical keyboard would: through the dialog's window, so the keys reach
// whatever widget has the focus there.
void type_on(QDialog& dialog, const QString& keys) {
    // Call this while the dialog is open: windowHandle() is null until the dialog has a native
    // window. Characters outside Latin-1 cannot be sent this way.
    for (const QChar c : keys) {
        if (c == QLatin1Char('\b')) {
            QTest::keyClick(dialog.windowHandle(), Qt::Key_Backspace);
        } else if (c == QLatin1Char('\n')) {
            QTest::keyClick(dialog.windowHandle(), Qt::Key_Return);
        } else {
            QTest::keyClick(dialog.windowHandle(), c.toLatin1());
        }
    }
}

// With an on-screen keypad or keyboard open, the desktop's keyboard types into the field and
// Return is the dialog's Enter, never a press of whichever on-screen key holds the focus.
TEST_F(Keyboards, PhysicalKeysTypeIntoTheFieldAndReturnIsEnter) {
    KeyPad keypad;
    Keyboard keyboard;
    Keyboard_qline line_keyboard;
    // A case holds the field's text before, the keys sent and the text expected after; open runs
    // the dialog and returns its result.
    struct Case {
        const char* what;
        QDialog* dialog;
        std::function<int(QLineEdit&)> open;
        QString before, keys, after;
    };
    // The keypad ignores the letter: "7" and "1a2.59" give "712.59", and the backspace leaves
    // "712.5". The keyboard makes "admin 1&x" and drops the x, with the physical "&" arriving
    // once.
    const Case cases[] = {
        {"keypad", keypad.dialog(), [&](QLineEdit& f) { return keypad.open(InputTarget::line_edit(&f)); }, "7",
         "1a2.59\b\n", "712.5"},
        {"keyboard", keyboard.dialog(), [&](QLineEdit& f) { return keyboard.open(InputTarget::line_edit(&f)); }, "ad",
         "min 1&x\b\n", "admin 1&"},
        {"line keyboard", line_keyboard.dialog(),
         [&](QLineEdit& f) { return line_keyboard.open(InputTarget::line_edit(&f)); }, "Robot", " Co.\b\n", "Robot Co"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QLineEdit field(c.before);
        // Queued before the dialog opens, for the same reason as above: the keys must be sent from
        // inside its event loop.
        QTimer::singleShot(0, [&] {
            type_on(*c.dialog, c.keys);
            // Without this a Return that fails to close the dialog would hang the test. Rejecting
            // it makes open() return Rejected, which the check below reports.
            if (c.dialog->isVisible()) c.dialog->reject();  // Return left it open
        });
        EXPECT_EQ(c.open(field), QDialog::Accepted);
        EXPECT_EQ(field.text(), c.after);
        EXPECT_FALSE(c.dialog->isVisible());
    }

    // On the memo keyboard Return is its Enter: a line break; OK then hands the text over.
    QPlainTextEdit memo;
    memo.setPlainText(QStringLiteral("abc"));
    Memo_Keyboard memo_keyboard(&memo);
    QTimer::singleShot(0, [&] {
        type_on(*memo_keyboard.dialog(), QStringLiteral("d\ne"));
        // Return has already been sent by now, so a dialog still showing proves that it did not
        // act as OK.
        EXPECT_TRUE(memo_keyboard.dialog()->isVisible());
        press(memo_keyboard, QStringLiteral("OK"));
    });
    memo_keyboard.open(memo.toPlainText());
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("abcd\ne"));
}

// A keyboard stays above the dialog whose field it fills when that dialog is raised again, and
// closes when that dialog closes (its field is then out of reach).
TEST_F(Keyboards, KeyboardFollowsTheDialogOfItsField) {
    test::StackingOrder stacking;
    QDialog opener;
    // The opener stays on top as well, so raising it can really cover a keyboard that does not
    // follow.
    opener.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // The field belongs to the opener, which deletes it and is the dialog the keyboard has to
    // follow.
    auto* field = new QLineEdit(&opener);
    opener.show();
    Keyboard keyboard;
    bool above_after_raise = false;
    bool open_after_raise = false;
    QTimer::singleShot(0, [&] {
        type_on(*keyboard.dialog(), QStringLiteral("ab"));
        opener.raise();
        // The condition is never true, so this just lets events run up to its limit and gives the
        // keyboard the chance to react to the raise.
        test::run_until([] { return false; }, 50);
        // The state is stored now because the dialog is closed before open() returns and could not
        // be asked afterwards.
        open_after_raise = keyboard.dialog()->isVisible();
        above_after_raise = stacking.above(keyboard.dialog(), &opener);
        opener.close();
        // Accepting gives a result other than the expected Rejected, so a keyboard left open fails
        // the test instead of blocking it.
        if (keyboard.dialog()->isVisible()) keyboard.dialog()->accept();  // the closed dialog left it open
    });
    EXPECT_EQ(keyboard.open(InputTarget::line_edit(field)), QDialog::Rejected);
    EXPECT_TRUE(open_after_raise);
    EXPECT_TRUE(above_after_raise);
    EXPECT_FALSE(keyboard.dialog()->isVisible());
    // The result is Rejected and yet the text stays, because this keyboard types straight into the
    // field.
    EXPECT_EQ(field->text(), QStringLiteral("ab"));
}

TEST(SymbolLayer, EveryLetterHasItsSymbol) {
    const QString letters = QStringLiteral("qwertyuiopasdfghjklzxcvbnm");
    // Paired with the letters by position: q at 0 has "!", u at 6 has "&&" and m at 25 has "/".
    // Both lists must keep the same length and order.
    const QStringList symbols = {"!", "@", "#", "$", "%",  "^", "&&", "*", "(",  ")", "~", "`", "+",
                                 "-", "=", ":", ";", "\"", "'", "|",  "_", "\\", "<", ">", "?", "/"};
    for (int i = 0; i < letters.size(); ++i) {
        EXPECT_EQ(symbol_label(letters[i].toLatin1()), symbols[i]) << letters[i].toLatin1();
    }
}

}  // namespace
}  // namespace pendant::ui
