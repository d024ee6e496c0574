// Every form and every message box, keypad and keyboard the program builds, at 1280 x 800, as
// a gloved operator meets them: touch targets of at least 48 px, nothing hidden behind a
// neighbour, no text cut off, every input dialog inside the screen, and message box buttons in
// one place and of one size.
#include <QDialog>
#include <QFrame>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTimer>

#include "tests/ui/layout/layout_checks.h"
#include "tests/ui/ui_test_support.h"
#include "ui/shell/style.h"
#include "ui/widgets/form_catalog.h"
#include "ui/widgets/form_loader.h"
#include "ui/widgets/keyboard.h"
#include "ui/widgets/keypad.h"
#include "ui/widgets/message_box.h"

namespace pendant::ui {

// GoogleTest finds PrintTo through the namespace of its argument's type, so it stands in
// pendant::ui itself and not in the unnamed namespace below. With it a failing parameter is
// printed as its form's file name instead of as raw bytes.
void PrintTo(const FormSpec& spec, std::ostream* out) { *out << spec.file.toStdString(); }

namespace {

using test::LayoutChecks;
using test::StageTest;

// Joins the stage set-up to a FormSpec parameter, so that each catalog entry runs as a test of its
// own and one bad form does not hide the result of the next.
class FormLayout : public StageTest, public ::testing::WithParamInterface<FormSpec> {};

// Loads the form, brings it to the size it is judged at, shows it and lets LayoutChecks walk the
// tree. Findings are collected and asserted once at the end, so a failure lists everything wrong
// with the form and not just the first fault.
TEST_P(FormLayout, FitsAGlovedHand) {
    Form form = Form::load(GetParam().file);
    QWidget& root = *form.root();
    // Only a main window is stretched to the full screen; any other root keeps the size it was
    // loaded with, since that is the size under test.
    if (qobject_cast<QMainWindow*>(&root) != nullptr) root.setGeometry(test::kScreen);
    root.move(0, 0);
    // The encoder reset wizard's frame grows step by step to show what follows: checked at its
    // full height, with every step shown.
    if (auto* steps = root.findChild<QFrame*>(QStringLiteral("frame"));
        steps != nullptr && GetParam().file == QLatin1String("encoder_resetter.ui")) {
        // QRect::bottom() is y + height - 1, so a lowest child at y 400 with height 48 gives 447
        // and a frame of 459 px. Without this the lower steps would reach past the frame and be
        // reported as cut off.
        steps->setFixedHeight(steps->childrenRect().bottom() + 12);
    }
    // Shown before the check because Qt applies a window's layouts when it shows it, and the check
    // compares the geometry that results.
    root.show();
    LayoutChecks checks(GetParam().file, test::drawn_over_on_purpose);
    checks.check_tree(root);
    EXPECT_TRUE(checks.findings().isEmpty()) << checks.findings().size() << " findings\n"
                                             << checks.report().toStdString();
}

// GoogleTest allows only letters, digits and underscores in a parameter's test name, so
// "encoder_resetter.ui" runs as "encoder_resetter_ui". The names must also stay unique, so two
// catalog entries may not differ only in a dot against an underscore.
INSTANTIATE_TEST_SUITE_P(Catalog, FormLayout, ::testing::ValuesIn(form_catalog()), [](const auto& test_case) {
    return QString(test_case.param.file).replace(QLatin1Char('.'), QLatin1Char('_')).toStdString();
});

// Runs `dialog`'s own open call and, once it shows, checks it and closes it.
void check_open_dialog(QDialog& dialog, const QString& what, const std::function<void()>& open, LayoutChecks& checks) {
    // Queued before open() because that call holds the thread in the dialog's own event loop, and
    // the timer fires inside it. The lambda refers to this function's parameters, so open() must
    // not return before it has run.
    QTimer::singleShot(0, &dialog, [&] {
        ASSERT_TRUE(test::run_until([&] { return dialog.isVisible(); }));
        checks.check_on_screen(dialog, what);
        checks.check_tree(dialog);
        // Ends the dialog's event loop, which lets open() return and the next dialog have its
        // turn.
        dialog.reject();
    });
    open();
}

TEST_F(StageTest, KeypadsAndKeyboardsOpenInsideTheScreen) {
    LayoutChecks checks(QStringLiteral("input dialogs"));
    // Declared before the keypad and keyboards that are given its address, so it is destroyed
    // after them.
    QLineEdit field;
    KeyPad keypad;
    check_open_dialog(
        *keypad.dialog(), QStringLiteral("keypad"), [&] { keypad.open(InputTarget::line_edit(&field)); }, checks);
    // The same keypad again, this time with an explicit position: the place is chosen per call, so
    // both placements need a check.
    check_open_dialog(
        *keypad.dialog(), QStringLiteral("keypad beside the tool dialog"),
        [&] { keypad.open(InputTarget::line_edit(&field), kKeypadToolPos); }, checks);
    Keyboard keyboard;
    check_open_dialog(
        *keyboard.dialog(), QStringLiteral("keyboard"), [&] { keyboard.open(InputTarget::line_edit(&field)); }, checks);
    Keyboard_qline line_keyboard;
    check_open_dialog(
        *line_keyboard.dialog(), QStringLiteral("line keyboard"),
        [&] { line_keyboard.open(InputTarget::line_edit(&field)); }, checks);
    QPlainTextEdit memo;
    Memo_Keyboard memo_keyboard(&memo);
    check_open_dialog(
        *memo_keyboard.dialog(), QStringLiteral("memo keyboard"), [&] { memo_keyboard.open(QString()); }, checks);
    EXPECT_TRUE(checks.findings().isEmpty()) << checks.report().toStdString();
}

// Copies of the geometry, taken while a box is open, so that the boxes can be compared after they
// have closed.
struct OpenBox {
    QString kind;
    QRect box;
    QList<QRect> buttons;  // on the screen
};

// Shows a box through `open` (which runs it modally) and records where its buttons are.
OpenBox measure_box(const QString& kind, const std::function<void()>& open, LayoutChecks& checks) {
    OpenBox seen{kind, {}, {}};
    // Registered before open(), which does not return until the box is answered.
    test::when_box_opens([&seen, &checks, kind](QMessageBox& box) {
        QApplication::processEvents();
        seen.box = box.frameGeometry();
        for (QAbstractButton* button : box.buttons()) {
            // A button's own position is relative to its parent inside the box; mapped to the
            // screen, the positions of different boxes can be compared.
            seen.buttons << QRect(button->mapToGlobal(QPoint(0, 0)), button->size());
        }
        checks.check_on_screen(box, kind);
        checks.check_tree(box);
        // Any answer will do, since only closing the box matters here; the click makes open()
        // return.
        box.buttons().first()->click();
    });
    open();
    return seen;
}

TEST_F(StageTest, MessageBoxButtonsHaveOnePlaceAndSize) {
    LayoutChecks checks(QStringLiteral("message boxes"));
    MsgBox shared;
    const QString long_text = QStringLiteral(
        "Robot motion planning error\nWhat to do: move the robot away from the "
        "singular point with a joint jog, then try again.");
    QList<OpenBox> boxes;
    // The notice must stay first in the list, as every later box is measured against it.
    boxes << measure_box(
        QStringLiteral("notice"),
        [&] { shared.Popup_MsgBox_show(QStringLiteral("Key Switch"), QStringLiteral("Turn to AUTO Mode")); }, checks);
    boxes << measure_box(
        QStringLiteral("OK box"),
        [&] { shared.Popup_MsgBox(QStringLiteral("ERR!"), QStringLiteral("Select Your Data")); }, checks);
    boxes << measure_box(
        QStringLiteral("OK box, long text"), [&] { shared.Popup_MsgBox(QStringLiteral("ERR!"), long_text); }, checks);
    boxes << measure_box(
        QStringLiteral("question"),
        [&] {
            shared.Popup_MsgBox_Choice(QStringLiteral("Question"),
                                       QStringLiteral("Are you sure to save Current Position?"));
        },
        checks);
    for (const BoxLook look : {BoxLook::Common, BoxLook::Login, BoxLook::File}) {
        PendantBox box(look);
        box.setText(QStringLiteral("Please check your ID or password."));
        box.setStandardButtons(QMessageBox::Ok);
        boxes << measure_box(
            QStringLiteral("box of look %1").arg(static_cast<int>(look)), [&] { box.exec(); }, checks);
    }
    const OpenBox& first = boxes.first();
    // The notice's only button is the yardstick, so the test stops here if there is none or more
    // than one.
    ASSERT_EQ(first.buttons.size(), 1);
    for (const OpenBox& box : boxes) {
        ASSERT_FALSE(box.buttons.isEmpty()) << box.kind.toStdString();
        for (const QRect& button : box.buttons) {
            if (button.size() != first.buttons.first().size()) {
                checks.add(QStringLiteral("%1: a button is %2 x %3, the notice's %4 x %5")
                               .arg(box.kind)
                               .arg(button.width())
                               .arg(button.height())
                               .arg(first.buttons.first().width())
                               .arg(first.buttons.first().height()));
            }
            // Compared in screen coordinates, so a box that grows with a long text must still keep
            // its button row in place: 500 in the notice and 520 elsewhere is a finding.
            if (button.y() != first.buttons.first().y()) {
                checks.add(QStringLiteral("%1: a button is at y %2, the notice's at %3")
                               .arg(box.kind)
                               .arg(button.y())
                               .arg(first.buttons.first().y()));
            }
        }
        // One button alone sits where the notice's OK is, so a practised tap finds it.
        if (box.buttons.size() == 1 && box.buttons.first().x() != first.buttons.first().x()) {
            checks.add(QStringLiteral("%1: its one button is at x %2, the notice's at %3")
                           .arg(box.kind)
                           .arg(box.buttons.first().x())
                           .arg(first.buttons.first().x()));
        }
    }
    EXPECT_TRUE(checks.findings().isEmpty()) << checks.report().toStdString();
}

}  // namespace
}  // namespace pendant::ui
