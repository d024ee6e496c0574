#include "app/supervision.h"

#include "common/gui_post.h"
#include "common/app_log.h"
#include "common/guarded.h"
#include "common/stoppable_sleep.h"
#include "device/device.h"
#include "link/ssh_login.h"
#include "teach/temp_teach_data.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/shell/style.h"

#include <QLabel>
#include <QPointer>

namespace pendant {

Supervision::Supervision(MainWindow& window, const PendantSettings& settings, SupervisionHooks hooks)
    : hooks_(std::move(hooks)), window_(&window) {
    QPointer<MainWindow> win(&window);
    StyleSheetSetup style;
    style.form = &window;
    StatusLine* status_line = &window.motion_status().status_line;
    style.show_status = [status_line](const QString& text) { status_line->show(text.toStdString()); };
    style.history = window.history();
    style.msgbox = window.msgBox();
    style.login = settings.login;
    style.clock = pendant_clock_text;
    style.key_mode = [win] {
        const MainWindow* w = win.data();
        return w != nullptr ? w->I_CPU_MODE21.load() : 3;
    };
    style.Action_home = [win] {
        if (MainWindow* w = win.data()) w->Action_home();
    };
    style.reset_toolbarStyle = [win] {
        if (MainWindow* w = win.data()) w->reset_toolbarStyle();
    };
    style.set_blank_width = [win](int width) {
        MainWindow* w = win.data();
        if (w == nullptr) return;
        if (auto* blank = w->findChild<QLabel*>(QStringLiteral("menuBlankLbl"))) blank->setFixedWidth(width);
    };
    EventWatch* events = hooks_.events;
    if (events != nullptr) {
        style.login_event = [events](const QString& code, const QString& text) { events->login(code, text); };
    }
    style.set_io_model = hooks_.set_io_model;
    style.set_robot_model = hooks_.set_robot_model;
    style_ = std::make_unique<Style_sheet>(window.session(), std::move(style));
    Style_sheet* style_sheet = style_.get();
    window.hooks().Login_Open = [style_sheet] {
        run_guarded("Login_Open", [style_sheet] { style_sheet->Login_Open(); });
    };
    // The login fields are typed through the on-screen keyboard, like every other field.
    for (const char* field : {"ID_QLine", "PW_QLine"}) {
        if (auto* line = style_->login_dialog()->findChild<QWidget*>(QString::fromLatin1(field))) {
            window.route_input(line);
        }
    }

    VaroScreenSetup screen;
    screen.form = &window;
    screen.status_line = &window.motion_status().status_line;
    screen.controllerStatusLbl = window.controllerStatusLbl;
    screen.controllerResetBtn = window.controllerResetBtn;
    screen.homeToolbar = window.home_toolbar();
    screen.msgbox = window.msgBox();
    screen.style = style_sheet;
    screen.set_position = [win](const teach::RobotPosition& position) {
        MainWindow* w = win.data();
        if (w == nullptr) return;
        if (teach::tempTeachData* td = w->td.get()) td->setCurPositionList(position);
    };
    screen.set_key_mode = [win](int mode) {
        if (MainWindow* w = win.data()) w->I_CPU_MODE21.store(mode);
    };
    screen.controller_reset = [win] {
        if (MainWindow* w = win.data()) w->controllerResetBtn_clicked();
    };
    screen.print_dateTime = hooks_.print_dateTime;
    screen.show_encoder_resetter = hooks_.show_encoder_resetter;

    screen_ = std::make_unique<VaroScreen>(std::move(screen));
    poller_ =
        std::make_unique<VARO>(controller_login(settings, ControllerAccount::User), *screen_, window.motion_status());
    screen_->watch_liveness(window.motion_status().health);
    alarm_ = std::make_unique<Alarm_Checker>(poller_->shared(), window.link(), window.motion_status());
    // Closing the main window ends the run; start-up then shows the terminate screen with why.
    const auto end_run = [win, link_lost = hooks_.link_lost, events](const QString& why) {
        if (events != nullptr) events->link_lost(why);
        post_to_gui([win, link_lost, why] {
            if (link_lost) {
                link_lost(why);
            } else if (MainWindow* w = win.data()) {
                w->close();
            }
        });
    };
    link_ = std::make_unique<Socket_Checker>(
        settings, window.link(), [end_run] { end_run(QString()); }, hooks_.link_probe);
    // A channel the controller closed is a lost link: given up (no release) and the run ended.
    alarm_->on_channel_closed([&link = window.link(), end_run](const std::string& why) {
        link.give_up();
        end_run(QString::fromStdString(why));
    });
    MotionStatus& motion = window.motion_status();
    alarm_->on_ended([&motion, events](const std::string&) {
        motion.health.watcher_ended(kAlarmWatcherEndedText);
        if (events != nullptr) events->watcher_ended(kAlarmWatcherEndedText);
    });
    if (hooks_.io_refresh != nullptr) {
        io_ = std::make_unique<IO_Checker>(poller_->shared(), *hooks_.io_refresh);
        io_->on_ended([&motion, events](const std::string&) {
            motion.health.watcher_ended(kIoWatcherEndedText);
            if (events != nullptr) events->watcher_ended(kIoWatcherEndedText);
        });
    }
    if (events != nullptr || hooks_.on_record) {
        poller_->on_record([events, also = hooks_.on_record](const StatusRecord& record) {
            if (events != nullptr) events->record(record);
            if (also) also(record);
        });
    }
    if (events != nullptr) {
        // Judged only once a first record has come: before it the status was never live.
        live_timer_ = std::make_unique<QTimer>();
        live_timer_->setInterval(500);
        QObject::connect(live_timer_.get(), &QTimer::timeout, [events, &motion] {
            if (!motion.health.had_record()) return;
            events->status_live(motion.health.status_live());
        });
    }
    // From here on no motion starts and no position is taught without a live status.
    motion.health.supervise();
}

Supervision::~Supervision() { shutdown(); }

void Supervision::start(std::chrono::milliseconds poller_to_alarm) {
    if (starter_.joinable()) return;
    if (live_timer_) live_timer_->start();
    QPointer<MainWindow> win(window_);
    starter_ = std::jthread([this, poller_to_alarm, win, failed = hooks_.start_failed](std::stop_token stop) {
        try {
            start_threads(stop, poller_to_alarm);
        } catch (const std::exception& e) {
            if (stop.stop_requested()) return;
            LOG_WARNING("supervision start: {}", e.what());
            post_to_gui([win, failed, why = QString::fromStdString(e.what())] {
                if (failed) {
                    failed(why);
                } else if (MainWindow* w = win.data()) {
                    w->close();
                }
            });
        } catch (...) {
            LOG_WARNING("supervision start: unknown error");
        }
    });
}

void Supervision::start_threads(const std::stop_token& stop, std::chrono::milliseconds poller_to_alarm) {
    {
        std::stop_callback wake(stop, [this] { poller_->abort_connect(); });
        poller_->connect();
    }
    if (stop.stop_requested()) return;
    poller_->start();
    if (!sleep_for(stop, poller_to_alarm)) return;
    alarm_->start();
    {
        std::stop_callback wake(stop, [this] { link_->abort_connect(); });
        link_->connect();
    }
    if (stop.stop_requested()) return;
    link_->start();
    if (io_) {
        io_->start();
    } else {
        LOG_WARNING("I/O watcher not started: no I/O page refresh is installed");
    }
    started_.store(true);
}

void Supervision::shutdown() {
    if (starter_.joinable()) {
        starter_.request_stop();
        starter_.join();
    }
    if (!poller_) return;
    live_timer_.reset();
    poller_->disconnect();
    LOG_INFO("ssh disconnected well.");
    // A link watcher stopped here does not take its end for a lost link.
    if (link_) {
        link_->disconnect();
        LOG_INFO("socket_checker disconnected well.");
    }
    if (io_) io_->stop();
    if (alarm_) alarm_->stop();
    io_.reset();
    alarm_.reset();
    link_.reset();
    poller_.reset();
    screen_.reset();
    style_.reset();
}

std::unique_ptr<Supervision> start_supervision(MainWindow& window, const PendantSettings& settings,
                                               std::chrono::milliseconds poller_to_alarm, SupervisionHooks hooks) {
    // If start() raises, the local pointer destroys the object on the way out, and its destructor
    // stops whatever had already been started.
    auto supervision = std::make_unique<Supervision>(window, settings, std::move(hooks));
    supervision->start(poller_to_alarm);
    return supervision;
}

}  // namespace pendant
