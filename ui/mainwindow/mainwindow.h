// MainWindow: the pendant's one full-screen window. Builds the pages and owned objects in a
// fixed order, owns the top menu and the side toolbars, decides which page shows and which
// entries are usable, routes presses on input fields to the keypads and keyboards, and
// carries the status label, the controller status box and the controller reset button.
// Thread rules: GUI thread only. Worker threads reach it only through posted calls.
#pragma once

#include <QDir>
#include <QIcon>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>

#include "common/pendant_version.h"
#include "common/settings.h"
#include "ui/shell/window_frame.h"
#include "ui/shell/shared_state.h"
#include "ui/teaching/teach_panel_link.h"

class QAction;
class QLabel;
class QMessageBox;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QToolBar;

namespace pendant {
class History;
class Teaching_data;
namespace teach {
class tempTeachData;
class TeachVersions;
}  // namespace teach
namespace ui {
class Help;
class PendingIndicator;
class KeyPad;
class Keyboard;
class Keyboard_qline;
class Memo_Keyboard;
class MsgBox;
class StatusHeader;
}  // namespace ui

class ControllerReset;
class DeferredPageSwitch;
class MainWindow;
class EncoderResetter;
class EventsPage;
class SettingPage;

struct MainWindowSetup {
    SharedState state;  // the link, motion status and session every part of the window shares
    PendantSettings settings;
    QString working_folder = QDir::currentPath();  // holds org, memo.txt, asInfo.txt, history files
    PageHooks hooks;                               // installed before the page set-ups run
    // Builds the jog engine for the window (and installs its hooks); empty: no jog engine, the
    // teach panel then keeps its own speed and pitch values.
    std::function<std::unique_ptr<JogPanelLink>(MainWindow&)> make_jog{};
    // The event log's database; when set, the Home toolbar gets an Events entry and page.
    QString event_log_file{};
    // "" while the event log keeps the events, else the notice that it does not (any thread);
    // the Events entry and page show it.
    std::function<QString()> event_log_problem{};
};

class MainWindow : public WindowFrame {
    Q_OBJECT

public:
    // How often the Events entry looks whether the event log keeps the events.
    static constexpr int kEventLogWatchMs = 1000;
    static constexpr const char* VERSION = kPendantVersion;

    // Builds the window. A missing or malformed template teach file "org" raises (start-up
    // then ends on the terminate screen); any later construction failure is logged and the
    // window stays as far as it was built (see construction_error()).
    explicit MainWindow(MainWindowSetup setup, QWidget* parent = nullptr);
    ~MainWindow() override;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // --- shared objects (null when construction stopped before they were made) ---
    [[nodiscard]] ui::MsgBox* msgBox() const override { return msg_box_; }
    [[nodiscard]] QMessageBox* error_notice() const override { return error_notice_; }
    [[nodiscard]] History* history() const override { return history_.get(); }
    [[nodiscard]] Teaching_data* TeachData() const override { return teach_data_.get(); }
    // The earlier versions of every teach file this pendant changed.
    [[nodiscard]] teach::TeachVersions* teach_versions() const override { return teach_versions_.get(); }
    // The jog engine as the teaching page sees it (null when the window has none).
    [[nodiscard]] JogPanelLink* jog_link() const override { return jog_.get(); }
    // The encoder reset wizard: the status poller shows it with
    // encoder_resetter()->show_encoder_resetter.run() (any thread).
    [[nodiscard]] EncoderResetter* encoder_resetter() const { return encoder_resetter_.get(); }
    // The settings page; the status poller posts setting_page()->print_dateTime() every cycle.
    [[nodiscard]] SettingPage* setting_page() const { return setting_page_.get(); }
    [[nodiscard]] ui::Help* help() const override { return help_; }
    // "Waiting for the controller..." while a request has gone 0.3 s without its result.
    [[nodiscard]] ui::PendingIndicator* pending_indicator() const override;
    [[nodiscard]] ui::KeyPad* keypad() const override { return keypad_; }
    [[nodiscard]] ui::Keyboard* keyboard() const override { return keyboard_; }
    [[nodiscard]] ui::Keyboard_qline* keyboard_qline() const override { return keyboard_qline_; }
    [[nodiscard]] ui::Memo_Keyboard* memo_keyboard() const override { return memo_keyboard_; }
    [[nodiscard]] DeferredPageSwitch& page_switch() const { return *page_switch_; }
    void switch_page_after_loading() override;
    [[nodiscard]] bool page_switch_pending() const override;
    [[nodiscard]] PageHooks& hooks() override { return setup_.hooks; }
    [[nodiscard]] const PendantSettings& settings() const override { return setup_.settings; }
    [[nodiscard]] ControllerLink& link() const override { return setup_.state.link; }
    [[nodiscard]] MotionStatus& motion_status() const override { return setup_.state.motion; }
    [[nodiscard]] ui::Session& session() const override { return setup_.state.session; }
    [[nodiscard]] const QString& working_folder() const override { return setup_.working_folder; }

    // The construction failure that stopped the build ("" when the window is complete).
    [[nodiscard]] const QString& construction_error() const { return construction_error_; }

    [[nodiscard]] QToolBar* home_toolbar() const { return home_toolbar_; }
    // The robot's state at a glance, in the top menu on every page.
    [[nodiscard]] ui::StatusHeader* status_header() const { return status_header_; }
    [[nodiscard]] QToolBar* teaching_toolbar() const { return teaching_toolbar_; }
    [[nodiscard]] QWidget* current_page() const;

    // Routes mouse presses on `field` through eventFilter (fields of dialogs the pages own).
    void route_input(QWidget* field) override;

    // Shows `text` in the plain "ERR!" notice (non-blocking, modal to the window).
    void show_error_notice(const QString& text) override;

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // The window has closed: the start-up sequence ends its event loop.
    void closed();

public slots:
    void Action_home();
    void Action_teaching();
    void Action_tchPage();
    void Action_IOPage();
    void Action_viewerPage();
    void Action_eventsPage();
    void Action_setting();
    void check_toolbar();
    void reset_menuStyle();
    void reset_toolbarStyle();
    void loading_start() override;
    void loading_stop() override;
    void controllerResetBtn_clicked();
    void tempTeachModeBtn_clicked();
    void tempAutoModeBtn_clicked();
    [[nodiscard]] bool get_AdvanceMode() const;

    // Memo and after-sales information read at start (the settings page edits them).
    void get_asInfo();
    void set_memoFile();
    void save_memoFile();
    void clear_memoFile();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    friend class DeferredPageSwitch;

    // Construction steps.
    void build();
    void take_main_form();
    void create_status_label();
    // Throws unless start-up has opened the command channel.
    void require_command_channel() const;
    void create_owned_objects();
    void order_pages();
    void ToolBar_init();
    // The Events page and its Home toolbar entry, when an event log is configured.
    void install_events_page();
    void build_menu_right_end();
    // The "?" button of the top menu: the user guide at the page on screen.
    void install_page_help();
    void Main_init();
    void install_input_routing();
    void run_hook(const std::function<void()>& hook, const char* what);

    // Navigation helpers.
    void show_page(QWidget* page);
    void set_selected(QAction* action, bool selected);
    void open_chooser(const std::function<void(QWidget*)>& opener, QWidget* field, const char* what);

    MainWindowSetup setup_;
    QString construction_error_;
    bool navigation_ready_ = false;

    // Main form.
    QStackedWidget* pageList_ = nullptr;
    QWidget* mainPage_ = nullptr;
    QWidget* teachingPage_ = nullptr;
    QWidget* IOPage_ = nullptr;
    EventsPage* eventsPage_ = nullptr;  // null without an event log
    QAction* actionEvents_ = nullptr;
    QWidget* viewerPage_ = nullptr;
    QWidget* settingPage_ = nullptr;
    QWidget* loadingPage_ = nullptr;
    QStackedWidget* tchPosBox_ = nullptr;
    QWidget* tchFilePage_ = nullptr;
    QWidget* page_ = nullptr;
    QWidget* tchPosPage_ = nullptr;
    QPushButton* tchPosSelectBtn_ = nullptr;
    QRadioButton* tchAdvanceModeBtn_ = nullptr;
    QPlainTextEdit* memoEdit_ = nullptr;
    QToolBar* menu_ = nullptr;
    QAction* actionHome_ = nullptr;
    QAction* actionTeaching_ = nullptr;
    QAction* actionSetting_ = nullptr;
    QAction* actionLogin_ = nullptr;
    QAction* actionHelp_ = nullptr;
    QAction* actionTch_ = nullptr;
    QAction* actionIO_ = nullptr;
    QAction* actionViewer_ = nullptr;
    QToolBar* home_toolbar_ = nullptr;
    QToolBar* teaching_toolbar_ = nullptr;
    QLabel* blank_label_ = nullptr;
    ui::StatusHeader* status_header_ = nullptr;
    ui::PendingIndicator* pending_ = nullptr;
    QPointer<QWidget> last_page_;

    // Owned objects, in construction order.
    ui::MsgBox* msg_box_ = nullptr;
    QMessageBox* error_notice_ = nullptr;
    std::unique_ptr<History> history_;
    std::unique_ptr<teach::TeachVersions> teach_versions_;
    std::unique_ptr<JogPanelLink> jog_;
    std::unique_ptr<EncoderResetter> encoder_resetter_;
    std::unique_ptr<Teaching_data> teach_data_;
    ui::Help* help_ = nullptr;
    ui::KeyPad* keypad_ = nullptr;
    ui::Keyboard* keyboard_ = nullptr;
    ui::Keyboard_qline* keyboard_qline_ = nullptr;
    ui::Memo_Keyboard* memo_keyboard_ = nullptr;
    std::unique_ptr<DeferredPageSwitch> page_switch_;
    std::unique_ptr<ControllerReset> controller_reset_;
    std::unique_ptr<SettingPage> setting_page_;
};

}  // namespace pendant
