// The main window as the program builds it against the simulator, at 1280 x 800, with the looks
// its code gives: every page and every dialog it owns fits a gloved hand, the keypads and
// keyboards name the field they fill and leave it (and the login buttons) in sight, and the
// position table speaks the operator's words; the speed keys step once.
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QToolBar>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include "app/window_jog.h"
#include "tests/support/qt_print.h"
#include "tests/ui/layout/layout_checks.h"
#include "tests/ui/mainwindow/mainwindow_test_fixture.h"
#include "ui/login/style_sheet.h"
#include "ui/widgets/keyboard.h"
#include "ui/widgets/keypad.h"

namespace pendant::test {
namespace {

constexpr int kSlSpeed = 23;  // the command that sets the robot's speed

// Runs the layout checks on one main window and one login dialog, both built once for the whole
// suite. State carries over from test to test, so each test goes to the page it needs first and
// hides the dialogs it has shown.
class WindowLayoutTest : public MainWindowTest {
protected:
    // The window comes first because the login dialog is built from its session, history and
    // message box.
    static void SetUpTestSuite() {
        build_suite(make_window_jog);
        // The login dialog as supervision builds it, its fields typed through the keyboard.
        StyleSheetSetup setup;
        setup.form = &window();
        setup.history = window().history();
        setup.msgbox = window().msgBox();
        setup.key_mode = [] { return 3; };
        // A fixed time keeps what the dialog gets from its clock the same on every run.
        setup.clock = [] { return QStringLiteral("2024-03-05 09:07:30"); };
        style_ = std::make_unique<Style_sheet>(window().session(), std::move(setup));
        for (const char* field : {"ID_QLine", "PW_QLine"}) {
            // Connects the two login fields to the window's input dialogs; the login keyboard test
            // relies on this when it clicks a field and waits for the window's keyboard.
            window().route_input(style_->login_dialog()->findChild<QWidget*>(QString::fromLatin1(field)));
        }
    }
    static void TearDownTestSuite() {
        // The login dialog holds pointers to the window and its parts, so it goes before the base
        // class takes the window down.
        style_.reset();
        MainWindowTest::TearDownTestSuite();
    }
    static inline std::unique_ptr<Style_sheet> style_;

    // Looks through everything below the window, its child dialogs included. It uses EXPECT
    // because a GoogleTest ASSERT cannot stand in a function that returns a value; a missing
    // widget is reported by name.
    template <class T>
    static T* find(const QString& name) {
        T* found = window().findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }

    // Presses `field` as a finger would and, once `dialog` shows, hands it to `act`, then
    // closes it.
    static void press_and_inspect(QWidget& field, QDialog& dialog, const std::function<void()>& act) {
        // Set only once the dialog has shown, so a press that opens nothing fails the test instead
        // of passing with no check made.
        bool seen = false;
        // Queued ahead of the click, which may not return until the dialog closes; the timer then
        // runs in the dialog's own event loop.
        QTimer::singleShot(0, &dialog, [&] {
            if (!wait_until([&] { return dialog.isVisible(); })) return;
            QApplication::processEvents();
            seen = true;
            // A failed ASSERT inside `act` leaves only `act`, so the dialog is still closed by the
            // next line.
            act();
            dialog.reject();
        });
        QTest::mouseClick(&field, Qt::LeftButton);
        EXPECT_TRUE(seen) << field.objectName().toStdString() << " opened no dialog";
    }

    // Gives screen coordinates, the same ones in which frameGeometry() describes a top-level
    // dialog, so the two rectangles can be intersected directly.
    static QRect on_screen(const QWidget& widget) { return {widget.mapToGlobal(QPoint(0, 0)), widget.size()}; }

    // The text the input dialog shows to say which field it fills.
    static QString field_caption(const QDialog& dialog) {
        // A missing caption comes back as an empty text, which the caller's comparison reports as
        // an ordinary mismatch.
        const auto* caption = dialog.findChild<QLabel*>(QStringLiteral("inputFieldCaption"));
        return caption == nullptr ? QString() : caption->text();
    }
};

// Reaches five pages through the window's own actions, so that each is checked with the toolbars
// that go with it, and then puts the remaining three on the stack by hand.
TEST_F(WindowLayoutTest, EveryPageFitsAGlovedHand) {
    LayoutChecks checks(QStringLiteral("main window"), test::drawn_over_on_purpose);
    checks.current_page_only(QStringLiteral("pageList"));
    for (const auto& entry : {&MainWindow::Action_home, &MainWindow::Action_teaching, &MainWindow::Action_IOPage,
                              &MainWindow::Action_viewerPage, &MainWindow::Action_setting}) {
        (window().*entry)();
        // A switch may still be under way when the action returns; checking now could judge the
        // page being left.
        ASSERT_TRUE(wait_until([] { return !window().page_switch().pending(); }));
        checks.check_tree(window());
    }
    // The pages no entry shows: behind the login dialog, while loading, after a critical error.
    auto* pages = find<QStackedWidget>(QStringLiteral("pageList"));
    for (const char* page : {"loginPage", "errorPage", "loadingPage"}) {
        // Changes the stack directly, so the toolbars stay as the last action left them.
        // check_tree handles pending events first, which lets the new page settle.
        pages->setCurrentWidget(find<QWidget>(QString::fromLatin1(page)));
        checks.check_tree(window());
    }
    // Leaves the shared window on an ordinary page for the tests that follow.
    window().Action_home();
    EXPECT_TRUE(checks.findings().isEmpty()) << checks.findings().size() << " findings\n"
                                             << checks.report().toStdString();
}

// The top bar holds more than it once did (the status header beside the status line, the
// status box and RST): a widget it cannot fit goes into the bar's overflow, out of sight. Each
// must show, whole, on the screen.
TEST_F(WindowLayoutTest, EveryWidgetOfTheTopBarShowsWholeOnTheScreen) {
    window().Action_home();
    QApplication::processEvents();
    auto* bar = find<QToolBar>(QStringLiteral("menu"));
    const QRect screen(0, 0, MainWindow::SCREEN_WIDTH, MainWindow::SCREEN_HEIGHT);
    int checked = 0;
    for (QAction* action : bar->actions()) {
        QWidget* shown = bar->widgetForAction(action);
        // An action hidden by the program is no fault and is skipped. An action that is visible
        // while its widget is not means that the bar had no room for it, which is what the loop
        // looks for.
        if (shown == nullptr || !action->isVisible()) continue;
        ++checked;
        // Buttons the toolbar makes for plain actions may have no object name; the action's text
        // then identifies them in the failure.
        const QString name = shown->objectName().isEmpty() ? action->text() : shown->objectName();
        EXPECT_TRUE(shown->isVisible()) << name.toStdString() << " is in the top bar's overflow";
        EXPECT_TRUE(screen.contains(on_screen(*shown))) << name.toStdString() << " runs off the screen";
    }
    // Looked up by name as well, because the loop passes over hidden actions and sees only the
    // bar's direct widgets; these three must be in sight in any case.
    for (const char* name : {"controllerResetBtn", "controllerStatusLbl", "statusLbl"}) {
        auto* widget = find<QWidget>(QString::fromLatin1(name));
        EXPECT_TRUE(widget->isVisible()) << name << " is out of sight";
        EXPECT_TRUE(screen.contains(on_screen(*widget))) << name << " runs off the screen";
    }
    // Guards against a loop that skipped everything and so passed without checking: at least four
    // widgets must have been looked at.
    EXPECT_GT(checked, 3);
}

// Shows each top-level dialog below the window in turn, checks its place on the screen and its
// contents, and hides it again so that only one is open at a time.
TEST_F(WindowLayoutTest, EveryDialogOfTheWindowFitsAndLiesInsideTheScreen) {
    LayoutChecks checks(QStringLiteral("dialogs"), test::drawn_over_on_purpose);
    int dialogs = 0;
    for (QDialog* dialog : window().findChildren<QDialog*>()) {
        // A dialog embedded in a page is not a window and has no place of its own on the screen.
        // Message boxes are left out because they are measured in forms_layout_test.cpp.
        if (!dialog->isWindow() || qobject_cast<QMessageBox*>(dialog) != nullptr) continue;
        ++dialogs;
        // show() returns at once, unlike a modal open, so the checks can follow in line without a
        // timer.
        dialog->show();
        QApplication::processEvents();
        const QString name = dialog->objectName();
        checks.check_on_screen(*dialog, name);
        // A checker of its own puts the dialog's name into each finding, which then reads
        // "dialogs: toolOffsetDialog: button ..." once added to the common list.
        LayoutChecks inner(name, test::drawn_over_on_purpose);
        inner.check_tree(*dialog);
        for (const QString& finding : inner.findings()) checks.add(finding);
        dialog->hide();
    }
    // A lower bound, so a new dialog does not break the test, while a search that finds too few
    // does.
    EXPECT_GE(dialogs, 7) << "the window's keypad, keyboards, login, tool and chooser dialogs";
    EXPECT_TRUE(checks.findings().isEmpty()) << checks.findings().size() << " findings\n"
                                             << checks.report().toStdString();
}

TEST_F(WindowLayoutTest, KeypadNamesTheFieldItFillsAndLeavesItInSight) {
    window().Action_teaching();
    ASSERT_TRUE(wait_until([] { return !window().page_switch().pending(); }));
    // The target fields sit on inner pages of two nested choices; both must be in front or the
    // fields would not be visible and could not be pressed.
    find<QStackedWidget>(QStringLiteral("tchPosBox"))
        ->setCurrentWidget(find<QWidget>(QStringLiteral("tchReplacePage")));
    find<QStackedWidget>(QStringLiteral("tchTargetPosBox"))
        ->setCurrentWidget(find<QWidget>(QStringLiteral("tchTargetXYPage")));
    auto* tool_dialog = find<QDialog>(QStringLiteral("toolOffsetDialog"));
    const struct {
        const char* field;
        const char* caption;
        QWidget* shown_first;  // the window the field is on
    } cases[] = {
        {"Tch_Target_X", "Target X (mm)", nullptr},
        {"Tch_Target_Rx", "Target Rx (deg)", nullptr},
        {"TchToolRx", "Tool offset Rx (deg)", tool_dialog},
        {"TchToolX", "Tool offset X (mm)", tool_dialog},
    };
    // One keypad serves all the fields, so its caption and position must follow the field on every
    // opening; the cases change field and window to show that.
    QDialog& keypad = *window().keypad()->dialog();
    for (const auto& c : cases) {
        // A field in the tool dialog can be pressed only while that dialog is open; for fields on
        // the main window the pointer is null and nothing is shown.
        if (c.shown_first != nullptr) c.shown_first->show();
        QApplication::processEvents();
        auto* field = window().findChild<QLineEdit*>(QString::fromLatin1(c.field));
        ASSERT_NE(field, nullptr) << c.field;
        ASSERT_TRUE(field->isVisible()) << c.field;
        press_and_inspect(*field, keypad, [&] {
            // intersects() is true as soon as one pixel is shared, so the field must be wholly
            // clear of the keypad, window frame included.
            EXPECT_FALSE(keypad.frameGeometry().intersects(on_screen(*field)))
                << c.field << " at "
                << qPrintable(QString("%1,%2").arg(on_screen(*field).x()).arg(on_screen(*field).y()))
                << " is under the keypad";
            EXPECT_TRUE(kScreen.contains(keypad.frameGeometry())) << c.field;
            EXPECT_EQ(field_caption(keypad), QString::fromLatin1(c.caption)) << c.field;
        });
        // Hidden after each case, so the next one starts with the tool dialog closed and opens it
        // afresh.
        if (c.shown_first != nullptr) c.shown_first->hide();
    }
}

// The posture chooser and the multi-turn editor say what they set and open beside their field.
TEST_F(WindowLayoutTest, ChoosersOfTheTargetFieldsLeaveTheFieldInSight) {
    window().Action_teaching();
    ASSERT_TRUE(wait_until([] { return !window().page_switch().pending(); }));
    find<QStackedWidget>(QStringLiteral("tchPosBox"))
        ->setCurrentWidget(find<QWidget>(QStringLiteral("tchReplacePage")));
    find<QStackedWidget>(QStringLiteral("tchTargetPosBox"))
        ->setCurrentWidget(find<QWidget>(QStringLiteral("tchTargetXYPage")));
    for (const char* name : {"Tch_Target_Mt_1", "Tch_Target_Posture_1"}) {
        auto* field = find<QLineEdit>(QString::fromLatin1(name));
        ASSERT_TRUE(field->isVisible()) << name;
        bool seen = false;
        // press_and_inspect needs to know the dialog beforehand; here whatever modal window the
        // press opens is taken, so the hook is set before the click.
        when_modal_opens([&](QWidget& chooser) {
            seen = true;
            EXPECT_FALSE(chooser.frameGeometry().intersects(on_screen(*field))) << name << " is under its chooser";
            EXPECT_TRUE(kScreen.contains(chooser.frameGeometry())) << name;
            LayoutChecks checks(name);
            checks.check_tree(chooser);
            EXPECT_TRUE(checks.findings().isEmpty()) << checks.report().toStdString();
            // Closes the chooser so that its modal state ends and the next field can be pressed.
            chooser.close();
        });
        QTest::mouseClick(field, Qt::LeftButton);
        // Waits because the chooser need not have opened by the time the click returns.
        EXPECT_TRUE(wait_until([&] { return seen; })) << name << " opened no chooser";
    }
}

// Presses each login field in turn and checks that the window's keyboard covers neither the field
// nor the two buttons, so that the operator can finish or give up while it is open.
TEST_F(WindowLayoutTest, LoginKeyboardLeavesLoginAndCancelInSight) {
    QDialog* login = style_->login_dialog();
    login->show();
    QApplication::processEvents();
    QDialog& keyboard = *window().keyboard()->dialog();
    const std::pair<const char*, const char*> fields[] = {{"ID_QLine", "ID"}, {"PW_QLine", "Password"}};
    for (const auto& [name, caption] : fields) {
        auto* field = login->findChild<QLineEdit*>(QString::fromLatin1(name));
        ASSERT_NE(field, nullptr) << name;
        // Structured bindings cannot be captured by reference in C++17, so both are copied into
        // the lambda under the same names.
        press_and_inspect(*field, keyboard, [&, caption = caption, name = name] {
            for (const char* button : {"Login_Button", "Login_Cancel"}) {
                auto* covered = login->findChild<QPushButton*>(QString::fromLatin1(button));
                ASSERT_NE(covered, nullptr);
                EXPECT_FALSE(keyboard.frameGeometry().intersects(on_screen(*covered)))
                    << button << " is under the keyboard";
            }
            EXPECT_FALSE(keyboard.frameGeometry().intersects(on_screen(*field))) << name << " is under the keyboard";
            EXPECT_EQ(field_caption(keyboard), QString::fromLatin1(caption));
        });
    }
    login->hide();
}

TEST_F(WindowLayoutTest, PositionTableHeadersSayWhatAndInWhichUnit) {
    auto* table = find<QTableWidget>(QStringLiteral("tchFileTblWgt"));
    // Stops on a wrong column count, before the loop reads the header items one by one.
    ASSERT_EQ(table->columnCount(), 20);
    QStringList headers;
    for (int c = 0; c < table->columnCount(); ++c) headers << table->horizontalHeaderItem(c)->text();
    const QStringList expected = {QStringLiteral("idx"),         QStringLiteral("Position Name"),
                                  QStringLiteral("Description"), QStringLiteral("DataType"),
                                  QStringLiteral("DateTime"),    QStringLiteral("X (mm)"),
                                  QStringLiteral("Y (mm)"),      QStringLiteral("Z (mm)"),
                                  QStringLiteral("Rz (deg)"),    QStringLiteral("Ry (deg)"),
                                  QStringLiteral("Rx (deg)"),    QStringLiteral("Posture"),
                                  QStringLiteral("Multi-turn"),  QStringLiteral("J1 (deg)"),
                                  QStringLiteral("J2 (deg)"),    QStringLiteral("J3 (deg)"),
                                  QStringLiteral("J4 (deg)"),    QStringLiteral("J5 (deg)"),
                                  QStringLiteral("J6 (deg)"),    QStringLiteral("i")};
    // Compares the whole list, so the order counts as well as the wording: Rz, Ry and Rx stand in
    // that sequence.
    EXPECT_EQ(headers, expected);
}

// One tap is one step: the speed from 40 to 41 % reaches the controller; the unit under the
// value says what the number is in each mode.
TEST_F(WindowLayoutTest, SpeedKeysStepOnceAndTheUnitFollowsTheMode) {
    window().Action_teaching();
    ASSERT_TRUE(wait_until([] { return !window().page_switch().pending(); }));
    auto* slider = find<QSlider>(QStringLiteral("tchPosSpd"));
    auto* value = find<QLabel>(QStringLiteral("tchPchValue"));
    auto* unit = find<QLabel>(QStringLiteral("tchSpdUnitLbl"));
    auto* plus = find<QPushButton>(QStringLiteral("tchSpdPlusBtn"));
    auto* minus = find<QPushButton>(QStringLiteral("tchSpdMinusBtn"));
    // Tab and mode are set before the slider, so that the value, the keys and the unit all refer
    // to speed.
    find<QTabWidget>(QStringLiteral("tabWidget_3"))->setCurrentIndex(1);
    find<QRadioButton>(QStringLiteral("tchSpdBtn"))->click();
    slider->setValue(40);
    // Emptied after the slider is set to 40, so a speed command caused by that setting cannot be
    // taken for the one the plus key sends.
    sim_->clear_log();
    QTest::mouseClick(plus, Qt::LeftButton);
    EXPECT_EQ(slider->value(), 41);
    EXPECT_EQ(value->text(), QStringLiteral("41"));
    EXPECT_EQ(unit->text(), QStringLiteral("%"));
    // The command reaches the simulator some time after the click, so the log is polled. Only the
    // command's id is looked for; the value itself is checked on the slider and label above.
    EXPECT_TRUE(wait_until([] { return received_command_ids(*sim_).contains(kSlSpeed); }))
        << "the new speed did not reach the controller";
    QTest::mouseClick(minus, Qt::LeftButton);
    QTest::mouseClick(minus, Qt::LeftButton);
    // Two taps from 41 give 40 and then 39; a key that stepped twice per tap would end at 37.
    EXPECT_EQ(slider->value(), 39);

    find<QRadioButton>(QStringLiteral("tchReplaceCurrentCoord_2"))->click();  // joint view
    find<QRadioButton>(QStringLiteral("tchPchBtn"))->click();
    EXPECT_EQ(unit->text(), QStringLiteral("\u00B0"));
    // Remembered instead of a fixed number, so the test needs neither the starting pitch nor the
    // size of its step, only that one press changes it.
    const QString joint_pitch = value->text();
    QTest::mouseClick(plus, Qt::LeftButton);
    EXPECT_NE(value->text(), joint_pitch) << "a pitch key changes the pitch by one step";
    find<QTabWidget>(QStringLiteral("tabWidget_3"))->setCurrentIndex(0);
    find<QRadioButton>(QStringLiteral("tchReplaceCurrentCoord_1"))->click();  // Cartesian view
    find<QRadioButton>(QStringLiteral("tchPchBtn"))->click();
    // In the Cartesian view one pitch value serves both distances and angles, hence the double
    // unit; in the joint view above it was degrees alone.
    EXPECT_EQ(unit->text(), QStringLiteral("mm/\u00B0"));
    // Going back to speed must bring the percent sign back, whichever view was chosen in between.
    find<QRadioButton>(QStringLiteral("tchSpdBtn"))->click();
    EXPECT_EQ(unit->text(), QStringLiteral("%"));
}

}  // namespace
}  // namespace pendant::test
