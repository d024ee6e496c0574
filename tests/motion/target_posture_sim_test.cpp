// Posture and multi-turn editing of the teaching page's target fields through the real
// dialogs the jog engine opens (setPosture.ui, setCrossoverCounter.ui): the eight posture
// buttons, the eighteen multi-turn buttons read from and written to the field text, OK and
// Cancel, the use-multi-turn check box and the history lines.
#include "tests/motion/jog_form.h"

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QRegularExpression>

#include <vector>

namespace {

using namespace pendant;
using pendant::test::all_multiturn_buttons;
using pendant::test::checked_buttons;
using pendant::test::tap;
using pendant::test::when_modal_opens;

// A dialog of the pendant: frameless, on top, modal, at `position` with `size`.
void expect_pendant_dialog(QWidget& dialog, QPoint position, QSize size) {
    // These checks are non-fatal on purpose of order: a wrong position or flag is reported, and
    // the caller still goes on to the tap that closes the modal dialog.
    EXPECT_EQ(dialog.pos(), position);
    EXPECT_EQ(dialog.size(), size);
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(dialog.isModal());
}

// The getters look the page's widgets up by object name. The editor has a check box named
// Tch_UseCC as well, so use_cc() means the page's one and tests search the dialog for the other.
class TargetPosture : public pendant::test::JogForm {
protected:
    QLineEdit* posture_field() { return get<QLineEdit>(QStringLiteral("Tch_Target_Posture_1")); }
    QLineEdit* multiturn_field() { return get<QLineEdit>(QStringLiteral("Tch_Target_Mt_1")); }
    QCheckBox* use_cc() { return get<QCheckBox>(QStringLiteral("Tch_UseCC")); }

    // Opens the multi-turn editor on `text` and runs `in_dialog` inside it (which must close it).
    void edit_multiturn(const QString& text, std::function<void(QWidget&)> in_dialog) {
        // The text goes in first because the editor reads the field as it opens, and the handler
        // is registered before the opening call because the dialog is modal. The callers check the
        // field right after this returns, when the dialog is already closed.
        multiturn_field()->setText(text);
        when_modal_opens(std::move(in_dialog));
        jog_engine->open_multiturn_editor();
    }
};

TEST_F(TargetPosture, EachPostureButtonWritesItsNumberAndCancelNothing) {
    for (int n = 0; n <= 7; ++n) {
        SCOPED_TRACE(n);
        // 9 is outside the buttons' range of 0 to 7, so the check after the dialog passes only if
        // the tap really wrote the field.
        posture_field()->setText(QStringLiteral("9"));
        when_modal_opens([n](QWidget& dialog) {
            expect_pendant_dialog(dialog, QPoint(515, 314), QSize(249, 217));
            // A posture button both chooses and closes; there is no OK to press.
            tap(dialog, QStringLiteral("Sel_Posture_%1").arg(n));
            EXPECT_FALSE(dialog.isVisible());
        });
        jog_engine->open_posture_selector();
        EXPECT_EQ(posture_field()->text(), QString::number(n));
        // Fatal, since last() must not be called on an empty list.
        ASSERT_FALSE(history_entries().isEmpty());
        EXPECT_EQ(history_entries().last(), QStringLiteral("posture Changed to %1").arg(n));
    }

    // The loop left 7 in the field. Cancel must keep that 7 and add no history line, so the count
    // is taken just before opening.
    const auto lines = history_entries().size();
    when_modal_opens([](QWidget& dialog) { tap(dialog, QStringLiteral("CancelBtn")); });
    jog_engine->open_posture_selector();
    EXPECT_EQ(posture_field()->text(), QStringLiteral("7"));
    EXPECT_EQ(history_entries().size(), lines);
}

// `checked` lists button names as joint and digit, in joint order; the list comparison depends on
// that order.
struct ReadCase {
    const char* text;
    QStringList checked;
};

TEST_F(TargetPosture, TheEditorOpensWithEachJointsDigitChecked) {
    // Digits are read from the right, J1 first. 0x1F01F0 gives J1 0, J2 F, J3 1, J4 0, J5 F and J6
    // 1. A digit other than 0, 1 or F leaves its joint with no button checked, and an empty field
    // leaves all six so.
    const std::vector<ReadCase> cases = {
        {"0x00F010", {"J1_0", "J2_1", "J3_0", "J4_F", "J5_0", "J6_0"}},
        {"0x000200", {"J1_0", "J2_0", "J4_0", "J5_0", "J6_0"}},  // J3's "2" offers no choice
        {"0x1F01F0", {"J1_0", "J2_F", "J3_1", "J4_0", "J5_F", "J6_1"}},
        {"0x00f010", {"J1_0", "J2_1", "J3_0", "J5_0", "J6_0"}},  // only upper-case F is a digit
        {"", {}},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.text);
        edit_multiturn(QString::fromLatin1(c.text), [&](QWidget& dialog) {
            expect_pendant_dialog(dialog, QPoint(380, 214), QSize(521, 430));
            QStringList expected = c.checked;
            EXPECT_EQ(checked_buttons(dialog, all_multiturn_buttons()), expected);
            tap(dialog, QStringLiteral("CancelBtn"));
        });
        // Cancel returns the text exactly as it was, so "0x00f010" keeps its lower-case f and an
        // empty field stays empty.
        EXPECT_EQ(multiturn_field()->text(), QString::fromLatin1(c.text));
    }
}

// `taps` are pressed in order before OK; an empty list means OK alone, which must give the
// starting text back.
struct ChooseCase {
    const char* start;
    QStringList taps;
    const char* result;
};

TEST_F(TargetPosture, ChoicesGiveTheTextWithJ1InTheLowestDigit) {
    // A tap replaces one digit and keeps the others: J1_1 on 0x00F010 changes only the last 0 and
    // gives 0x00F011, while J6_F on zeros changes the first digit and gives 0xF00000.
    const std::vector<ChooseCase> cases = {
        {"0x00F010", {"J1_1"}, "0x00F011"},
        {"0x000000", {"J1_F", "J2_1", "J3_F", "J4_1", "J5_F", "J6_1"}, "0x1F1F1F"},
        {"0x000000", {"J6_F"}, "0xF00000"},
        {"0x111111", {"J2_F", "J2_0"}, "0x111101"},  // the last choice of a joint counts
        {"0x00F010", {}, "0x00F010"},
    };
    static const QRegularExpression text_form(QStringLiteral("^0x[0-9A-F]{6}$"));
    for (const ChooseCase& c : cases) {
        SCOPED_TRACE(c.start);
        edit_multiturn(QString::fromLatin1(c.start), [&](QWidget& dialog) {
            for (const QString& name : c.taps) tap(dialog, name);
            QStringList all = all_multiturn_buttons();
            // Each start text has a valid digit for every joint, so six are checked even with no
            // taps. In the row that taps J2_F and then J2_0, a count of seven would mean the first
            // choice was not released.
            EXPECT_EQ(checked_buttons(dialog, all).size(), 6);  // one choice per joint
            tap(dialog, QStringLiteral("OKBtn"));
            EXPECT_FALSE(dialog.isVisible());
        });
        EXPECT_EQ(multiturn_field()->text(), QString::fromLatin1(c.result));
        EXPECT_TRUE(text_form.match(multiturn_field()->text()).hasMatch());
        EXPECT_EQ(history_entries().last(),
                  QStringLiteral("crossover counter Changed to %1").arg(QLatin1String(c.result)));
    }
}

// The 2 in 0x000200 belongs to J3 and matches no button, so the first OK leaves the dialog open.
// Choosing J3_1 completes the six and the second OK writes 0x000100.
TEST_F(TargetPosture, OkWaitsForAJointWithoutChoiceAndCancelChangesNothing) {
    edit_multiturn(QStringLiteral("0x000200"), [](QWidget& dialog) {
        tap(dialog, QStringLiteral("OKBtn"));
        EXPECT_TRUE(dialog.isVisible());
        tap(dialog, QStringLiteral("J3_1"));
        tap(dialog, QStringLiteral("OKBtn"));
        EXPECT_FALSE(dialog.isVisible());
    });
    EXPECT_EQ(multiturn_field()->text(), QStringLiteral("0x000100"));

    // Counted after the first edit, whose OK may have added lines, so that only the cancelled edit
    // is measured.
    const auto lines = history_entries().size();
    edit_multiturn(QStringLiteral("0x00F010"), [](QWidget& dialog) {
        tap(dialog, QStringLiteral("J1_1"));
        // Both a digit and the check box are changed before Cancel, to show that neither reaches
        // the page.
        dialog.findChild<QCheckBox*>(QStringLiteral("Tch_UseCC"))->click();
        tap(dialog, QStringLiteral("CancelBtn"));
    });
    EXPECT_EQ(multiturn_field()->text(), QStringLiteral("0x00F010"));
    EXPECT_FALSE(use_cc()->isChecked());
    EXPECT_EQ(history_entries().size(), lines);
}

TEST_F(TargetPosture, TheEditorsCheckBoxSetsThePagesOnOk) {
    // A known start for the two rounds: the first click turns the box from off to on, and the
    // second round begins with that on and turns it off.
    use_cc()->setChecked(false);
    for (const bool enable : {true, false}) {
        SCOPED_TRACE(enable);
        edit_multiturn(QStringLiteral("0x000000"), [enable](QWidget& dialog) {
            auto* editor_box = dialog.findChild<QCheckBox*>(QStringLiteral("Tch_UseCC"));
            ASSERT_NE(editor_box, nullptr);
            EXPECT_EQ(editor_box->isChecked(), !enable);  // it shows the page's state
            editor_box->click();
            tap(dialog, QStringLiteral("OKBtn"));
        });
        EXPECT_EQ(use_cc()->isChecked(), enable);
        const QStringList lines = history_entries();
        ASSERT_GE(lines.size(), 2);
        // OK writes two lines here, first the check box's and then the counter's, which appears
        // even though the text is still 0x000000. The trailing space is part of the expected line.
        EXPECT_EQ(lines[lines.size() - 2], enable ? QStringLiteral("crossover counter is enabled ")
                                                  : QStringLiteral("crossover counter is disabled "));
        EXPECT_EQ(lines.last(), QStringLiteral("crossover counter Changed to 0x000000"));
    }
}

}  // namespace
