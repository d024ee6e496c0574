#include "app/watchers_io.h"

#include "device/app_log.h"

namespace pendant {

IO_Checker::IO_Checker(const VaroShared& poller, IoRefresh& refresh) : poller_(poller), refresh_(refresh) {}

IO_Checker::~IO_Checker() { stop(); }

void IO_Checker::check_once() {
    if (!refresh_.check_DI(kInputDelaySeconds)) return;
    const std::int64_t arm_io = poller_.AIO_Arr.load();
    refresh_.check_AI(arm_io);
    const std::shared_ptr<const std::string> name = poller_.modelname.load();
    refresh_.set_model(QString::fromStdString(model_code_of(name ? *name : std::string())));
    refresh_.check_DO(poller_.DIO_Arr.load());
    refresh_.check_AO(arm_io);
}

void IO_Checker::start() {
    if (thread_.joinable()) return;
    running_.store(true);
    thread_ = std::jthread([this](std::stop_token stop) { run(std::move(stop)); });
}

void IO_Checker::stop() {
    if (!thread_.joinable()) return;
    thread_.request_stop();
    thread_.join();
}

void IO_Checker::run(std::stop_token stop) {
    std::stop_callback wake(stop, [this] { wait_cv_.notify_all(); });
    try {
        while (!stop.stop_requested()) {
            check_once();
            std::unique_lock lock(wait_mutex_);
            wait_cv_.wait_for(lock, stop, kCycle, [] { return false; });
        }
    } catch (const std::exception& e) {
        if (!stop.stop_requested()) LOG_WARNING("main-IO_Checker:{}", e.what());
    } catch (...) {
        LOG_WARNING("main-IO_Checker:unknown error");
    }
    running_.store(false);
}

}  // namespace pendant
