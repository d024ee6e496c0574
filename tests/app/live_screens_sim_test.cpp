// The whole program against the simulator, page by page as an operator walks through it: each
// page of the main window, the help viewer and its event codes come on screen with the controller's live data.
// With PENDANT_SCREENS_DIR set it keeps a picture of each (tools/screenshot/take_screens.sh
// runs it so: docs/screens/ and the help pictures show the current program).
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <vector>

#include "app/startup.h"
#include "tests/support/gui_harness.h"
#include "ui/help/event_code_help.h"
#include "ui/help/help.h"
#include "ui/mainwindow/mainwindow_page_switch.h"

namespace pendant::test {
namespace {

struct Visit {
    const char* picture;             // the picture's file name
    std::function<void()> go;        // puts the screen on
    std::function<bool()> ready;     // the screen shows what it should
    std::function<QWidget*()> shot;  // the window to picture
};

TEST(LiveScreens, EveryPageComesOnWithTheControllersData) {
    SimControl sim;
    sim.request({{"op", "reset"}});
    const PendantSettings settings = sim_settings();
    RunTree tree;
    const QString folder = qEnvironmentVariable("PENDANT_SCREENS_DIR");
    QStringList shown, stuck;

    StartupOptions options = self_closing_startup_options(settings, tree);
    options.on_main_window = [&shown, &stuck, &folder](MainWindow& main_window) {
        // Everything below outlives this call: it captures the window, never this call's locals.
        MainWindow* const win = &main_window;
        const auto text = [win](const char* name) {
            auto* label = win->findChild<QLabel*>(QString::fromLatin1(name));
            return label != nullptr ? label->text() : QString();
        };
        const auto page_is = [win](const char* page) {
            return !win->page_switch().pending() && win->current_page() != nullptr &&
                   win->current_page()->objectName() == QLatin1String(page);
        };
        const auto entry = [win](const char* name) {
            auto* action = win->findChild<QAction*>(QString::fromLatin1(name));
            if (action == nullptr) return;
            action->setEnabled(true);  // as a login leaves the menu
            action->trigger();
        };
        auto* visits = new std::vector<Visit>{
            {"live_login_page.png", [] {},
             [=] { return win->isVisible() && win->motion_status().health.status_live() && page_is("loginPage"); },
             [win] { return static_cast<QWidget*>(win); }},
            {"live_main_page.png", [=] { entry("actionHome"); },
             [=] { return !text("varoModelName").isEmpty() && page_is("mainPage"); },
             [win] { return static_cast<QWidget*>(win); }},
            {"live_teaching_page.png", [=] { entry("actionTeaching"); },
             [=] {
                 auto* programs = win->findChild<QTreeWidget*>(QStringLiteral("treeWidget"));
                 return page_is("teachingPage") && programs != nullptr && programs->topLevelItemCount() > 0;
             },
             [win] { return static_cast<QWidget*>(win); }},
            {"live_io_page.png", [=] { entry("actionIO"); }, [=] { return page_is("IOPage"); },
             [win] { return static_cast<QWidget*>(win); }},
            {"live_setting_page.png", [=] { entry("actionSetting"); }, [=] { return page_is("settingPage"); },
             [win] { return static_cast<QWidget*>(win); }},
            {"live_events_page.png",
             [=] {
                 entry("actionHome");
                 entry("actionEvents");
             },
             [=] { return page_is("eventsPage"); }, [win] { return static_cast<QWidget*>(win); }},
            {"live_help.png", [win] { win->help()->open_at(8); },
             [win] { return win->help()->window()->isVisible() && win->help()->NOW_PAGE() == 8; },
             [win] { return win->help()->window(); }},
            {"live_event_codes.png", [win] { win->help()->open_codes(QStringLiteral("E05")); },
             [win] {
                 auto* codes = win->help()->window()->findChild<ui::EventCodeHelp*>();
                 return codes != nullptr && codes->isVisible();
             },
             [win] { return static_cast<QWidget*>(win->help()->window()->findChild<ui::EventCodeHelp*>()); }},
        };
        // Driven by the window's own event loop, one screen at a time, each given a moment to
        // take the controller's next record before its picture.
        auto* step = new QTimer(win);
        auto* clock = new QElapsedTimer;
        clock->start();
        std::size_t at = 0;
        bool going = false;
        qint64 ready_since = -1;
        QObject::connect(step, &QTimer::timeout, win,
                         [&shown, &stuck, &folder, win, step, clock, visits, at, going, ready_since]() mutable {
                             const auto finish = [&] {
                                 step->stop();
                                 delete clock;
                                 delete visits;
                                 win->close();
                             };
                             if (at == visits->size()) return finish();
                             Visit& visit = (*visits)[at];
                             if (clock->elapsed() > 20000) {
                                 stuck << QString::fromLatin1(visit.picture);
                                 return finish();
                             }
                             if (!going) {
                                 visit.go();
                                 going = true;
                                 return;
                             }
                             if (!visit.ready()) return;
                             if (ready_since < 0) ready_since = clock->elapsed();
                             if (clock->elapsed() - ready_since < 600) return;
                             if (!folder.isEmpty())
                                 visit.shot()->grab().save(QDir(folder).filePath(QString::fromLatin1(visit.picture)));
                             shown << QString::fromLatin1(visit.picture);
                             ++at;
                             going = false;
                             ready_since = -1;
                             clock->restart();
                         });
        step->start(50);
    };
    Startup startup(std::move(options));
    startup.run();

    EXPECT_EQ(stuck, QStringList());
    EXPECT_EQ(shown.size(), 8) << shown.join(", ").toStdString();
}

}  // namespace
}  // namespace pendant::test
