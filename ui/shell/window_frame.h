// WindowFrame: what a page sees of the window it sits in. The shared objects (the controller
// link, the motion status, the session, the teach data, history and versions, the message boxes,
// keypads and keyboards), the main form's widgets by name, the page state that navigation and
// the pages share, and the few window operations a page starts. MainWindow, which composes the
// pages, implements it, so no page depends on the window that builds it.
// Thread rules: GUI thread only (except I_CPU_MODE21). Workers reach it through posted calls.
#pragma once

#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

#include "common/settings.h"
#include "teach/temp_teach_data.h"
#include "ui/shell/shared_state.h"
#include "ui/widgets/form_loader.h"
#include "ui/widgets/input_target.h"

class QMessageBox;

namespace pendant {
class History;
class JogPanelLink;
class Teaching_data;
namespace teach {
class TeachVersions;
}  // namespace teach
namespace ui {
class Help;
class Keyboard;
class Keyboard_qline;
class KeyPad;
class Memo_Keyboard;
class MsgBox;
class PendingIndicator;
}  // namespace ui

// What the page Parts plug into navigation and input routing. Each is optional: while a
// page's own component is not installed, navigation shows the page without that step and the
// routing logs that the chooser is not available.
struct PageHooks {
    std::function<void()> redraw_position_table;          // teaching page: rebuild tchFileTblWgt
    std::function<void()> refresh_target_position;        // teaching page: refill the target fields
    std::function<void()> fill_viewer_table;              // viewer page: fill from td and the file name
    std::function<void()> teaching_page_setup;            // construction: teaching page set-up
    std::function<void()> jog_setup;                      // construction: jog set-up
    std::function<void()> io_page_setup;                  // construction: I/O page set-up
    std::function<void(QWidget*)> open_posture_chooser;   // setPosture.ui
    std::function<void(QWidget*)> open_multiturn_editor;  // setCrossoverCounter.ui
    std::function<void(QWidget*)> open_tool_chooser;      // setTool.ui
    std::function<void()> Login_Open;                     // Login entry
};

class WindowFrame : public QMainWindow {
public:
    static constexpr int SCREEN_WIDTH = 1280;
    static constexpr int SCREEN_HEIGHT = 800;

    explicit WindowFrame(QWidget* parent = nullptr) : QMainWindow(parent) {}
    ~WindowFrame() override = default;
    WindowFrame(const WindowFrame&) = delete;
    WindowFrame& operator=(const WindowFrame&) = delete;

    // --- state (GUI thread, except I_CPU_MODE21) ---
    int TOOLBAR_INDEX = 100;  // 0 Home toolbar, 1 Teaching toolbar, 3 Settings, 100 none
    bool flag = false;        // came from Home or Settings rather than the viewer
    QString mode = QStringLiteral("advanced");
    QString check_jog_view;  // "", "jog", "jog_fail", "view", "view_fail"
    int fileClickedAtLeastOnce = 0;
    int posClickedAtLeastOnce = 0;
    std::atomic<int> I_CPU_MODE21{3};  // key switch: 3 teach, 0 auto; the status poller writes it
    ui::InputTarget obj_target;        // field the open keypad or keyboard writes into

    // Written by other components: short messages, the controller's state, the reset button.
    QLabel* statusLbl = nullptr;
    QLabel* controllerStatusLbl = nullptr;
    QPushButton* controllerResetBtn = nullptr;

    // The open teach file's working copy (null until one is opened).
    std::unique_ptr<teach::tempTeachData> td;

    // --- shared objects (null when the window's construction stopped before they were made) ---
    [[nodiscard]] virtual ui::MsgBox* msgBox() const = 0;
    [[nodiscard]] virtual QMessageBox* error_notice() const = 0;
    [[nodiscard]] virtual History* history() const = 0;
    [[nodiscard]] virtual Teaching_data* TeachData() const = 0;
    // The earlier versions of every teach file this pendant changed.
    [[nodiscard]] virtual teach::TeachVersions* teach_versions() const = 0;
    // The jog engine as the teaching page sees it (null when the window has none).
    [[nodiscard]] virtual JogPanelLink* jog_link() const = 0;
    [[nodiscard]] virtual ui::Help* help() const = 0;
    // "Waiting for the controller..." while a request has gone 0.3 s without its result.
    [[nodiscard]] virtual ui::PendingIndicator* pending_indicator() const = 0;
    [[nodiscard]] virtual ui::KeyPad* keypad() const = 0;
    [[nodiscard]] virtual ui::Keyboard* keyboard() const = 0;
    [[nodiscard]] virtual ui::Keyboard_qline* keyboard_qline() const = 0;
    [[nodiscard]] virtual ui::Memo_Keyboard* memo_keyboard() const = 0;
    [[nodiscard]] virtual PageHooks& hooks() = 0;
    [[nodiscard]] virtual const PendantSettings& settings() const = 0;
    [[nodiscard]] virtual ControllerLink& link() const = 0;
    [[nodiscard]] virtual MotionStatus& motion_status() const = 0;
    [[nodiscard]] virtual ui::Session& session() const = 0;
    // Holds org, memo.txt, asInfo.txt and the history files.
    [[nodiscard]] virtual const QString& working_folder() const = 0;

    // A widget or action of the main form by object name and kind; throws ui::FormError
    // naming it when it is missing or of another kind.
    template <class T>
    [[nodiscard]] T* widget(const QString& name) const {
        T* found = findChild<T*>(name);
        if (found == nullptr) throw_missing(name, T::staticMetaObject.className());
        return found;
    }

    // Routes mouse presses on `field` through the window's input routing (fields of dialogs
    // the pages own).
    virtual void route_input(QWidget* field) = 0;
    // Shows `text` in the plain "ERR!" notice (non-blocking, modal to the window).
    virtual void show_error_notice(const QString& text) = 0;
    // The loading page while a heavier page is being built.
    virtual void loading_start() = 0;
    virtual void loading_stop() = 0;
    // Shows the loading page now and the page that check_jog_view names on the next tick, so
    // the loading page gets painted meanwhile.
    virtual void switch_page_after_loading() = 0;
    // True while such a switch has not happened yet.
    [[nodiscard]] virtual bool page_switch_pending() const = 0;

private:
    [[noreturn]] static void throw_missing(const QString& name, const char* kind);
};

}  // namespace pendant
