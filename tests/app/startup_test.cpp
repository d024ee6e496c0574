// The whole start-up sequence in-process against the simulator: the init screen's lines (with
// the controller tool check and update), the main window, shutdown with the permission release,
// and the terminate screen's text after a normal end and after each kind of start-up error.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTcpServer>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <functional>

#include "app/init_window.h"
#include "app/startup.h"
#include "app/startup_terminate.h"
#include "link/rblib3.h"
#include "link/rblib3_ids.h"
#include "maintenance/version.h"
#include "link/controller_link.h"
#include "tests/support/remote_renames.h"
#include "tests/support/gui_harness.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/shell/style.h"

namespace pendant::test {
namespace {

const QString kOpening = QStringLiteral("Opening Robot... 127.0.0.1");
const QString kOpened = QString::fromLatin1(INIT_OPENED);
const QString kSameTools = QStringLiteral("Checking Version : ") + QLatin1String(kPendantVersion);
const QString kClosing = QString::fromLatin1(INIT_CLOSING);

// A file that cannot be opened gives a marker text, so it is not mistaken for an empty one.
QByteArray contents_of(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// What a run showed: the main window closes as soon as it is shown, the terminate screen's
// text is read and its close button pressed.
struct RunRecord {
    bool main_window_shown = false;
    bool terminate_shown = false;
    QString terminate_text;
    QString terminate_advice;  // what happened and what to do, below the text
    int result = -1;
    QStringList init_lines;
    QStringList init_steps;     // the init screen's step label, each text it showed
    bool link_emptied = false;  // no client left and not opened after the run
};

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        sim_.request({{"op", "reset"}});
        settings_ = sim_settings();
        tree_ = std::make_unique<RunTree>();
    }
    // The controller's tools stay at this pendant's version for the next test.
    void TearDown() override { set_controller_tools_version(kPendantVersion); }

    // The simulator's sandbox stands for the controller's file system, so this sets the version
    // that the tool check finds. Truncating matters when a shorter version replaces a longer one.
    // The ASSERT leaves only this helper, not the calling test.
    void set_controller_tools_version(const QByteArray& version) {
        QFile file(sim_.sandbox(QString::fromLatin1(VersionUpdate::kControllerVersionFile)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(version);
    }

    StartupOptions options(RunRecord& record) {
        StartupOptions o = test_startup_options(settings_, *tree_);
        o.on_main_window = [&record, this](MainWindow& window) {
            record.main_window_shown = true;
            if (on_main_window_) on_main_window_(window);
            QTimer::singleShot(0, &window, [&window] { window.close(); });
        };
        o.on_terminate_screen = [&record](TerminateScreen& screen) {
            QTimer::singleShot(0, &screen, [&record, &screen] {
                record.terminate_shown = screen.screen()->isVisible();
                record.terminate_text = screen.message_label()->text();
                record.terminate_advice = screen.advice_label()->text();
                screen.close_button()->click();
            });
        };
        return o;
    }

    RunRecord run(const std::function<void(StartupOptions&)>& adjust = {}) {
        RunRecord record;
        StartupOptions o = options(record);
        if (adjust) adjust(o);
        Startup startup(std::move(o));
        record.result = startup.run();
        record.init_lines = startup.init_lines();
        record.init_steps = startup.init_steps();
        record.link_emptied = !startup.link().rb_opened.load() && startup.link().rb.load() == nullptr;
        return record;
    }

    SimControl sim_;
    PendantSettings settings_;
    std::unique_ptr<RunTree> tree_;
    std::function<void(MainWindow&)> on_main_window_;
    bool shown_ = false;
};

TEST_F(StartupTest, NormalRunReleasesThePermissionAndEndsOnAnEmptyTerminateScreen) {
    sim_.clear_log();
    const RunRecord record = run();
    EXPECT_TRUE(record.main_window_shown);
    EXPECT_EQ(record.init_lines, (QStringList{kOpening, kOpened, kSameTools, kClosing}));
    EXPECT_TRUE(record.terminate_shown);
    EXPECT_EQ(record.terminate_text, QString());
    EXPECT_TRUE(record.terminate_advice.startsWith(QStringLiteral("What happened: the pendant program was closed.")))
        << record.terminate_advice.toStdString();
    EXPECT_EQ(record.result, 0);
    const QList<int> commands = received_command_ids(sim_);
    ASSERT_FALSE(commands.isEmpty());
    EXPECT_EQ(commands.first(), _VERSION);
    EXPECT_TRUE(commands.contains(_REL_PERMISSION));
    EXPECT_TRUE(record.link_emptied);
}

TEST_F(StartupTest, NoReleaseWhenTheChannelWasAlreadyDropped) {
    on_main_window_ = [this](MainWindow& window) {
        // As the link watcher does on a lost link; the jog engine and the watchers still hold
        // the client and let go of it as the run ends.
        window.link().give_up();
        // Cleared after the link was given up, so a release found later can only have been sent
        // after the drop.
        sim_.clear_log();
    };
    const RunRecord record = run();
    EXPECT_TRUE(record.main_window_shown);
    EXPECT_FALSE(received_command_ids(sim_).contains(_REL_PERMISSION));
    EXPECT_EQ(record.terminate_text, QString());
}

TEST_F(StartupTest, AnEndRequestClosesAnOpenMessageBoxAndEndsTheRun) {
    RunRecord record;
    StartupOptions o = options(record);
    // The hook needs the Startup, which is built from the options that hold the hook. The pointer
    // is captured by reference and set before run(), so it is valid by the time the timer fires.
    Startup* running = nullptr;
    o.on_main_window = [&record, &running](MainWindow& window) {
        record.main_window_shown = true;
        // The operator has a notice open (its own modal loop) when the end is asked for.
        QTimer::singleShot(0, &window, [&window] {
            window.msgBox()->Popup_MsgBox(QStringLiteral("MoveTo"), QStringLiteral("Target Arrived"));
        });
        // The message box runs its own modal loop, and this timer fires inside it. request_end()
        // must therefore close the box as well, or run() would not return.
        QTimer::singleShot(200, &window, [&running] { running->request_end(); });
    };
    Startup startup(std::move(o));
    running = &startup;
    record.result = startup.run();
    EXPECT_TRUE(record.main_window_shown);
    EXPECT_EQ(record.result, 0);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// A notice that opens after the end was asked for (posted before it, or opened as the window
// closes) runs a modal loop of its own: the end still comes.
TEST_F(StartupTest, ABoxThatOpensAfterAnEndRequestIsClosedAndTheRunEnds) {
    RunRecord record;
    StartupOptions o = options(record);
    Startup* running = nullptr;
    o.on_main_window = [&record, &running](MainWindow& window) {
        record.main_window_shown = true;
        QObject::connect(&window, &MainWindow::closed, &window, [&window] {
            window.msgBox()->Popup_MsgBox(QStringLiteral("Home Position"), QStringLiteral("Arrived Home Position"));
        });
        QTimer::singleShot(200, &window, [&running] { running->request_end(); });
    };
    Startup startup(std::move(o));
    running = &startup;
    record.result = startup.run();
    EXPECT_TRUE(record.main_window_shown);
    EXPECT_EQ(record.result, 0);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(StartupTest, ALostLinkEndsOnTheTerminateScreenSayingSoEvenWithABoxOpen) {
    std::atomic<bool> link_up{true};
    const RunRecord record = run([&link_up](StartupOptions& o) {
        o.link_probe = [&link_up](const std::stop_token&) {
            QThread::msleep(20);
            return link_up.load();
        };
        o.on_main_window = [&link_up](MainWindow& window) {
            QTimer::singleShot(0, &window, [&window] {
                window.msgBox()->Popup_MsgBox(QStringLiteral("MoveTo"), QStringLiteral("Target Arrived"));
            });
            QTimer::singleShot(200, &window, [&link_up] { link_up = false; });
        };
    });
    EXPECT_TRUE(record.terminate_shown);
    // In plain words, not as an exception: what happened, then what to do about it.
    EXPECT_EQ(record.terminate_text, QStringLiteral("The pendant lost its link to the controller 127.0.0.1"));
    const QStringList advice = record.terminate_advice.split(QLatin1Char('\n'));
    ASSERT_EQ(advice.size(), 2) << record.terminate_advice.toStdString();
    EXPECT_TRUE(advice[0].startsWith(QStringLiteral("What happened: the controller stopped answering")));
    EXPECT_TRUE(advice[1].startsWith(QStringLiteral("What to do: check the pendant cable")));
    EXPECT_EQ(record.result, 1);
}

TEST_F(StartupTest, RefusedVersionQueryEndsOnTheTerminateScreenWithItsText) {
    sim_.request({{"op", "fail"}, {"count", 1}, {"cmd", _VERSION}, {"category", 2}, {"code", 1}});
    const RunRecord record = run();
    EXPECT_FALSE(record.main_window_shown);
    EXPECT_EQ(record.terminate_text, QStringLiteral("Exception : Error! Unable to open rblib."));
    EXPECT_TRUE(record.terminate_advice.startsWith(QStringLiteral("What happened: the pendant stopped on the error")))
        << record.terminate_advice.toStdString();
    EXPECT_TRUE(record.terminate_advice.contains(QStringLiteral("\nWhat to do: ")));
    EXPECT_EQ(record.result, 1) << "a failed start ends with a non-zero exit status";
}

TEST_F(StartupTest, OlderControllerToolsAreUpdatedBeforeTheMainWindow) {
    tree_->link_tool_files();
    set_controller_tools_version("1.0.3.0");
    const RunRecord record = run();
    EXPECT_TRUE(record.main_window_shown);
    EXPECT_EQ(record.init_lines, (QStringList{kOpening, kOpened, QStringLiteral("Checking Version : 1.0.3.0"),
                                              QStringLiteral("Updating Version : 1.0.4.0"), kClosing}));
    QStringList puts;
    for (const auto& entry : sim_.log(QStringLiteral("sftp"))) {
        const QJsonObject e = entry.toObject();
        if (e.value(QStringLiteral("op")).toString() == QLatin1String("put"))
            puts << e.value(QStringLiteral("path")).toString();
    }
    (void)without_renames(sim_.ssh_commands(), puts);  // each put went under a temporary name, then renamed
    for (QString& put : puts) put = put_target(put);
    QStringList expected_puts;
    for (const ToolFile& file : tool_files(UpdatePaths::for_platform(false, tree_->working_folder()))) {
        const QString remote = QString::fromStdString(file.remote_path);
        expected_puts << remote;
        EXPECT_EQ(contents_of(sim_.sandbox(remote)), contents_of(file.local_path)) << file.remote_path;
    }
    EXPECT_EQ(puts, expected_puts);
    EXPECT_EQ(contents_of(sim_.sandbox(QString::fromLatin1(VersionUpdate::kControllerVersionFile))), kPendantVersion);

    // The step label under the title names each step: connecting, checking, every file copied
    // by number, and the start.
    const QStringList& steps = record.init_steps;
    ASSERT_GE(steps.size(), 13) << steps.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(steps.first(), QStringLiteral("Connecting to the controller 127.0.0.1..."));
    EXPECT_EQ(steps[1], QStringLiteral("Checking the controller's tools"));
    EXPECT_EQ(steps[2], QStringLiteral("Updating the tools: copying file 1 of 10 (libk730shm.so)"));
    int copied = 0;
    for (const QString& step : steps) {
        if (step.startsWith(QStringLiteral("Updating the tools: copying file %1 of 10 (").arg(copied + 1))) ++copied;
    }
    EXPECT_EQ(copied, 10) << steps.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(steps.last(), QStringLiteral("Starting the pendant..."));
}

// Between the init screen and the main window the screen is never empty: the init screen goes
// only once the main window is up.
TEST_F(StartupTest, TheInitScreenStaysUntilTheMainWindowIsUp) {
    struct WatchHide : QObject {
        bool hidden = false;
        bool main_window_up_at_hide = false;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Hide && !hidden) {
                hidden = true;
                for (QWidget* top : QApplication::topLevelWidgets()) {
                    if (qobject_cast<MainWindow*>(top) != nullptr && top->isVisible()) main_window_up_at_hide = true;
                }
            }
            return QObject::eventFilter(watched, event);
        }
    } watch;
    bool init_up_at_main_window = false;
    const RunRecord record = run([&](StartupOptions& o) {
        o.on_init_window = [&watch](initWindow& init) { init.dialog()->installEventFilter(&watch); };
        const auto shown = o.on_main_window;
        o.on_main_window = [&, shown](MainWindow& window) {
            init_up_at_main_window = !watch.hidden;
            shown(window);
        };
    });
    EXPECT_TRUE(record.main_window_shown);
    EXPECT_TRUE(watch.hidden);
    EXPECT_TRUE(watch.main_window_up_at_hide) << "the init screen went before the main window was up";
    EXPECT_TRUE(init_up_at_main_window || watch.main_window_up_at_hide);
}

TEST_F(StartupTest, FailingToolCheckEndsOnTheTerminateScreenWithItsText) {
    sim_.refuse(QStringLiteral("ssh"), QStringLiteral("login"));
    QString check_error;
    // The check as the init thread makes it: off the GUI thread.
    off_gui_thread([&] {
        try {
            VersionUpdate update(settings_, tree_->working_folder());
            update.version_check();
        } catch (const std::exception& e) {
            check_error = QString::fromStdString(e.what());
        }
    });
    ASSERT_FALSE(check_error.isEmpty());

    const RunRecord record = run();
    EXPECT_FALSE(record.main_window_shown);
    EXPECT_EQ(record.init_lines, (QStringList{kOpening, kOpened}));
    EXPECT_EQ(record.terminate_text, QStringLiteral("Exception : ") + check_error);
}

// Supervision opens its shells beside the screen once the main window shows: one that cannot be
// opened ends the run on the terminate screen with the reason, as a failed start-up step does.
TEST_F(StartupTest, AShellThatCannotBeOpenedForSupervisionEndsTheRunSayingWhy) {
    const RunRecord record = run([this](StartupOptions& o) {
        o.on_main_window = [this](MainWindow&) {
            shown_ = true;
            sim_.refuse(QStringLiteral("ssh"), QStringLiteral("connect"));
        };
    });
    sim_.clear_faults();
    EXPECT_TRUE(shown_);
    EXPECT_TRUE(record.terminate_shown);
    EXPECT_TRUE(record.terminate_text.startsWith(QLatin1String("Exception : "))) << record.terminate_text.toStdString();
    EXPECT_TRUE(record.terminate_text.contains(QLatin1String("127.0.0.1"))) << record.terminate_text.toStdString();
    EXPECT_EQ(record.result, 1);
}

TEST_F(StartupTest, MissingTemplateTeachFileEndsOnTheTerminateScreen) {
    tree_->remove_org();
    const RunRecord record = run();
    EXPECT_FALSE(record.main_window_shown);
    EXPECT_TRUE(record.terminate_text.startsWith(QStringLiteral("Exception : ")))
        << record.terminate_text.toStdString();
    EXPECT_TRUE(record.terminate_text.contains(QStringLiteral("org"))) << record.terminate_text.toStdString();
}

TEST_F(StartupTest, ANamedSettingsFileThatIsMissingEndsStartUpBeforeAnyConnection) {
    const QString missing = QDir(tree_->root()).filePath(QStringLiteral("pendnat.ini"));
    const RunRecord record = run([&missing](StartupOptions& o) {
        o.settings.reset();
        o.arguments = QStringList{QStringLiteral("pendant"), QStringLiteral("--settings"), missing};
    });
    EXPECT_FALSE(record.main_window_shown);
    EXPECT_TRUE(record.init_lines.isEmpty()) << record.init_lines.join('|').toStdString();
    EXPECT_EQ(record.terminate_text, QStringLiteral("Exception : settings file ") + missing +
                                         QStringLiteral(" does not exist: check the path"));
}

TEST_F(StartupTest, WrongPendantAddressEndsStartUpBeforeTheInitScreen) {
    settings_.platform = Platform::Pendant;
    int asked = 0;
    const RunRecord record = run([&asked](StartupOptions& o) {
        o.timings->address_retry = std::chrono::milliseconds(0);
        o.address_source = [&asked] {
            ++asked;
            return QStringLiteral("10.1.2.3");
        };
    });
    EXPECT_EQ(asked, 181);
    EXPECT_TRUE(record.init_lines.isEmpty());
    EXPECT_EQ(record.terminate_text, QStringLiteral("Exception : Teaching Pendant's IP address is not correct"));
    EXPECT_TRUE(record.terminate_advice.contains(settings_.pendant_address + QStringLiteral(" within about a minute")))
        << record.terminate_advice.toStdString();
}

TEST_F(StartupTest, DesktopSkipsTheAddressCheck) {
    int asked = 0;
    const RunRecord record = run([&asked](StartupOptions& o) {
        o.address_source = [&asked] {
            ++asked;
            // An empty address would count as wrong if it were asked for, so a main window
            // together with zero questions shows that the check was left out.
            return QString();
        };
    });
    EXPECT_TRUE(record.main_window_shown);
    EXPECT_EQ(asked, 0);
}

// While the init thread works, only it ends the screen: Esc and a close request change nothing;
// an end request (as on SIGTERM) stops the thread, which then ends the screen's loop.
TEST_F(StartupTest, TheInitScreenStaysUntilItsThreadEnds) {
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    settings_.command_port = probe.serverPort();
    probe.close();  // nobody listens: the thread keeps trying
    ControllerLink link;
    initWindow init(link, settings_, StartupTimings::without_fixed_waits(), tree_->working_folder());
    bool open_after_esc_and_close = false;
    QTimer::singleShot(300, &init, [&] {
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(init.dialog(), &esc);
        init.dialog()->close();
        QApplication::processEvents();
        open_after_esc_and_close = init.dialog()->isVisible();
        init.stop();
    });
    init.exec();
    EXPECT_TRUE(open_after_esc_and_close);
    // The thread's end leaves the screen up until the next one replaces it.
    EXPECT_TRUE(init.dialog()->isVisible());
    init.finish();
    EXPECT_FALSE(init.dialog()->isVisible());
    EXPECT_TRUE(init.failure().has_value());
}

TEST_F(StartupTest, KeepsTryingUntilTheControllerListens) {
    // A port nobody listens on yet; a second simulator takes it a little later.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const int port = probe.serverPort();
    probe.close();
    settings_.command_port = port;

    TempDir sim_root;
    QProcess late_sim;
    late_sim.setWorkingDirectory(qEnvironmentVariable("PENDANT_SOURCE_DIR"));
    late_sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    ControllerLink link;
    initWindow init(link, settings_, StartupTimings::without_fixed_waits(), tree_->working_folder());
    // The delay leaves time for at least one failed attempt, which the "Keep Trying" line below
    // depends on.
    QTimer::singleShot(1500, &init, [&] {
        late_sim.start(QStringLiteral("/usr/bin/python3"),
                       {QStringLiteral("-m"), QStringLiteral("sim"), QStringLiteral("--root"), sim_root.path(),
                        QStringLiteral("--command-port"), QString::number(port)});
    });
    init.exec();
    // Stopped before the expectations, so a failing ASSERT does not leave the second simulator
    // running.
    late_sim.terminate();
    late_sim.waitForFinished(10000);

    EXPECT_FALSE(init.failure().has_value()) << init.failure().value_or("");
    const QStringList lines = init.lines();
    // Opening, at least one retry line and the three last lines make five. The number of retries
    // varies, so the end is counted from the back: with seven lines, mid(4) gives the last three.
    // It is an ASSERT because the indexes below need the lines to exist.
    ASSERT_GE(lines.size(), 5) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(lines.at(0), kOpening);
    EXPECT_EQ(lines.at(1), QStringLiteral("Keep Trying to Open Robot.."));
    EXPECT_EQ(lines.mid(lines.size() - 3), (QStringList{kOpened, kSameTools, kClosing}));
    EXPECT_TRUE(link.rb_opened.load());
    // No Startup runs here to end the connection, so the test takes the client out of the link and
    // closes it itself.
    if (const auto robot = link.rb.exchange(nullptr)) robot->close();
}

}  // namespace
}  // namespace pendant::test
