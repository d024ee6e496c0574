/*
 * Runs start-up on a worker thread while the GUI thread shows its progress. The constructor builds
 * the screen and starts the thread; exec() then holds the caller in a local event loop. The worker
 * connects to the controller, checks the tools there and touches the widgets only through calls
 * queued to the GUI thread. Its last queued call ends the loop, on success and on failure alike,
 * so a caller learns the outcome from failure() and not from the result of exec().
 */
#include "app/init_window.h"

#include "common/stoppable_sleep.h"
#include "common/app_log.h"
#include "link/rblib3.h"
#include "maintenance/version.h"
#include "ui/widgets/resource_paths.h"

#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QTextEdit>

#include <stdexcept>

namespace pendant {
namespace {

// Used both for a wait cut short and in the handler of thread_init(), so a stop reads the same in
// failure() wherever it struck.
constexpr const char* kInterrupted = "start-up was interrupted";

}  // namespace

initWindow::initWindow(ControllerLink& link, PendantSettings settings, StartupTimings timings, QString working_folder,
                       QObject* parent)
    : QObject(parent),
      link_(link),
      settings_(std::move(settings)),
      timings_(timings),
      working_folder_(std::move(working_folder)),
      form_(ui::Form::load(QStringLiteral("init.ui"))) {
    QDialog* screen = dialog();
    screen->setWindowTitle(QStringLiteral("VARO Wizard"));
    screen->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    screen->setGeometry(0, 0, 1280, 800);
    screen->setFixedSize(1280, 800);
    // Adds to the form's own style sheet instead of replacing it. The object name in the selector
    // keeps the background picture off the child widgets.
    screen->setStyleSheet(screen->styleSheet() +
                          QStringLiteral("\nQDialog#%1 { border-image: url(%2); }")
                              .arg(screen->objectName(), ui::image_path(QStringLiteral("Main/home_loading.png"))));
    text_edit_ = form_.get<QTextEdit>(QStringLiteral("textEdit"));
    text_edit_->setGeometry(780, 100, 480, 260);
    text_edit_->setReadOnly(true);
    text_edit_->setStyleSheet(
        QStringLiteral("QTextEdit { font-family: \"esamanru\"; font-size: 16pt; font-weight: bold; color: #FFFFFF;"
                       " background: transparent; border: none; padding: 10px; }"));
    // Under the title, where an operator looks: the step start-up is at, in words.
    step_label_ = new QLabel(screen);
    step_label_->setObjectName(QStringLiteral("initStepLbl"));
    step_label_->setGeometry(80, 470, 1100, 44);
    step_label_->setStyleSheet(QStringLiteral(
        "QLabel { font-family: \"esamanru\"; font-size: 18pt; color: #BFD0EA; background: transparent; }"));
    step_label_->setText(QStringLiteral("Connecting to the controller %1...").arg(settings_.controller_host));
    // Only the init thread ends this screen: Esc or the window manager's close would leave
    // start-up half done while the thread goes on.
    screen->installEventFilter(this);
    // Started last, since the thread reads the settings and posts to the text field and label set
    // up above.
    thread_ = std::jthread([this](std::stop_token stop) { thread_init(stop); });
}

bool initWindow::eventFilter(QObject* watched, QEvent* event) {
    // Once closed_ is set, the filter steps aside and close and Esc work as usual.
    if (watched != dialog() || closed_) return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::Close) {
        // Swallowing the event is not enough: a close event starts out accepted, and Qt would
        // still hide the window unless it is ignored.
        event->ignore();
        return true;
    }
    // QDialog turns Esc into reject(), which would hide the screen without any close event.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) return true;
    return QObject::eventFilter(watched, event);
}

initWindow::~initWindow() {
    thread_.request_stop();
    if (thread_.joinable()) thread_.join();
}

QDialog* initWindow::dialog() const { return qobject_cast<QDialog*>(form_.root()); }

int initWindow::exec() {
    if (closed_) return QDialog::Accepted;
    // Not QDialog::exec(): its end hides the screen, and until the main window has been built
    // and shown the pendant would show nothing (a black screen) instead.
    dialog()->show();
    QEventLoop loop;
    // loop_ is a QPointer and turns null when this local loop goes out of scope, so a closing call
    // that arrives later finds no dangling loop.
    loop_ = &loop;
    // No wake-up can be lost here: closed_ changes only in a call delivered on this thread, so a
    // closing posted just before simply waits in the queue until the loop runs.
    if (!closed_) loop.exec();
    return QDialog::Accepted;
}

void initWindow::finish() { dialog()->hide(); }

std::optional<std::string> initWindow::failure() const {
    std::lock_guard lock(failure_mutex_);
    return failure_;
}

void initWindow::append(const QString& line) {
    LOG_INFO("init: {}", line.toStdString());
    // The line is captured by value because the call runs after append() has returned. With `this`
    // as the context, Qt drops calls still pending when the object is destroyed.
    QMetaObject::invokeMethod(
        this,
        [this, line] {
            lines_ << line;
            text_edit_->append(line);
        },
        Qt::QueuedConnection);
}

void initWindow::show_step(const QString& step) {
    LOG_INFO("init step: {}", step.toStdString());
    QMetaObject::invokeMethod(
        this,
        [this, step] {
            steps_ << step;
            step_label_->setText(step);
        },
        Qt::QueuedConnection);
}

void initWindow::close_from_thread() {
    // Queued like the progress lines, so whatever the init thread posted before it is on the
    // screen before the loop ends.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Set before the loop is told to exit, and also when no loop runs yet; exec() then
            // returns at once.
            closed_ = true;
            if (loop_) loop_->exit(0);
        },
        Qt::QueuedConnection);
}

void initWindow::check_controller_tools(std::stop_token stop) {
    // Must be declared before the stop callback. The callback is then destroyed first, and its
    // destructor waits for a running abort(), so abort() cannot reach a destroyed update.
    VersionUpdate update(settings_, working_folder_);
    // A shutdown during the check or the copies shuts the remote shell down, which ends them.
    std::stop_callback wake(stop, [&update] { update.abort(); });
    check_and_update_tools(
        update, [this](const QString& line) { append(line); }, [this](const QString& step) { show_step(step); });
}

void initWindow::thread_init(std::stop_token stop) {
    try {
        const std::string host = settings_.controller_host.toStdString();
        append(QString::fromLatin1(INIT_OPENING) + settings_.controller_host);
        const QString connecting = QStringLiteral("Connecting to the controller %1...").arg(settings_.controller_host);
        show_step(connecting);
        auto robot = std::make_shared<Robot>(host, settings_.command_port);
        // A silent controller must not hold a caller (the screen, a watcher, shutdown) for long.
        robot->set_reply_timeout(std::chrono::milliseconds(settings_.reply_timeout_ms));
        // The client is published before it is connected, so a non-null rb does not mean a usable
        // link; rb_opened tells that.
        link_.rb.store(robot);
        link_.rb_opened.store(false);

        bool opened = robot->open();
        link_.rb_opened.store(opened);
        // There is no limit on the attempts: a controller that starts later than the pendant is
        // waited for until it answers or a stop is requested.
        for (int attempts = 1; !opened; ++attempts) {
            opened = robot->open();
            link_.rb_opened.store(opened);
            // True for attempts 1, 11, 21 and so on, which keeps a long wait from flooding the
            // screen and the log.
            if (attempts % 10 == 1) {
                append(QString::fromLatin1(INIT_KEEP_TRYING));
                if (!opened)
                    show_step(connecting +
                              QStringLiteral(" not answering yet, trying again (attempt %1)").arg(attempts));
                if (!opened)
                    LOG_INFO("init: controller {}:{}: {}", host, settings_.command_port, robot->last_connect_error());
            }
            // sleep_for() gives false when the stop cuts the wait; throwing leaves all the
            // remaining steps through the one handler below.
            if (!sleep_for(stop, timings_.open_retry)) throw std::runtime_error(kInterrupted);
        }

        if (!sleep_for(stop, timings_.after_open)) throw std::runtime_error(kInterrupted);
        append(QString::fromLatin1(INIT_OPENED));
        check_controller_tools(stop);
        if (!sleep_for(stop, timings_.before_closing_line)) throw std::runtime_error(kInterrupted);
        show_step(QStringLiteral("Starting the pendant..."));
        append(QString::fromLatin1(INIT_CLOSING));
        if (!sleep_for(stop, timings_.before_close)) throw std::runtime_error(kInterrupted);
    } catch (const std::exception& e) {
        LOG_WARNING("init thread: {}", e.what());
        // The GUI thread may call failure() at any time, hence the lock. The text is stored before
        // the closing is posted, so it is there when exec() returns.
        std::lock_guard lock(failure_mutex_);
        // A shutdown that cut a remote step short says so, not which step it cut.
        failure_ = stop.stop_requested() ? std::string(kInterrupted) : std::string(e.what());
    }
    // Reached after success and after a caught error; without it exec() would not return.
    close_from_thread();
}

}  // namespace pendant
