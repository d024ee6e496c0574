// Benchmark: the longest GUI-thread stall over the fault matrix's actions. The whole program
// (start-up, main window, supervision) runs on a simulator of its own; a scenario thread does
// each action through the real widgets while the controller is silent (or answers late), ends
// the fault, and waits until the screen is live again. The program's GUI stall watchdog and a
// GUI timer of this program measure every row; the longest over all rows is the figure.
#include "app/gui_stall_watchdog.h"
#include "app/startup.h"
#include "app/varo_display.h"
#include "app/window_jog.h"
#include "common/app_log.h"
#include "common/password_hash.h"
#include "bench/support/own_simulator.h"
#include "tests/support/gui_call.h"
#include "tests/support/gui_harness.h"
#include "tests/support/gui_ticker.h"
#include "tests/support/scenario_run.h"
#include "ui/jog/jog.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/widgets/pending_indicator.h"

#include <QAction>
#include <QApplication>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace pendant::bench {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr const char* kLoginPassword = "bench-login-pw";

// Runs `work` in the GUI thread and waits for it; empty when the GUI thread did not run it
// within 15 s.
template <class T>
std::optional<T> gui(std::function<T()> work) {
    return test::call_in_gui<T>(std::move(work));
}

struct RowFigure {
    std::string name;
    std::chrono::milliseconds stall{0};     // the watchdog's longest stall
    std::chrono::milliseconds tick_gap{0};  // the GUI timer's longest gap
    bool recovered = false;                 // live again, nothing pending, after the fault
    std::string shown;                      // the status line as the fault ended
};

// The scenario's hands on the running program; every widget is touched in the GUI thread.
class Scenario {
public:
    // Made in the scenario thread: the control connection belongs to the thread that uses it.
    Scenario(Startup& startup, MainWindow& window, const QString& sim_folder, std::chrono::milliseconds silence)
        : startup_(startup), window_(&window), sim_(sim_folder), silence_(silence) {}
    // The GUI timer goes in the GUI thread, which still runs its loop when the rows are done.
    ~Scenario() {
        gui<bool>([this] {
            ticker_.reset();
            return true;
        });
    }
    Scenario(const Scenario&) = delete;
    Scenario& operator=(const Scenario&) = delete;

    // Runs `work` with the window in the GUI thread.
    void with_window(const std::function<void(MainWindow&)>& work) {
        QPointer<MainWindow> w = window_;
        gui<bool>([w, work] {
            if (w.isNull()) return false;
            work(*w);
            return true;
        });
    }

    // Live status on screen, the motion panels enabled and nothing pending.
    bool settled() {
        QPointer<MainWindow> w = window_;
        return gui<bool>([w] {
                   const MainWindow* window = w.data();
                   if (window == nullptr) return false;
                   const ui::PendingIndicator* indicator = window->pending_indicator();
                   const bool pending = indicator != nullptr && indicator->isVisible();
                   return !pending && window->controllerStatusLbl->text() != QLatin1String(kNoDataText) &&
                          window->widget<QLabel>(QStringLiteral("Tch_Cur_X"))->text() !=
                              QLatin1String(kNoPositionText) &&
                          window->widget<QWidget>(QStringLiteral("tchJntTab"))->isEnabled() &&
                          window->widget<QWidget>(QStringLiteral("tchRbMotionPage"))->isEnabled();
               })
            .value_or(false);
    }
    bool wait_settled(Clock::duration timeout) {
        const auto start = Clock::now();
        while (Clock::now() - start < timeout) {
            if (settled()) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    void start_ticker() {
        gui<bool>([this] {
            ticker_ = std::make_unique<test::GuiTicker>();
            ticker_->start();
            return true;
        });
    }

    // One row: `act` starts the action and calls `fault_now` where the fault is to begin; the
    // fault lasts the silence time, then the screen must come back.
    void row(const char* name, const QJsonObject& fault,
             const std::function<void(const std::function<void()>& fault_now)>& act) {
        RowFigure figure;
        figure.name = name;
        if (!wait_settled(30s)) std::fprintf(stderr, "gui_stall_bench: %s: the screen was not live before it\n", name);
        GuiStallWatchdog* watchdog = startup_.gui_watchdog();
        if (watchdog != nullptr) watchdog->reset_longest();
        ticker_->reset();
        Clock::time_point fault_at = Clock::now();
        act([&] {
            sim_.request(fault);
            fault_at = Clock::now();
        });
        std::this_thread::sleep_until(fault_at + silence_);
        QPointer<MainWindow> w = window_;
        figure.shown = gui<std::string>([w] {
                           return w.isNull() ? std::string() : w->statusLbl->text().toStdString();
                       }).value_or("(no answer from the GUI thread)");
        std::replace(figure.shown.begin(), figure.shown.end(), '\n', ' ');
        sim_.clear_faults();
        figure.recovered = wait_settled(30s);
        figure.stall = watchdog != nullptr ? watchdog->longest_stall() : std::chrono::milliseconds::max();
        figure.tick_gap = ticker_->longest_gap();
        figures_.push_back(figure);
    }

    // Presses or releases a hold-to-run button as the operator's finger does.
    void hold(const char* name, bool down) {
        with_window([object = QString::fromLatin1(name), down](MainWindow& w) {
            test::hold_button(*w.widget<QPushButton>(object), down);
        });
    }

    // The Move To target 150 mm along X at the slowest speed.
    void prepare_move_to() {
        const QJsonObject state = sim_.request({{"op", "state"}}).value(QStringLiteral("state")).toObject();
        with_window([&](MainWindow& w) {
            w.widget<QRadioButton>(QStringLiteral("tchSpdBtn"))->click();
            w.widget<QSlider>(QStringLiteral("tchPosSpd"))->setValue(1);
            w.widget<QRadioButton>(QStringLiteral("tchLnrBtn"))->click();
            test::set_move_to_target(w, state, 150.0);
        });
        std::this_thread::sleep_for(500ms);  // the speed exchange is over
    }

    void log_in() {
        with_window([](MainWindow& w) { test::log_in_as_admin(w, QLatin1String(kLoginPassword)); });
    }

    void choose_no_tool() {
        with_window([](MainWindow&) { test::choose_no_tool(); });
    }

    [[nodiscard]] const std::vector<RowFigure>& figures() const { return figures_; }

private:
    Startup& startup_;
    QPointer<MainWindow> window_;
    test::SimControl sim_;
    std::chrono::milliseconds silence_;
    std::unique_ptr<test::GuiTicker> ticker_;  // made and destroyed in the GUI thread
    std::vector<RowFigure> figures_;
};

const QJsonObject kSilent{{"op", "silent"}};

QJsonObject late_replies(int ms) { return {{"op", "delay"}, {"ms", ms}}; }

void run_rows(Scenario& s) {
    const auto hold_then_release = [&s](const char* button) {
        return [&s, button](const std::function<void()>& fault_now) {
            s.hold(button, true);
            std::this_thread::sleep_for(600ms);
            fault_now();
            std::this_thread::sleep_for(1s);
            s.hold(button, false);
        };
    };
    s.row("jog J1+ held, the controller falls silent, released", kSilent, hold_then_release("tchJ1HighBtn"));
    s.prepare_move_to();
    s.row("Move To held, the controller falls silent, released", kSilent, hold_then_release("tchMoveToBtn"));
    s.row("jog J1+ held, every reply 1 s late, released", late_replies(1000), hold_then_release("tchJ1HighBtn"));
    s.row("jog J1+ held, every reply 3 s late, released", late_replies(3000), hold_then_release("tchJ1HighBtn"));
    s.row("one step of the speed slider, silent controller", kSilent, [&s](const std::function<void()>& fault_now) {
        fault_now();
        s.with_window([](MainWindow& w) {
            auto* slider = w.widget<QSlider>(QStringLiteral("tchPosSpd"));
            slider->setValue(slider->value() < slider->maximum() ? slider->value() + 1 : slider->value() - 1);
        });
    });
    s.row("coordinate tab switch, silent controller", kSilent, [&s](const std::function<void()>& fault_now) {
        fault_now();
        s.with_window([](MainWindow& w) {
            auto* tabs = w.widget<QTabWidget>(QStringLiteral("tabWidget_3"));
            tabs->setCurrentIndex(tabs->currentIndex() == 0 ? 1 : 0);
        });
    });
    s.row("output switch DO5, silent controller", kSilent, [&s](const std::function<void()>& fault_now) {
        fault_now();
        s.with_window([](MainWindow& w) { w.widget<QPushButton>(QStringLiteral("DO5Btn"))->click(); });
    });
    s.row("login, silent controller", kSilent, [&s](const std::function<void()>& fault_now) {
        fault_now();
        s.log_in();
    });
    s.row("tool setting (no tool), silent controller", kSilent, [&s](const std::function<void()>& fault_now) {
        fault_now();
        s.choose_no_tool();
    });
    s.row("Home, Teaching, Setting and back, silent controller", kSilent, [&s](const std::function<void()>& fault_now) {
        fault_now();
        for (const char* page : {"actionHome", "actionTeaching", "actionSetting", "actionTeaching"}) {
            s.with_window([page](MainWindow& w) { w.widget<QAction>(QString::fromLatin1(page))->trigger(); });
            std::this_thread::sleep_for(300ms);
        }
    });
}

int bench(std::chrono::milliseconds silence) {
    OwnSimulator simulator;
    PendantSettings settings = test::SimControl(simulator.folder()).settings();
    settings.login.user_password_hash = hash_password(kLoginPassword);
    test::RunTree tree;
    StartupOptions options = test::test_startup_options(settings, tree);

    std::vector<RowFigure> figures;
    std::chrono::milliseconds start_up_stall{-1};
    test::ScenarioHooks hooks;
    hooks.start = [&](Startup& running, MainWindow& window) -> std::function<void()> {
        return [&, running = &running, shown = &window] {
            try {
                Scenario scenario(*running, *shown, simulator.folder(), silence);
                scenario.start_ticker();
                if (!scenario.wait_settled(30s)) throw std::runtime_error("the screen never showed a live status");
                std::this_thread::sleep_for(2s);  // the watchers' first passes are over
                if (const GuiStallWatchdog* watchdog = running->gui_watchdog())
                    start_up_stall = watchdog->longest_stall();
                run_rows(scenario);
                figures = scenario.figures();
            } catch (const std::exception& e) {
                std::fprintf(stderr, "gui_stall_bench: scenario: %s\n", e.what());
            }
            test::request_end(*running);
        };
    };
    test::run_with_scenario(std::move(options), hooks);
    if (figures.empty()) {
        std::fprintf(stderr, "gui_stall_bench: no row ran\n");
        return 1;
    }

    std::printf(
        "longest GUI-thread stall per action (stall watchdog; a GUI timer's longest gap in brackets);\n"
        "each fault lasts %lld ms, then the screen must be live again\n",
        static_cast<long long>(silence.count()));
    std::chrono::milliseconds longest{0};
    bool all_recovered = true;
    for (const RowFigure& f : figures) {
        std::printf("  %-58s %5lld ms  [%5lld ms]%s\n", f.name.c_str(), static_cast<long long>(f.stall.count()),
                    static_cast<long long>(f.tick_gap.count()), f.recovered ? "" : "  NOT LIVE AGAIN");
        std::printf("      the status line said: \"%.90s\"\n", f.shown.c_str());
        longest = std::max({longest, f.stall, f.tick_gap});
        all_recovered = all_recovered && f.recovered;
    }
    std::printf("start-up (before the rows, no fault): longest stall %lld ms\n",
                static_cast<long long>(start_up_stall.count()));
    std::printf("longest over the fault matrix: %lld ms (goal: under 100 ms)\n",
                static_cast<long long>(longest.count()));
    return all_recovered ? 0 : 1;
}

}  // namespace
}  // namespace pendant::bench

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER")) qputenv("SDL_AUDIODRIVER", "dummy");
    // The run tree links the staged forms, images and fonts and copies the teach template.
    if (qEnvironmentVariableIsEmpty("PENDANT_STAGE_DIR")) qputenv("PENDANT_STAGE_DIR", PENDANT_STAGE_DIR);
    if (qEnvironmentVariableIsEmpty("PENDANT_SOURCE_DIR")) qputenv("PENDANT_SOURCE_DIR", PENDANT_SOURCE_DIR);
    QApplication app(argc, argv);
    pendant::configure_app_log({.file = {}});
    // The rows' time-outs and refusals are expected; only what goes wrong beyond them matters here.
    pendant::app_log().set_level(spdlog::level::err);
    int silence_ms = 6000;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--silence-ms")) silence_ms = std::max(1000, args[i + 1].toInt());
    }
    try {
        return pendant::bench::bench(std::chrono::milliseconds(silence_ms));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gui_stall_bench: %s\n", e.what());
        return 1;
    }
}
