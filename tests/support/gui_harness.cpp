/*
 * Sets up a run-time environment for the pendant's screens inside the test process and drives
 * those screens as an operator would. A RunTree comes first, because the window and the start-up
 * options take their working folder from it; a CommandChannel then supplies the shared objects
 * that the main window is built on. Widgets are looked up by object name across the whole
 * application, so the helpers need no pointer to a dialog. Set-up steps and lookups that fail
 * throw with the name or path concerned. Work on modal dialogs is queued through timers, so the
 * caller must let the event loop run.
 */
#include "tests/support/gui_harness.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QToolBar>
#include <QToolButton>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <stdexcept>

#include "app/startup_terminate.h"
#include "link/rblib3.h"
#include "maintenance/version.h"
#include "ui/widgets/fonts.h"
#include "ui/widgets/resource_paths.h"

namespace pendant::test {
namespace {

// An empty value counts as unset, since a path built from it would resolve against the current
// folder instead of failing here.
QString required_env(const char* name) {
    const QString value = qEnvironmentVariable(name);
    if (value.isEmpty()) throw std::runtime_error(std::string(name) + " is not set: run this test through ctest");
    return value;
}

}  // namespace

// The current folder is saved before anything changes it, so the destructor can put it back.
RunTree::RunTree() : previous_folder_(QDir::currentPath()) {
    const QDir stage(required_env("PENDANT_STAGE_DIR"));
    const QDir root(dir_.path());
    for (const char* folder : {"_uiFiles", "image", "Font"}) {
        const QString name = QString::fromLatin1(folder);
        if (!QFile::link(stage.filePath(name), root.filePath(name))) {
            throw std::runtime_error("cannot link " + stage.filePath(name).toStdString());
        }
    }
    // QFile::copy creates no folders, so the working folder has to exist before the template is
    // copied into it.
    root.mkpath(QStringLiteral("dist"));
    const QString org = QDir(required_env("PENDANT_SOURCE_DIR")).filePath(QStringLiteral("teach/org"));
    if (!QFile::copy(org, QDir(working_folder()).filePath(QStringLiteral("org")))) {
        throw std::runtime_error("cannot copy " + org.toStdString());
    }
    QDir::setCurrent(working_folder());
    // Registered once per process, by the first tree; the static keeps the result, so after a
    // failure later trees throw as well.
    static const bool fonts = ui::register_pendant_fonts(ui::font_dir()).failures.isEmpty();
    if (!fonts) throw std::runtime_error("the pendant fonts cannot be registered");
}

// This body runs before the members are destroyed, so the process has left the tree by the time
// dir_ goes.
RunTree::~RunTree() { QDir::setCurrent(previous_folder_); }

QString RunTree::working_folder() const { return QDir(dir_.path()).filePath(QStringLiteral("dist")); }

void RunTree::remove_org() const { QFile::remove(QDir(working_folder()).filePath(QStringLiteral("org"))); }

void RunTree::link_tool_files() const {
    const UpdatePaths staged =
        UpdatePaths::for_platform(false, QDir(required_env("PENDANT_STAGE_DIR")).filePath(QStringLiteral("dist")));
    const UpdatePaths working = UpdatePaths::for_platform(false, working_folder());
    // Walks the four folder members by pointer-to-member, so the same field is read from the
    // staged and the working paths. cleanPath drops a trailing slash, which a link's own name must
    // not have. A second call on the same tree throws, because the links already exist.
    for (QString UpdatePaths::*folder : {&UpdatePaths::tools_folder, &UpdatePaths::library_folder,
                                         &UpdatePaths::package_folder, &UpdatePaths::start_script_folder}) {
        const QString from = QDir::cleanPath(staged.*folder);
        if (!QFile::link(from, QDir::cleanPath(working.*folder)))
            throw std::runtime_error("cannot link " + from.toStdString());
    }
}

PendantSettings sim_settings() { return load_settings(required_env("PENDANT_SETTINGS")); }

StartupOptions test_startup_options(const PendantSettings& settings, const RunTree& tree) {
    StartupOptions options;
    options.settings = settings;
    options.timings = StartupTimings::without_fixed_waits();
    options.working_folder = tree.working_folder();
    return options;
}

StartupOptions self_closing_startup_options(const PendantSettings& settings, const RunTree& tree) {
    StartupOptions options = test_startup_options(settings, tree);
    options.on_terminate_screen = [](TerminateScreen& screen) {
        // The click waits for the event loop, after this callback has returned; with the screen as
        // context it is dropped if the screen is destroyed first.
        QTimer::singleShot(0, &screen, [&screen] { screen.close_button()->click(); });
    };
    return options;
}

CommandChannel::CommandChannel(const PendantSettings& settings) {
    auto robot = std::make_shared<Robot>(settings.controller_host.toStdString(), settings.command_port);
    // The test body runs on the GUI thread, which never talks to the controller: start-up's
    // init thread opens the channel in the program, a thread of its own does it here.
    if (!off_gui_thread([&robot] { return robot->open(); }))
        throw std::runtime_error("cannot open the command channel: " + robot->last_connect_error());
    // Stored only after a successful open, and before the flag, so whoever sees rb_opened true
    // finds a robot in the link.
    link.rb.store(robot);
    link.rb_opened.store(true);
}

CommandChannel::~CommandChannel() {
    // The exchange empties the link before closing, so a later load gets null rather than a robot
    // being closed. An already empty link skips the close.
    if (const auto robot = link.rb.exchange(nullptr)) off_gui_thread([&robot] { robot->close(); });
    link.rb_opened.store(false);
}

std::unique_ptr<MainWindow> build_main_window(const PendantSettings& settings, const RunTree& tree,
                                              CommandChannel& channel) {
    auto window =
        std::make_unique<MainWindow>(MainWindowSetup{channel.state(), settings, tree.working_folder(), {}, {}});
    // Shown at once, so find_widget prefers its visible widgets to hidden namesakes.
    window->show();
    return window;
}

QWidget* find_widget(const QString& name) {
    QWidget* hidden = nullptr;
    for (QWidget* widget : QApplication::allWidgets()) {
        if (widget->objectName() != name) continue;
        if (widget->isVisible()) return widget;
        // Remembers the first hidden match and keeps searching, since a visible namesake may still
        // follow. The result is never null.
        if (hidden == nullptr) hidden = widget;
    }
    if (hidden == nullptr) throw std::runtime_error("no widget named " + name.toStdString());
    return hidden;
}

void press(const QString& name) {
    QWidget* widget = find_widget(name);
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

void release(const QString& name) {
    // Looks the name up again, so if the press changed which namesake is visible, the release goes
    // to the one visible now.
    QWidget* widget = find_widget(name);
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

void hold_button(QAbstractButton& button, bool down) {
    // setDown only changes the button's state and emits nothing, hence the signals raised by hand
    // below; clicked is not emitted.
    button.setDown(down);
    if (down) {
        emit button.pressed();
    } else {
        emit button.released();
    }
}

void click(const QString& name) {
    press(name);
    release(name);
}

void trigger(const QString& name) {
    // Actions are not widgets, so find_widget cannot see them; they are searched as children of
    // the top-level windows, and the first match wins.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* action = widget->findChild<QAction*>(name)) {
            action->trigger();
            return;
        }
    }
    throw std::runtime_error("no action named " + name.toStdString());
}

// Call this before the step that opens the dialog, since a dialog with its own loop blocks that
// step until it closes.
void when_modal_opens(const std::function<void(QWidget&)>& act) {
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible()) return;
        // Stopped before `act` runs, because `act` may spin the event loop and would otherwise be
        // entered again. deleteLater is needed as the timer is still inside its own signal.
        poll->stop();
        poll->deleteLater();
        act(*modal);
    });
    poll->start();
}

void log_in_as_admin(MainWindow& window, const QString& password) {
    window.widget<QAction>(QStringLiteral("actionLogin"))->trigger();
    // Looked up right after trigger() returns, so this relies on the login dialog not blocking
    // there.
    qobject_cast<QRadioButton*>(find_widget(QStringLiteral("User_check")))->click();
    qobject_cast<QLineEdit*>(find_widget(QStringLiteral("ID_QLine")))->setText(QStringLiteral("admin"));
    qobject_cast<QLineEdit*>(find_widget(QStringLiteral("PW_QLine")))->setText(password);
    qobject_cast<QPushButton*>(find_widget(QStringLiteral("Login_Button")))->click();
}

void choose_no_tool() {
    // Armed before the press is queued, so the poll is already running when the chooser blocks
    // inside that press.
    when_modal_opens([](QWidget& chooser) { chooser.findChild<QPushButton*>(QStringLiteral("Sel_Tool_0"))->click(); });
    // The chooser runs its own event loop: opened after this call has returned.
    QTimer::singleShot(0, qApp, [] { press(QStringLiteral("Tch_Select_Tool")); });
}

void set_move_to_target(MainWindow& window, const QJsonObject& state, double dx_mm) {
    const QJsonArray position = state.value(QStringLiteral("position")).toArray();
    const QJsonArray joints = state.value(QStringLiteral("joints")).toArray();
    // Follows the order of the state's position array, in which Rz comes before Ry and Rx.
    const char* cartesian[] = {"Tch_Target_X",  "Tch_Target_Y",  "Tch_Target_Z",
                               "Tch_Target_Rz", "Tch_Target_Ry", "Tch_Target_Rx"};
    for (int i = 0; i < 6; ++i) {
        // Only X is shifted: with position[0] 400 and dx_mm 5 the field reads "405.000". The
        // joints stay those of the unmoved state, and a value absent from the state is written as
        // "0.000".
        window.widget<QLineEdit>(QString::fromLatin1(cartesian[i]))
            ->setText(QString::number(position[i].toDouble() + (i == 0 ? dx_mm : 0.0), 'f', 3));
        window.widget<QLineEdit>(QStringLiteral("Tch_Target_J%1").arg(i + 1))
            ->setText(QString::number(joints[i].toDouble(), 'f', 3));
    }
    window.widget<QLineEdit>(QStringLiteral("Tch_Target_Posture_1"))
        ->setText(QString::number(state.value(QStringLiteral("posture")).toInt()));
    window.widget<QLineEdit>(QStringLiteral("Tch_Target_Mt_1"))->setText(QStringLiteral("0x000000"));
}

QList<int> received_command_ids(SimControl& sim) {
    QList<int> ids;
    for (const auto& entry : sim.log(QStringLiteral("command"))) {
        const QJsonObject request = entry.toObject().value(QStringLiteral("request")).toObject();
        // Log entries whose request has no "cmd" are skipped, so the list can be shorter than the
        // log.
        if (request.contains(QStringLiteral("cmd"))) ids << request.value(QStringLiteral("cmd")).toInt();
    }
    return ids;
}

QStringList entries_of(const QToolBar& toolbar) {
    QStringList texts;
    for (QAction* action : toolbar.actions()) {
        // A toolbar shows a plain action through a QToolButton; separators and other embedded
        // widgets fail the cast and are left out.
        if (qobject_cast<QToolButton*>(toolbar.widgetForAction(action)) != nullptr) texts << action->text();
    }
    return texts;
}

}  // namespace pendant::test
