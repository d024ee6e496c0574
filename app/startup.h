// The program's life: start-up in its fixed order (data files, icon, terminate screen, fonts,
// address check, init screen with the command channel, devices, main window, background
// threads), the event loop, and shutdown (permission release, remote shells closed), which
// always ends on the terminate screen with the reason.
// Thread rules: GUI thread only; request_end() may also come from the signal notifier.
#pragma once

#include "app/event_watch.h"
#include "app/startup_options.h"
#include "app/terminate_words.h"
#include "common/settings.h"
#include "device/event_log.h"
#include "link/controller_link.h"
#include "motion/motion_status.h"
#include "plant/plant_node.h"
#include "ui/shell/session.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

class QEventLoop;

namespace pendant {

class GuiStallWatchdog;
class MainWindow;
class IoRefresh;
class StatusHeaderFeed;
class Supervision;
class TerminateScreen;
class initWindow;

// Creates "Infolog" and "memo.txt" in `folder` when they are missing; existing files are
// left as they are.
void ensure_data_files(const QString& folder);

class Startup : public QObject {
    Q_OBJECT

public:
    explicit Startup(StartupOptions options, QObject* parent = nullptr);
    ~Startup() override;

    // Start-up, event loop, shutdown and terminate screen. Returns the terminate screen's
    // event loop result, or 1 when not even the terminate screen could be loaded.
    int run();

    // Ends the program the orderly way (operator or system request): closes the main
    // window, or stops start-up, or closes the terminate screen.
    void request_end();

    [[nodiscard]] const QString& terminate_message() const { return message_; }
    // What the terminate screen says below the message.
    [[nodiscard]] QString terminate_advice_text() const { return terminate_advice(cause_, required_address_); }
    [[nodiscard]] const QStringList& init_lines() const { return init_lines_; }
    [[nodiscard]] const QStringList& init_steps() const { return init_steps_; }
    [[nodiscard]] MainWindow* main_window() const { return window_.get(); }
    [[nodiscard]] TerminateScreen* terminate_screen() const { return terminate_.get(); }
    [[nodiscard]] const ControllerLink& link() const { return link_; }
    // The GUI stall watchdog of the run (from the start of run() to its end).
    [[nodiscard]] GuiStallWatchdog* gui_watchdog() const { return watchdog_.get(); }
    // The plant link of the run, or null.
    [[nodiscard]] const plant::PlantNode* plant_link() const { return plant_.get(); }

private:
    void start();
    int run_event_loop();
    // Closes every open message box and dialog of the running window (answering No).
    void close_open_dialogs();
    static void close_modal_widgets();
    // The link watcher lost the controller: the terminate screen says so.
    void end_on_lost_link(const QString& host, const QString& why);
    // Supervision could not be started: the terminate screen says why.
    void end_on_failed_start(const QString& why);
    void release_and_disconnect();
    void stop_everything();
    // Device_init (the controller's clock, the pendant's lamp and vibration) on the controller
    // service.
    void start_devices();
    // Opens the event log in the working folder and tells it what the operator sees.
    void start_event_log(const PendantSettings& settings);
    void follow_pages_for_events();
    // Shows the plant link's problem on the settings page whenever it changes.
    void watch_plant_problem();

    StartupOptions options_;
    QString working_folder_;
    QString message_;
    TerminateCause cause_ = TerminateCause::Closed;
    QString required_address_;
    QStringList init_lines_;
    QStringList init_steps_;
    bool end_requested_ = false;
    // While an end is asked for: closes every box that opens, until the program's loop returns.
    std::unique_ptr<QTimer> end_sweeper_;
    static constexpr int kEndSweepMs = 50;
    // The shared objects of the run, created once here and handed to every part that uses them;
    // declared before the parts so that they outlive them.
    ControllerLink link_;
    MotionStatus motion_status_;
    ui::Session session_;
    // The event log, the watch that feeds it, and the page on screen for its entries (the GUI
    // thread writes it, any reporting thread reads it).
    std::atomic<std::shared_ptr<const QString>> event_page_{std::make_shared<const QString>()};
    // The plant link (null while [plant] broker is empty); it outlives the event log that feeds it.
    std::unique_ptr<plant::PlantNode> plant_;
    // Reads the plant link's problem (an atomic text) for the settings page, once a second.
    std::unique_ptr<QTimer> plant_problem_timer_;
    std::unique_ptr<events::EventLog> event_log_;
    std::unique_ptr<EventWatch> event_watch_;
    std::unique_ptr<TerminateScreen> terminate_;
    std::unique_ptr<initWindow> init_;
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<IoRefresh> io_refresh_;  // the I/O watcher's view of the window's IOSet
    // Told by the poller: declared before supervision_, so it outlives it.
    std::unique_ptr<StatusHeaderFeed> header_feed_;
    std::unique_ptr<Supervision> supervision_;
    QPointer<QEventLoop> loop_;
    std::unique_ptr<GuiStallWatchdog> watchdog_;
};

}  // namespace pendant
