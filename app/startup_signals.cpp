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
constexpr int kSignalsBeforeHardExit = 3;

// Only async-signal-safe calls here: the GUI thread does the work when the byte arrives.
extern "C" void on_end_signal(int number) {
    if (g_signals.fetch_add(1) + 1 >= kSignalsBeforeHardExit) _exit(128 + number);
    const char byte = static_cast<char>(number);
    [[maybe_unused]] const ssize_t written = ::write(g_signal_fds[1], &byte, 1);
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
    struct sigaction action {};
    action.sa_handler = on_end_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

SignalEnd::~SignalEnd() {
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    for (int& fd : g_signal_fds) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
}

}  // namespace pendant
