// initWindow: the start-up screen (init.ui) and its init thread, which creates the link's
// command-channel client rb, opens it (retrying once a second), brings the controller-side tools
// to this pendant's version, and writes its progress on the screen: its lines, and under the
// title the step it is at in the operator's words. The screen closes itself when the thread ends.
// Thread rules: construct, exec() and destroy in the GUI thread; the init thread only posts
// its lines and the closing to the GUI thread, and writes the link's rb and rb_opened.
#pragma once

#include "app/startup_options.h"
#include "common/settings.h"
#include "link/controller_link.h"
#include "ui/widgets/form_loader.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

class QDialog;
class QEventLoop;
class QLabel;
class QTextEdit;

namespace pendant {

inline constexpr const char* INIT_OPENING = "Opening Robot... ";
inline constexpr const char* INIT_KEEP_TRYING = "Keep Trying to Open Robot..";
inline constexpr const char* INIT_OPENED = "Robot is Opened Successfully.";
inline constexpr const char* INIT_CLOSING = "KVP will start soon.. Please Wait!";

class initWindow : public QObject {
    Q_OBJECT

public:
    // Loads and styles the init form and starts the init thread. `working_folder` holds the
    // local tool files and version file of the tool check; `link` receives the opened client and
    // must outlive this object.
    initWindow(ControllerLink& link, PendantSettings settings, StartupTimings timings, QString working_folder,
               QObject* parent = nullptr);
    ~initWindow() override;  // stops the init thread (waking its waits) and joins it
    initWindow(const initWindow&) = delete;
    initWindow& operator=(const initWindow&) = delete;

    // Shows the screen and runs an event loop until the init thread ends. The screen stays up
    // afterwards, so that nothing but the next screen replaces it: finish() takes it away.
    int exec();
    // Takes the screen away (once the main window is up, or on the way to the terminate screen).
    void finish();

    [[nodiscard]] QDialog* dialog() const;
    [[nodiscard]] QTextEdit* textEdit() const { return text_edit_; }
    // The label under the title that names the step start-up is at.
    [[nodiscard]] QLabel* step_label() const { return step_label_; }
    // The lines shown so far, and every step named so far (GUI thread).
    [[nodiscard]] QStringList lines() const { return lines_; }
    [[nodiscard]] QStringList steps() const { return steps_; }
    // The error that ended the init thread early, if any (read after exec() returned).
    [[nodiscard]] std::optional<std::string> failure() const;

    // Appends a progress line; any thread (posted to the GUI thread).
    void append(const QString& line);
    // Names the step start-up is at; any thread (posted to the GUI thread).
    void show_step(const QString& step);
    // Asks the init thread to give up (wakes its waits); the form then closes with a failure.
    void stop() { thread_.request_stop(); }

protected:
    // Keeps the screen open against Esc and the window manager's close until the thread ends.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void thread_init(std::stop_token stop);
    // The controller tool version check and, when the versions differ, the tool update.
    void check_controller_tools(std::stop_token stop);
    void close_from_thread();

    ControllerLink& link_;
    PendantSettings settings_;
    StartupTimings timings_;
    QString working_folder_;
    ui::Form form_;
    QTextEdit* text_edit_ = nullptr;
    QLabel* step_label_ = nullptr;
    QStringList lines_;
    QStringList steps_;
    mutable std::mutex failure_mutex_;
    std::optional<std::string> failure_;
    bool closed_ = false;  // the init thread has asked to close the form (GUI thread)
    QPointer<QEventLoop> loop_;
    std::jthread thread_;  // last: stopped and joined before the members it uses go
};

}  // namespace pendant
