/*
 * Runs one refresh of the I/O indicators from the words the poller publishes; a false check_DI()
 * ends the cycle before the other indicators.
 */
#include "app/watchers_io.h"

#include "common/app_log.h"

namespace pendant {

IO_Checker::IO_Checker(const VaroShared& poller, IoRefresh& refresh) : poller_(poller), refresh_(refresh) {}

IO_Checker::~IO_Checker() { stop(); }

void IO_Checker::check_once() {
    if (!refresh_.check_DI(kInputDelaySeconds)) return;
    // Loaded once, so check_AI() and check_AO() get the same word.
    const std::int64_t arm_io = poller_.AIO_Arr.load();
    refresh_.check_AI(arm_io);
    const std::shared_ptr<const std::string> name = poller_.modelname.load();
    refresh_.set_model(QString::fromStdString(model_code_of(name ? *name : std::string())));
    refresh_.check_DO(poller_.DIO_Arr.load());
    refresh_.check_AO(arm_io);
}

}  // namespace pendant
