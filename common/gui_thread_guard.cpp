#include "common/gui_thread_guard.h"

#include "common/app_log.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

namespace pendant {
namespace {

bool aborts_from_environment() {
    const char* value = std::getenv("PENDANT_GUI_THREAD_CHECK");
    return value != nullptr && std::strcmp(value, "abort") == 0;
}

std::atomic<bool>& aborts() {
    static std::atomic<bool> flag{aborts_from_environment()};
    return flag;
}

// One log line per place is enough to find it; a loop on the GUI thread would flood the log.
bool first_report_of(const char* what) {
    static std::mutex mutex;
    static std::set<std::string> seen;
    const std::lock_guard lock(mutex);
    return seen.insert(what).second;
}

}  // namespace

bool on_gui_thread() {
    // A command-line tool's main thread (a QCoreApplication) has no screen to keep alive: it may wait.
    const QCoreApplication* app = QCoreApplication::instance();
    return app != nullptr && app->inherits("QGuiApplication") && QThread::currentThread() == app->thread();
}

void check_not_gui_thread(const char* what) {
    if (!on_gui_thread()) return;
    if (aborts().load()) {
        LOG_WARNING("controller exchange on the GUI thread: {}", what);
        app_log().flush();
        std::abort();
    }
    if (first_report_of(what)) LOG_WARNING("controller exchange on the GUI thread: {}", what);
}

void set_gui_thread_check_aborts(bool on) { aborts().store(on); }

}  // namespace pendant
