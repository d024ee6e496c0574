#include "app/startup.h"
#include "app/status_header_feed.h"

#include "app/init_window.h"
#include "app/plant_feed.h"
#include "app/plant_screen.h"
#include "teach/teach_versions.h"
#include "app/startup_address.h"
#include "app/gui_stall_watchdog.h"
#include "app/supervision.h"
#include "app/startup_terminate.h"
#include "common/app_log.h"
#include "common/guarded.h"
#include "device/device.h"
#include "link/rblib3.h"
#include "ui/widgets/fonts.h"
#include "app/io_watcher_refresh.h"
#include "ui/encoder/encoder_resetter.h"
#include "ui/jog/jog.h"
#include "app/window_jog.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/settings/setting_page.h"
#include "ui/teaching/teaching_page_wiring.h"
#include "ui/widgets/resource_paths.h"

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QIcon>
#include <QStackedWidget>

#include <iostream>
#include <string_view>
#include <stdexcept>

namespace pendant {

void ensure_data_files(const QString& folder) {
    for (const char* name : {"Infolog", "memo.txt"}) {
        QFile file(QDir(folder).filePath(QString::fromLatin1(name)));
        if (file.exists()) continue;
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
            std::cerr << "cannot create " << file.fileName().toStdString() << ": " << file.errorString().toStdString()
                      << '\n';
        }
    }
}

Startup::Startup(StartupOptions options, QObject* parent)
    : QObject(parent),
      options_(std::move(options)),
      working_folder_(options_.working_folder.isEmpty() ? QDir::currentPath() : options_.working_folder) {}

Startup::~Startup() { stop_everything(); }

int Startup::run() {
    const bool quit_on_last = QApplication::quitOnLastWindowClosed();
    // The program ends when its own sequence says so, not when a screen happens to close.
    QApplication::setQuitOnLastWindowClosed(false);
    watchdog_ = std::make_unique<GuiStallWatchdog>();
    try {
        start();
        run_event_loop();
    } catch (const std::exception& e) {
        std::cerr << "Exception : " << e.what() << '\n';
        LOG_WARNING("start-up or run ended by an error: {}", e.what());
        message_ = QStringLiteral("Exception : ") + QString::fromStdString(e.what());
        cause_ =
            std::string_view(e.what()) == ADDRESS_ERROR_TEXT ? TerminateCause::AddressMissing : TerminateCause::Failed;
    }
    release_and_disconnect();
    stop_everything();

    int result = 1;
    if (terminate_) {
        if (options_.on_terminate_screen) options_.on_terminate_screen(*terminate_);
        if (end_requested_) terminate_->close_screen(0);
        result = terminate_->run(message_, terminate_advice_text());
    }
    QApplication::setQuitOnLastWindowClosed(quit_on_last);
    // A run ended by an error (a failed start, a lost controller) says so to whoever started it.
    if (!message_.isEmpty() && result == 0) result = 1;
    return result;
}

void Startup::start() {
    QApplication::setWindowIcon(QIcon(ui::image_path(QStringLiteral("Main/menubar.png"))));
    terminate_ = std::make_unique<TerminateScreen>();
    ui::register_pendant_fonts(ui::font_dir());

    const SettingsLocation settings_file = settings_location(options_.arguments);
    const PendantSettings settings = options_.settings ? *options_.settings : load_settings(settings_file);
    const StartupTimings timings = options_.timings ? *options_.timings : load_startup_timings(settings_file.path);

    required_address_ = settings.pendant_address;
    if (settings.on_pendant_hardware()) {
        wait_for_pendant_address(settings.pendant_address, options_.address_source, timings.address_retry);
    }

    start_event_log(settings);
    plant_ = start_plant_link(settings, working_folder_);
    if (plant::PlantNode* plant = plant_.get()) {
        event_log_->follow([plant](const events::EventRecord& event, bool ends) { plant->event(event, ends); });
    }

    init_ = std::make_unique<initWindow>(link_, settings, timings, working_folder_);
    if (options_.on_init_window) options_.on_init_window(*init_);
    if (end_requested_) init_->stop();
    init_->exec();
    init_lines_ = init_->lines();
    init_steps_ = init_->steps();
    if (const auto failure = init_->failure()) {
        init_->finish();
        throw std::runtime_error(*failure);
    }
    if (const std::shared_ptr<Robot> robot = link_.rb.load()) {
        EventWatch* events = event_watch_.get();
        robot->on_motion_refused(
            [events](std::string_view method, const std::string& request, const CommandResult& result) {
                events->motion_refused(method, request, result);
            });
    }

    install_device(std::make_unique<Device>(
        settings, settings.on_pendant_hardware() ? open_pendant_hardware() : DeviceParts{}, working_folder_));
    start_devices();

    window_ = std::make_unique<MainWindow>(MainWindowSetup{{link_, motion_status_, session_},
                                                           settings,
                                                           working_folder_,
                                                           {},
                                                           make_window_jog,
                                                           event_log_->path(),
                                                           [log = event_log_.get()] { return log->not_kept_text(); }});
    follow_pages_for_events();
    if (plant::PlantNode* plant = plant_.get(); plant != nullptr && window_->teach_versions() != nullptr) {
        window_->teach_versions()->follow([plant](const std::string& program, const teach::TeachVersion& version) {
            plant->teach_change(plant_teach_change(program, version));
        });
    }
    if (plant_) watch_plant_problem();
    window_->show();
    // Painted before the init screen goes, so that the screen is never left empty between them.
    window_->repaint();
    init_->finish();
    if (options_.on_main_window) options_.on_main_window(*window_);

    // The status poller, then after timings.poller_to_alarm the alarm, link and I/O watchers.
    SupervisionHooks hooks;
    MainWindow* window = window_.get();
    hooks.show_encoder_resetter = [window] {
        if (window->encoder_resetter() != nullptr) window->encoder_resetter()->show_encoder_resetter.run();
    };
    hooks.print_dateTime = [window] {
        if (window->setting_page() != nullptr) window->setting_page()->print_dateTime();
    };
    if (TeachingPages* pages = teaching_pages_of(*window)) {
        io_refresh_ = std::make_unique<IoWatcherRefresh>(pages->io_refresh());
        hooks.io_refresh = io_refresh_.get();
        hooks.set_io_model = [pages](const QString& code) { pages->io().set_model(code); };
    }
    hooks.set_robot_model = [window](const QString& model_name) {
        if (jog* engine = jog_engine_of(*window)) engine->set_robot_model(model_name);
        if (window->encoder_resetter() != nullptr) window->encoder_resetter()->set_robot_model(model_name);
    };
    hooks.link_probe = options_.link_probe;
    hooks.events = event_watch_.get();
    header_feed_ = std::make_unique<StatusHeaderFeed>(*window, motion_status_.health, event_watch_.get());
    hooks.on_record = [plant = plant_.get(), header = header_feed_.get()](const StatusRecord& record) {
        header->record(record);
        if (plant != nullptr) plant->status(plant_state(record, QDateTime::currentMSecsSinceEpoch()));
    };
    hooks.link_lost = [this, host = settings.controller_host](const QString& why) { end_on_lost_link(host, why); };
    hooks.start_failed = [this](const QString& why) { end_on_failed_start(why); };
    supervision_ = start_supervision(*window, settings, timings.poller_to_alarm, std::move(hooks));
}

void Startup::start_devices() {
    // The controller's clock is set over its shell (and the pendant vibrates once it is): on the
    // remote lane, while the main window comes up. A controller whose shell cannot be reached
    // ends the run, as every other start-up step that needs it does.
    ControllerService::Ticket ticket;
    ticket.name = "Controller clock";
    ticket.lane = ControllerService::Lane::Remote;
    ticket.owner = this;
    link_.service().submit<bool>(
        this, std::move(ticket),
        [] {
            device().Device_init();
            return true;
        },
        [this](const RequestReply<bool>& reply) {
            if (reply.outcome != RequestOutcome::Failed) return;
            LOG_WARNING("start-up: devices: {}", reply.error);
            end_on_failed_start(QString::fromStdString(reply.error));
        });
}

void Startup::start_event_log(const PendantSettings& settings) {
    const auto context = [this] {
        events::EventContext where;
        where.page = *event_page_.load();
        if (session_.login_check.load() == 1) {
            const auto authority = session_.Authority.load();
            const auto user = session_.User_Name.load();
            where.operator_name =
                QString::fromStdString((authority ? *authority : std::string()) + " " + (user ? *user : std::string()))
                    .trimmed();
        }
        return where;
    };
    event_log_ = std::make_unique<events::EventLog>(
        QDir(working_folder_).filePath(QString::fromLatin1(events::EventLog::kFileName)), settings.event_log.max_events,
        context, [] { return pendant_clock_ms(); });
    event_watch_ = std::make_unique<EventWatch>(*event_log_);
}

void Startup::watch_plant_problem() {
    plant_problem_timer_ = std::make_unique<QTimer>();
    plant_problem_timer_->setInterval(1000);
    connect(plant_problem_timer_.get(), &QTimer::timeout, this, [this, shown = std::string()]() mutable {
        run_guarded("plant link on screen", [&] {
            if (!plant_ || !window_) return;
            plant_->context(plant_context(*window_));
            const std::string problem = plant_->problem();
            if (problem == shown || window_->setting_page() == nullptr) return;
            shown = problem;
            window_->setting_page()->show_plant_problem(QString::fromStdString(problem));
        });
    });
    plant_problem_timer_->start();
}

void Startup::follow_pages_for_events() {
    auto* pages = window_->findChild<QStackedWidget*>(QStringLiteral("pageList"));
    if (pages == nullptr) return;
    const auto remember = [this, pages] {
        const QWidget* page = pages->currentWidget();
        event_page_.store(std::make_shared<const QString>(page != nullptr ? page->objectName() : QString()));
    };
    connect(pages, &QStackedWidget::currentChanged, this, remember);
    remember();
}

int Startup::run_event_loop() {
    QEventLoop loop;
    loop_ = &loop;
    connect(window_.get(), &MainWindow::closed, &loop, [&loop] { loop.exit(0); });
    if (end_requested_ || !window_->isVisible()) return 0;
    return loop.exec();
}

void Startup::request_end() {
    end_requested_ = true;
    if (init_) init_->stop();
    close_open_dialogs();
    // A box that opens after this (a notice posted before the end was asked for, one opened as
    // the window closes) would run an event loop of its own that nothing ends: keep closing
    // them until the program's loop has returned.
    if (!end_sweeper_) {
        end_sweeper_ = std::make_unique<QTimer>();
        end_sweeper_->setInterval(kEndSweepMs);
        connect(end_sweeper_.get(), &QTimer::timeout, this, [] { close_modal_widgets(); });
        end_sweeper_->start();
    }
    if (window_ && window_->isVisible()) window_->close();
    if (terminate_) terminate_->close_screen(0);
}

void Startup::close_modal_widgets() {
    // An open message box or dialog runs its own event loop on top of the program's: close
    // them, innermost first, so the program's loop can end. A question closed this way counts
    // as answered No, so nothing starts moving on the way out.
    for (int open = 0; open < 16; ++open) {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr) break;
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->reject();
        } else {
            modal->close();
        }
    }
}

void Startup::close_open_dialogs() {
    if (window_ && window_->isVisible()) close_modal_widgets();
}

void Startup::end_on_lost_link(const QString& host, const QString& why) {
    message_ = lost_link_message(host, why);
    cause_ = TerminateCause::LinkLost;
    close_open_dialogs();
    if (window_) window_->close();
}

void Startup::end_on_failed_start(const QString& why) {
    message_ = QStringLiteral("Exception : ") + why;
    cause_ = TerminateCause::Failed;
    close_open_dialogs();
    if (window_) window_->close();
}

void Startup::release_and_disconnect() {
    // Whatever fails here must not keep the terminate screen away: the first failure ends
    // this list, and the rest is left to the process end.
    try {
        // close() releases the permission within a bounded time (none on a link given up as
        // lost) and wakes any call still waiting on a silent controller.
        if (const std::shared_ptr<Robot> robot = link_.rb.load()) {
            robot->close();
            LOG_INFO("robot permission released and command channel closed.");
        }
        // Closes the poller's and the link watcher's remote shells and logs each.
        if (supervision_) supervision_->shutdown();
    } catch (const std::exception& e) {
        LOG_WARNING("shutdown: {}", e.what());
    }
}

void Startup::stop_everything() {
    // Threads first (supervision, the window's workers, the init thread, device waits), then
    // the channel. The device stops first so an alert that is sounding is cut short.
    device().stop();
    plant_problem_timer_.reset();
    supervision_.reset();
    header_feed_.reset();
    io_refresh_.reset();
    window_.reset();
    init_.reset();
    if (const std::shared_ptr<Robot> robot = link_.rb.exchange(nullptr)) {
        robot->on_motion_refused({});
        robot->close();
    }
    link_.rb_opened.store(false);
    // Last: every report of the run is written before the program ends.
    event_watch_.reset();
    event_log_.reset();
    // After the log, whose writer may still report to it; its session ends with a death
    // certificate within about a second.
    plant_.reset();
}

}  // namespace pendant
