/*
 * Carries SIGINT and SIGTERM out of signal context into the Qt event loop: the handler writes a
 * byte to a socket pair, and a notifier reads it and runs the callback in the GUI thread. The
 * first signal also sets an alarm, whose handler ends the process if the orderly end takes too
 * long. Descriptors and counters are file-wide because a signal handler is given no object, so one
 * SignalEnd at a time may exist.
 */
#include "app/startup_signals.h"

#include "common/app_log.h"

#include <QSocketNotifier>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace pendant {
namespace {

int g_signal_fds[2] = {-1, -1};
std::atomic<int> g_signals{0};
std::atomic<int> g_first_signal{0};

// Only async-signal-safe calls here: the GUI thread does the work when the byte arrives.
extern "C" void on_end_signal(int number) {
    const int count = g_signals.fetch_add(1) + 1;
    // 128 plus the signal number is the shell's convention: SIGTERM (15) gives 143.
    if (count >= SignalEnd::kSignalsBeforeHardExit) _exit(128 + number);
    if (count == 1) {
        // The orderly end gets a deadline: a thread stuck in a call must not keep the program.
        g_first_signal.store(number);
        // Set by the first signal only, so a second one does not push the deadline back.
        alarm(SignalEnd::kEndDeadlineSeconds);
    }
    const char byte = static_cast<char>(number);
    [[maybe_unused]] const ssize_t written = ::write(g_signal_fds[1], &byte, 1);
}

extern "C" void on_end_deadline(int) {
    static const char text[] = "pendant: the orderly end took too long; ending now\n";
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, text, sizeof text - 1);
    _exit(128 + g_first_signal.load());
}

}  // namespace

SignalEnd::SignalEnd(std::function<void()> on_signal, QObject* parent)
    : QObject(parent), on_signal_(std::move(on_signal)) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signal_fds) != 0) {
        LOG_WARNING("SignalEnd: no signal pipe; SIGINT and SIGTERM end the program abruptly");
        return;
    }
    notifier_ = new QSocketNotifier(g_signal_fds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        if (::read(g_signal_fds[0], &byte, 1) != 1) return;
        LOG_INFO("signal {} received: ending the program", static_cast<int>(byte));
        try {
            if (on_signal_) on_signal_();
        } catch (const std::exception& e) {
            LOG_WARNING("SignalEnd: {}", e.what());
        }
    });
    // Handlers go in last, when the descriptors they write to exist.
    struct sigaction action {};
    action.sa_handler = on_end_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    struct sigaction deadline {};
    deadline.sa_handler = on_end_deadline;
    sigemptyset(&deadline.sa_mask);
    sigaction(SIGALRM, &deadline, nullptr);
}

SignalEnd::~SignalEnd() {
    // Default actions return before the descriptors close, so no handler writes to a closed one.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    alarm(0);
    std::signal(SIGALRM, SIG_DFL);
    g_signals.store(0);
    for (int& fd : g_signal_fds) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
}

}  // namespace pendant
