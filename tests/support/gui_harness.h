// Test harness for the pendant's screens: a private run-time tree (the staged forms, images and
// fonts beside a fresh working folder holding the template teach file), the command channel
// opened to the simulator, the main window built in-process, widgets pressed and released by
// object name, modal dialogs handled from inside their own loop, and the simulator's command log.
// GUI thread only.
#pragma once

#include <QAbstractButton>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QToolBar;

#include <functional>
#include <memory>

#include "app/startup_options.h"
#include "common/settings.h"
#include "tests/support/off_gui_thread.h"
#include "tests/support/sim_control.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"
#include "tests/support/shared_objects.h"
#include "ui/mainwindow/mainwindow.h"

namespace pendant::test {

// <tmp>/_uiFiles, image, Font (links to the staged tree) and <tmp>/dist (a fresh working
// folder with "org"); the current folder is <tmp>/dist while it lives. Fonts are registered.
class RunTree {
public:
    RunTree();
    ~RunTree();
    RunTree(const RunTree&) = delete;
    RunTree& operator=(const RunTree&) = delete;

    [[nodiscard]] QString root() const { return dir_.path(); }
    [[nodiscard]] QString working_folder() const;
    // Removes the template teach file (start-up must then end on the terminate screen).
    void remove_org() const;
    // Links the staged controller tool folders into the working folder, as the program's own
    // working folder holds them, for runs whose tool check copies them to the controller.
    void link_tool_files() const;

private:
    TempDir dir_;
    QString previous_folder_;
};

// The simulator fixture's settings (PENDANT_SETTINGS).
[[nodiscard]] PendantSettings sim_settings();
// Start-up options for an in-process run against `settings`: no fixed waits, the working
// folder of `tree`.
[[nodiscard]] StartupOptions test_startup_options(const PendantSettings& settings, const RunTree& tree);
// The same, with a terminate screen that closes itself as soon as it shows.
[[nodiscard]] StartupOptions self_closing_startup_options(const PendantSettings& settings, const RunTree& tree);

// The shared objects a window is built with, as start-up makes them: a link whose command
// channel is open to the controller of `settings` (rb_opened true), a motion status and a
// session. The channel is closed again when the object goes.
class CommandChannel : public SharedObjects {
public:
    explicit CommandChannel(const PendantSettings& settings);
    ~CommandChannel();
    CommandChannel(const CommandChannel&) = delete;
    CommandChannel& operator=(const CommandChannel&) = delete;
};

// Builds the main window against `settings` in `tree` on `channel`'s shared objects.
[[nodiscard]] std::unique_ptr<MainWindow> build_main_window(const PendantSettings& settings, const RunTree& tree,
                                                            CommandChannel& channel);

// The widget called `name` among every widget of the application (the visible one first).
[[nodiscard]] QWidget* find_widget(const QString& name);
void press(const QString& name);
void release(const QString& name);
// Presses (down) or releases a hold-to-run button as the operator's finger does: it shows down
// or up and its pressed or released signal fires, as a touch gives them.
void hold_button(QAbstractButton& button, bool down);
void click(const QString& name);
// Triggers the menu or toolbar entry (QAction) called `name`.
void trigger(const QString& name);

// Once a modal widget is open (polled from the event loop, so also inside its own loop),
// hands it to `act` once. `act` must close it.
void when_modal_opens(const std::function<void(QWidget&)>& act);

// The operator's steps on the main window, as the screens' scenarios use them:
// Logs in as the user "admin" with `password` through the login dialog.
void log_in_as_admin(MainWindow& window, const QString& password);
// Opens the tool chooser and chooses no tool (the chooser is modal: it opens after this call
// has returned).
void choose_no_tool();
// Fills the teaching page's Move To target with the simulator's `state` (its "state" object)
// moved `dx_mm` along X: the position, the joints and the posture, multi-turn 0.
void set_move_to_target(MainWindow& window, const QJsonObject& state, double dx_mm);

// The texts of a toolbar's entries, in order (not the widgets it holds, such as the page help).
[[nodiscard]] QStringList entries_of(const QToolBar& toolbar);

// Ids of the commands the simulator received since its log was last cleared, in order.
[[nodiscard]] QList<int> received_command_ids(SimControl& sim);

}  // namespace pendant::test
