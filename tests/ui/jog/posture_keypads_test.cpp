// The viewer's posture and multi-turn keypads through their real forms (setPosture.ui,
// setCrossoverCounter_View.ui): what a tap writes into the cell, OK waiting for every joint,
// and Cancel writing nothing.
#include "ui/jog/posture_keypads.h"
#include "tests/motion/forms_run_folder.h"
#include "tests/motion/modal_driver.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QPushButton>

#include <optional>
#include <vector>

namespace {

using namespace pendant;
using pendant::test::all_multiturn_buttons;
using pendant::test::checked_buttons;
using pendant::test::tap;
using pendant::test::when_modal_opens;

// Both keypads report their result through a callback instead of touching a table. Here write_cell
// appends each text to written, so a test can see what was written and also how often. A test
// registers its taps with when_modal_opens() and then calls exec(), which returns once the dialog
// has closed.
class PostureKeypads : public ::testing::Test {
protected:
    pendant::test::FormsRunFolder run_folder;
    QWidget main_window;
    std::vector<QString> written;
    std::function<void(const QString&)> write_cell = [this](const QString& text) { written.push_back(text); };
};

TEST_F(PostureKeypads, EachPostureButtonWritesItsCaption) {
    for (int n = 0; n <= 7; ++n) {
        SCOPED_TRACE(n);
        KeyPad_Posture pad(&main_window, write_cell);
        when_modal_opens([n](QWidget& dialog) {
            EXPECT_EQ(dialog.pos(), QPoint(515, 314));
            tap(dialog, QStringLiteral("Sel_Posture_%1").arg(n));
            // A posture tap is a complete choice: it writes and closes without an OK.
            EXPECT_FALSE(dialog.isVisible());
        });
        pad.exec();
        EXPECT_EQ(written.back(), QString::number(n));
    }
    // Emptied after the eight postures, so that an empty list proves Cancel wrote nothing.
    written.clear();
    KeyPad_Posture pad(&main_window, write_cell);
    when_modal_opens([](QWidget& dialog) { tap(dialog, QStringLiteral("CancelBtn")); });
    pad.exec();
    EXPECT_TRUE(written.empty());
}

// A cell text, the buttons it should check on opening, the taps made before OK, and the text OK
// should write.
struct MultiturnCase {
    const char* cell;
    QStringList checked_at_open;
    QStringList taps;
    std::optional<QString> written;  // nothing: OK left the dialog open
};

// The hexadecimal digits are read from the right, J1 to J6, so 0x00F010 checks J2_1 and J4_F, and
// tapping J1_1 gives 0x00F011. A digit without a button, such as the 2 for J3 in 0x000200, leaves
// that joint unchosen, and OK then does not close. The text "pick" checks nothing, and after five
// taps J6 is still missing.
TEST_F(PostureKeypads, TheMultiturnKeypadReadsTheCellAndWritesTheChoice) {
    const std::vector<MultiturnCase> cases = {
        {"0x00F010", {"J1_0", "J2_1", "J3_0", "J4_F", "J5_0", "J6_0"}, {"J1_1"}, QStringLiteral("0x00F011")},
        {"0x000000",
         {"J1_0", "J2_0", "J3_0", "J4_0", "J5_0", "J6_0"},
         {"J6_1", "J3_F", "J3_1"},
         QStringLiteral("0x100100")},
        {"0x000200", {"J1_0", "J2_0", "J4_0", "J5_0", "J6_0"}, {}, std::nullopt},
        {"pick", {}, {"J1_F", "J2_F", "J3_F", "J4_F", "J5_F"}, std::nullopt},
    };
    for (const MultiturnCase& c : cases) {
        SCOPED_TRACE(c.cell);
        written.clear();
        KeyPad_Multiturn pad(&main_window, QString::fromLatin1(c.cell), write_cell);
        when_modal_opens([&](QWidget& dialog) {
            EXPECT_EQ(dialog.pos(), QPoint(380, 214));
            EXPECT_EQ(checked_buttons(dialog, all_multiturn_buttons()), c.checked_at_open);
            for (const QString& name : c.taps) tap(dialog, name);
            tap(dialog, QStringLiteral("OKBtn"));
            EXPECT_EQ(dialog.isVisible(), !c.written.has_value());
            // Where OK was held back, Cancel ends the dialog; otherwise exec() would not return.
            if (dialog.isVisible()) tap(dialog, QStringLiteral("CancelBtn"));
        });
        pad.exec();
        if (c.written) {
            // Comparing the whole list also shows that the text was written exactly once.
            EXPECT_EQ(written, std::vector<QString>{*c.written});
        } else {
            EXPECT_TRUE(written.empty());
        }
    }
}

TEST_F(PostureKeypads, TheMultiturnKeypadsCancelWritesNothing) {
    KeyPad_Multiturn pad(&main_window, QStringLiteral("0x00F010"), write_cell);
    when_modal_opens([](QWidget& dialog) {
        // All six joints are chosen at this point, so OK would have written 0x00F011; Cancel must
        // drop the change.
        tap(dialog, QStringLiteral("J1_1"));
        tap(dialog, QStringLiteral("CancelBtn"));
    });
    pad.exec();
    EXPECT_TRUE(written.empty());
}

}  // namespace
