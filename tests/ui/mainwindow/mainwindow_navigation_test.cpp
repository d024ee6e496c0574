// Construction and navigation of the main window: each entry's pages, enabled and checked
// states, the teach-file view state and the deferred page switch.
#include <QAbstractButton>
#include <QAction>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolBar>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/ui/mainwindow/mainwindow_test_fixture.h"
#include "ui/help/help.h"
#include "ui/mainwindow/mainwindow_page_switch.h"

namespace pendant::test {
namespace {

// Walks the main window through its pages and compares what each route leaves behind: page, view
// state, enabled and checked entries, side toolbar and the redraws asked for. Most routes are rows
// of a table, run one after another on a window that is reset in between, with hooks that only
// count calls. Some switches show the loading page first and finish later, so a step or a wait
// must let them settle before the result is read. The remaining tests take the start state, the
// entries' buttons, the guide, loading and the mode buttons one at a time.
QAction* action_of(MainWindow& w, const char* name) { return w.widget<QAction>(QString::fromLatin1(name)); }

// The entries whose checked state is compared. One left out of this list could stay checked
// unnoticed.
const char* const kEntries[] = {"actionHome", "actionTeaching", "actionSetting", "actionLogin",
                                "actionHelp", "actionTch",      "actionIO",      "actionViewer"};

// One route through the window and all it must leave. check_jog_view tells whether a teach file is
// in the jog or viewer view, or failed there; an empty string means no file. Rows that stop after
// the side toolbar expect no redraws or fills and run in advanced mode.
struct NavigationCase {
    const char* name;
    const char* start_state;         // check_jog_view before the steps
    std::vector<std::string> steps;  // entries, "settle" (deferred switch done), "fail" (a file failed)
    const char* page;                // pageList's page afterwards
    const char* pos_box;             // tchPosBox's page afterwards ("" = not checked)
    const char* state;               // check_jog_view afterwards
    bool viewer_enabled;
    bool jog_enabled;
    std::set<std::string> checked;  // checked entries afterwards
    const char* side_toolbar;       // "home", "teaching" or "none"
    int redraws = 0;                // position table redraws
    int fills = 0;                  // viewer table fills
    const char* mode = "advanced";
};

// Built once at the first call and shared afterwards. A row without "settle" at the end is checked
// straight after its last entry, so that entry must show its page without delay.
const std::vector<NavigationCase>& navigation_cases() {
    static const std::vector<NavigationCase> cases = {
        {"home_after_construction", "", {}, "mainPage", "", "", false, true, {"actionHome"}, "home"},
        {"teaching_from_home_advanced",
         "",
         {"teaching"},
         "teachingPage",
         "tchPosPage",
         "",
         false,
         true,
         {"actionTeaching", "actionTch"},
         "teaching"},
        {"teaching_from_home_normal",
         "",
         {"teaching"},
         "teachingPage",
         "page",
         "",
         false,
         true,
         {"actionTeaching", "actionTch"},
         "teaching",
         0,
         0,
         "normal"},
        {"viewer_without_file_keeps_loading_page",
         "",
         {"teaching", "viewer", "settle"},
         "loadingPage",
         "",
         "",
         false,
         true,
         {"actionTeaching", "actionViewer"},
         "teaching"},
        {"teaching_after_viewer_without_file",
         "",
         {"teaching", "viewer", "settle", "teaching"},
         "teachingPage",
         "tchPosPage",
         "",
         false,
         true,
         {"actionTeaching", "actionTch"},
         "teaching"},
        {"jog_with_open_file_shows_position_table",
         "jog",
         {"teaching", "settle"},
         "teachingPage",
         "tchFilePage",
         "jog",
         true,
         false,
         {"actionTeaching", "actionTch"},
         "teaching",
         1},
        {"jog_after_failed_file",
         "jog_fail",
         {"teaching", "settle"},
         "teachingPage",
         "tchPosPage",
         "jog_fail",
         false,
         true,
         {"actionTeaching", "actionTch"},
         "teaching"},
        {"viewer_of_open_file",
         "jog",
         {"teaching", "settle", "viewer", "settle"},
         "viewerPage",
         "",
         "view",
         false,
         true,
         {"actionTeaching", "actionViewer"},
         "teaching",
         1,
         1},
        {"jog_back_from_viewer",
         "jog",
         {"teaching", "settle", "viewer", "settle", "jog", "settle"},
         "teachingPage",
         "tchFilePage",
         "jog",
         true,
         false,
         {"actionTeaching", "actionTch"},
         "teaching",
         2,
         1},
        {"io_after_viewer_enables_viewer",
         "jog",
         {"teaching", "settle", "viewer", "settle", "io"},
         "IOPage",
         "",
         "view",
         true,
         true,
         {"actionTeaching", "actionIO"},
         "teaching",
         1,
         1},
        {"io_after_home_keeps_viewer_disabled",
         "",
         {"teaching", "io"},
         "IOPage",
         "",
         "",
         false,
         true,
         {"actionTeaching", "actionIO"},
         "teaching"},
        {"view_fail_shows_teaching_page",
         "jog",
         {"teaching", "settle", "viewer", "settle", "fail", "io", "viewer", "settle"},
         "teachingPage",
         "",
         "view_fail",
         false,
         true,
         {"actionTeaching", "actionTch"},
         "teaching",
         1,
         1},
        {"setting", "", {"setting"}, "settingPage", "", "", false, true, {"actionSetting"}, "none"},
        {"home_after_setting", "", {"setting", "home"}, "mainPage", "", "", false, true, {"actionHome"}, "home"},
        {"teaching_after_setting",
         "",
         {"setting", "teaching"},
         "teachingPage",
         "tchPosPage",
         "",
         false,
         true,
         {"actionTeaching", "actionTch"},
         "teaching"},
        {"home_disables_viewer_after_file",
         "jog",
         {"teaching", "settle", "home"},
         "mainPage",
         "",
         "jog",
         false,
         false,
         {"actionHome"},
         "home",
         1},
    };
    return cases;
}

// Adds the step names used in the table to the shared main window and counts the requests that
// navigation makes to other pages.
class NavigationTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // A failed ASSERT returns only from the base SetUp, so this has to be asked before the
        // window is used.
        if (HasFatalFailure()) return;
        // Count what navigation asks of the teaching and viewer pages.
        window().hooks().redraw_position_table = [this] { ++redraws_; };
        window().hooks().refresh_target_position = [this] { ++refreshes_; };
        window().hooks().fill_viewer_table = [this] { ++fills_; };
    }

    void check(const NavigationCase& c);

    // Performs one named step. An unknown name makes at() throw, so a spelling mistake in the
    // table fails the test instead of being skipped.
    void step(const std::string& name) {
        MainWindow& w = window();
        static const std::map<std::string, void (MainWindow::*)()> entries = {
            {"home", &MainWindow::Action_home},         {"teaching", &MainWindow::Action_teaching},
            {"jog", &MainWindow::Action_tchPage},       {"io", &MainWindow::Action_IOPage},
            {"viewer", &MainWindow::Action_viewerPage}, {"setting", &MainWindow::Action_setting}};
        if (name == "settle") {
            // Runs until the deferred switch is over; a timeout leaves only this function, and
            // check looks for it after each step.
            ASSERT_TRUE(wait_until([&w] { return !w.page_switch().pending(); }));
        } else if (name == "fail") {
            // Sets the state that a failed file leaves, without opening a file.
            w.check_jog_view = QStringLiteral("jog_fail");
        } else {
            (w.*entries.at(name))();
        }
    }

    int redraws_ = 0;
    int refreshes_ = 0;
    int fills_ = 0;
};

TEST_F(NavigationTest, EntriesLeaveTheirPagesAndStates) {
    for (const NavigationCase& c : navigation_cases()) {
        SCOPED_TRACE(c.name);
        // The rows share one window, so without the reset a row would start from the page and
        // checked entries of the one before.
        reset_window();
        // Zeroed after the reset, so calls caused by the reset itself are not counted.
        redraws_ = refreshes_ = fills_ = 0;
        check(c);
        if (HasFatalFailure()) return;
    }
}

void NavigationTest::check(const NavigationCase& c) {
    MainWindow& w = window();
    // Set before the first step, because the teaching entry chooses its view from this state and
    // the mode.
    w.check_jog_view = QString::fromLatin1(c.start_state);
    w.mode = QString::fromLatin1(c.mode);
    // In "viewer_of_open_file" the state starts as "jog". Teaching and settle redraw the position
    // table once, then viewer and settle fill the viewer table once and leave "view", giving the
    // expected counts 1 and 1.
    for (const std::string& name : c.steps) {
        step(name);
        // A step that failed leaves the window in an unknown state, so the comparisons below would
        // only add noise.
        if (HasFatalFailure()) return;
    }

    EXPECT_EQ(w.current_page()->objectName().toStdString(), c.page);
    if (*c.pos_box != '\0') {
        EXPECT_EQ(w.widget<QStackedWidget>(QStringLiteral("tchPosBox"))->currentWidget()->objectName().toStdString(),
                  c.pos_box);
    }
    EXPECT_EQ(w.check_jog_view.toStdString(), c.state);
    EXPECT_EQ(w.widget<QAction>(QStringLiteral("actionViewer"))->isEnabled(), c.viewer_enabled);
    EXPECT_EQ(w.widget<QAction>(QStringLiteral("actionTch"))->isEnabled(), c.jog_enabled);
    // Holds for each row, so it is not a column of the table.
    EXPECT_FALSE(w.widget<QPushButton>(QStringLiteral("tchPosSelectBtn"))->isEnabled());
    // Collected as a set and compared whole, so an entry that wrongly stays checked fails as well
    // as one that is missing.
    std::set<std::string> checked;
    for (const char* entry : kEntries) {
        if (w.widget<QAction>(QString::fromLatin1(entry))->isChecked()) checked.insert(entry);
    }
    EXPECT_EQ(checked, c.checked);
    // If both toolbars were visible this would say "home", which fails the rows that expect
    // "teaching" or "none".
    const std::string side = w.home_toolbar()->isVisible()       ? "home"
                             : w.teaching_toolbar()->isVisible() ? "teaching"
                                                                 : "none";
    EXPECT_EQ(side, c.side_toolbar);
    // The exact count matters: a redraw done twice fails just as one left out does.
    EXPECT_EQ(redraws_, c.redraws);
    EXPECT_EQ(fills_, c.fills);
}

using MainWindowConstructionTest = MainWindowTest;

// Checks the window as built, before any login or model identification.
TEST_F(MainWindowConstructionTest, StartsOnTheHomePageWithTeachingAndSettingLocked) {
    MainWindow& w = window();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Teaching Pendant"));
    EXPECT_EQ(w.size(), QSize(1280, 800));
    auto* pages = w.widget<QStackedWidget>(QStringLiteral("pageList"));
    const char* const order[] = {"mainPage", "teachingPage", "IOPage", "viewerPage", "settingPage"};
    // Fixes the places of the first five pages in the stack, not only that they exist.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(pages->widget(i)->objectName().toStdString(), order[i]);
    EXPECT_EQ(w.current_page()->objectName(), QStringLiteral("mainPage"));
    EXPECT_EQ(w.TOOLBAR_INDEX, 0);
    EXPECT_TRUE(w.flag);
    EXPECT_EQ(w.mode, QStringLiteral("advanced"));
    // 3 is teach mode, the same value that the temporary teach button sets.
    EXPECT_EQ(w.I_CPU_MODE21.load(), 3);
    EXPECT_FALSE(w.widget<QAction>(QStringLiteral("actionTeaching"))->isEnabled());
    EXPECT_FALSE(w.widget<QAction>(QStringLiteral("actionSetting"))->isEnabled());
    EXPECT_FALSE(w.widget<QAction>(QStringLiteral("actionViewer"))->isEnabled());
    EXPECT_EQ(w.widget<QLabel>(QStringLiteral("versionNumber"))->text(), QStringLiteral("1.0.4.0"));
    // No robot model has been identified yet, so the page for an unknown model is shown.
    EXPECT_EQ(w.widget<QStackedWidget>(QStringLiteral("modelWidget"))->currentWidget()->objectName(),
              QStringLiteral("NonePage"));
    EXPECT_EQ(w.statusLbl->size(), QSize(350, 70));
    EXPECT_EQ(w.controllerStatusLbl->size(), QSize(150, 60));
    EXPECT_EQ(w.controllerResetBtn->text(), QStringLiteral("R\nS\nT"));
    EXPECT_FALSE(w.controllerResetBtn->isEnabled());
    // The side toolbars hold their entries (and, below them, the page help); the top menu its three.
    EXPECT_EQ(entries_of(*w.home_toolbar()), QStringList({QStringLiteral("Login"), QStringLiteral("Help")}));
    EXPECT_EQ(entries_of(*w.teaching_toolbar()).size(), 3);
    EXPECT_EQ(w.home_toolbar()->iconSize(), QSize(65, 65));
}

// The menu and toolbar entries reach their pages through their QActions when their buttons are
// pressed, as the operator does; a locked entry's button does nothing.
TEST_F(MainWindowConstructionTest, EntriesWorkThroughTheirActions) {
    MainWindow& w = window();
    auto action = [&w](const char* name) { return w.widget<QAction>(QString::fromLatin1(name)); };
    auto press = [&w, &action](const char* name) {
        // An action has a button on each toolbar that holds it, and widgetForAction gives null on
        // the others, so the first bar with a button is used.
        for (QToolBar* bar : w.findChildren<QToolBar*>()) {
            if (auto* button = qobject_cast<QAbstractButton*>(bar->widgetForAction(action(name)))) {
                button->click();
                return true;
            }
        }
        // False means that no toolbar offers the entry, not that the entry was locked.
        return false;
    };
    // The button is found and so press returns true, but its action is disabled and the click has
    // no effect, as the page below shows.
    ASSERT_TRUE(press("actionTeaching"));  // locked until a login
    EXPECT_EQ(w.current_page()->objectName(), QStringLiteral("mainPage"));
    // As a login leaves them.
    action("actionTeaching")->setEnabled(true);
    action("actionSetting")->setEnabled(true);
    // The route goes to IOPage and back by actionTch, so the return to teachingPage is a real
    // change of page.
    const std::pair<const char*, const char*> entries[] = {
        {"actionSetting", "settingPage"}, {"actionHome", "mainPage"},    {"actionTeaching", "teachingPage"},
        {"actionIO", "IOPage"},           {"actionTch", "teachingPage"}, {"actionHome", "mainPage"},
    };
    for (const auto& [name, page] : entries) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(press(name));
        // Some entries show the loading page first, so the page is read only after the switch has
        // ended.
        ASSERT_TRUE(wait_until([&w] { return !w.page_switch().pending(); }));
        EXPECT_EQ(w.current_page()->objectName().toStdString(), page);
        EXPECT_TRUE(action(name)->isChecked());
    }
}

// A "?" on screen opens the user guide at the page on screen, from every page of the window.
TEST_F(MainWindowConstructionTest, EveryPageOpensTheGuideAtItsOwnPage) {
    MainWindow& w = window();
    // Returns the first help button that is really on screen. isVisible also takes the parents
    // into account, so a button on a hidden toolbar or page does not count.
    const auto help_button_in_sight = [&w]() -> QPushButton* {
        for (const char* name : {"pageHelpBtn", "pageHelpBtnTeaching", "pageHelpBtnSetting"}) {
            auto* button = w.findChild<QPushButton*>(QString::fromLatin1(name));
            if (button != nullptr && button->isVisible()) return button;
        }
        return nullptr;
    };
    ui::Help* help = w.help();
    ASSERT_NE(help, nullptr);
    // Done here in place of a login, which would normally unlock both entries.
    action_of(w, "actionTeaching")->setEnabled(true);
    action_of(w, "actionSetting")->setEnabled(true);
    struct Case {
        const char* entry;  // the entry that shows the page; "" to put it on screen directly
        const char* page;
        const char* view;  // "stack=page" or "tabs=index" shown on it first ("" for none)
        int help_page;
        const char* title;  // the guide page's title ("" for the cover)
    };
    // The login and loading pages come up over the Home page's side bar.
    const Case cases[] = {{"actionHome", "mainPage", "", 5, "Main page"},
                          {"", "loginPage", "", 7, "Login"},
                          {"", "loadingPage", "", 1, ""},
                          {"actionTeaching", "teachingPage", "tchPosBox=tchReplacePage", 8, "Teaching page"},
                          {"actionTeaching", "teachingPage", "tchPosBox=page", 10, "Teach files"},
                          {"actionTeaching", "teachingPage", "tchPosBox=tchFilePage", 10, "Teach files"},
                          {"actionIO", "IOPage", "IOTabWidget=0", 13, "I/O: digital"},
                          {"actionIO", "IOPage", "IOTabWidget=1", 14, "I/O: arm"},
                          {"", "viewerPage", "", 15, "Viewer"},
                          {"actionSetting", "settingPage", "", 16, "Settings page"}};
    // The order of the rows counts: a page put up directly keeps the side bar of the row before
    // it. viewerPage comes after IOPage and is therefore seen with the teaching bar.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.page) + " " + c.view);
        if (*c.entry != '\0') {
            // trigger does nothing on a disabled action, and moving between pages can disable one,
            // so it is enabled again for each row.
            action_of(w, c.entry)->setEnabled(true);
            action_of(w, c.entry)->trigger();
            ASSERT_TRUE(wait_until([&w] { return !w.page_switch().pending(); }));
        } else {
            // Bypasses navigation, so neither the checked entries nor the toolbars follow.
            w.widget<QStackedWidget>(QStringLiteral("pageList"))->setCurrentWidget(w.widget<QWidget>(c.page));
        }
        ASSERT_EQ(w.current_page()->objectName().toStdString(), c.page);
        if (const QString view = QString::fromLatin1(c.view); !view.isEmpty()) {
            // "tchPosBox=page" gives the holder "tchPosBox" and the page name "page".
            const QString holder = view.section(QLatin1Char('='), 0, 0), shown = view.section(QLatin1Char('='), 1);
            // The type of the holder decides how the second part is read: for a tab widget it is
            // an index, so "IOTabWidget=1" shows the second tab, and for a stack it is a page
            // name.
            if (auto* tabs = w.findChild<QTabWidget*>(holder)) {
                tabs->setCurrentIndex(shown.toInt());
            } else {
                w.widget<QStackedWidget>(holder)->setCurrentWidget(w.widget<QWidget>(shown));
            }
        }
        QPushButton* help_button = help_button_in_sight();
        // Stops the test here, because the button is used directly below.
        ASSERT_NE(help_button, nullptr);
        EXPECT_GE(help_button->width(), 48);
        EXPECT_GE(help_button->height(), 48);
        // The button's corner is mapped to window coordinates and its whole area must lie within
        // 1280 by 800. A button 48 wide fits with its left edge at 1232 but not at 1233.
        EXPECT_TRUE(QRect(0, 0, 1280, 800).contains(QRect(help_button->mapTo(&w, QPoint()), help_button->size())));
        help_button->click();
        EXPECT_TRUE(help->window()->isVisible());
        EXPECT_EQ(help->NOW_PAGE(), c.help_page);
        // The cover, guide page 1, has no title to compare. For the others the label's name
        // carries the page number, so page 8 is read from helpPageTitle8.
        if (*c.title != '\0') {
            EXPECT_EQ(help->form().get<QLabel>(QStringLiteral("helpPageTitle%1").arg(c.help_page))->text(),
                      QString::fromLatin1(c.title));
        }
        // Closed after each row, so the visibility check of the next row depends on its own click.
        help->close_helpGui();
    }
}

TEST_F(MainWindowConstructionTest, DeferredSwitchShowsTheLoadingPageFirst) {
    MainWindow& w = window();
    int redraws = 0;
    w.hooks().redraw_position_table = [&redraws] { ++redraws; };
    // Starting from "view" makes the jog entry go back from the viewer, which is a deferred
    // switch.
    w.check_jog_view = QStringLiteral("view");
    QElapsedTimer clock;
    clock.start();
    w.Action_tchPage();
    // The state changes at once, while the page follows later; code that runs in between already
    // sees "jog".
    EXPECT_EQ(w.check_jog_view, QStringLiteral("jog"));
    EXPECT_EQ(w.current_page()->objectName(), QStringLiteral("loadingPage"));
    // The redraw belongs to the end of the switch and must not run while the loading page is
    // coming up.
    EXPECT_EQ(redraws, 0);
    ASSERT_TRUE(wait_until([&w] { return w.current_page()->objectName() == QLatin1String("teachingPage"); }));
    // Allows 10 ms for a timer that fires slightly early.
    EXPECT_GE(clock.elapsed(), DeferredPageSwitch::INTERVAL_MS - 10);
    EXPECT_EQ(redraws, 1);
}

TEST_F(MainWindowConstructionTest, JogRedrawsWhatWasOpenBefore) {
    MainWindow& w = window();
    int redraws = 0;
    int refreshes = 0;
    w.hooks().redraw_position_table = [&redraws] { ++redraws; };
    w.hooks().refresh_target_position = [&refreshes] { ++refreshes; };
    // Both marks are set as if a file and a position had been clicked, so the jog entry has to
    // bring both views up to date.
    w.fileClickedAtLeastOnce = 1;
    w.posClickedAtLeastOnce = 1;
    w.Action_tchPage();
    // Checked without a wait: here the redraw is done within the call itself.
    EXPECT_EQ(redraws, 1);
    EXPECT_EQ(refreshes, 1);
    w.Action_home();
    // Going home forgets the opened file, so a later jog entry has no file click to act on.
    EXPECT_EQ(w.fileClickedAtLeastOnce, 0);
}

TEST_F(MainWindowConstructionTest, LoadingLocksTheMenuAndRestoresThePage) {
    MainWindow& w = window();
    // Starts from the settings page, because a return to the start page would not show that the
    // previous page was remembered.
    w.Action_setting();
    auto* menu = w.findChild<QToolBar*>(QStringLiteral("menu"));
    w.loading_start();
    EXPECT_EQ(w.current_page()->objectName(), QStringLiteral("loadingPage"));
    // The whole menu bar is locked, so no entry can change the page while loading is shown.
    EXPECT_FALSE(menu->isEnabled());
    w.loading_stop();
    EXPECT_EQ(w.current_page()->objectName(), QStringLiteral("settingPage"));
    EXPECT_TRUE(menu->isEnabled());
}

TEST_F(MainWindowConstructionTest, TemporaryModeButtonsSetTheKeySwitchMode) {
    MainWindow& w = window();
    // Automatic comes first because the window starts at 3; in the other order the teach button
    // would change nothing that could be seen.
    click(QStringLiteral("tempAutoModeBtn"));
    EXPECT_EQ(w.I_CPU_MODE21.load(), 0);
    click(QStringLiteral("tempTeachModeBtn"));
    EXPECT_EQ(w.I_CPU_MODE21.load(), 3);
}

}  // namespace
}  // namespace pendant::test
