/*
 * Chooses between the full start-up pauses and none by one flag in the settings file.
 */
#include "app/startup_options.h"

#include <QSettings>

namespace pendant {

StartupTimings StartupTimings::without_fixed_waits() {
    StartupTimings timings;
    // address_retry stays at 300 ms: at zero the address check would ask again without a pause.
    timings.after_open = timings.before_closing_line = timings.before_close = timings.poller_to_alarm =
        std::chrono::milliseconds(0);
    return timings;
}

StartupTimings load_startup_timings(const QString& settings_file) {
    QSettings ini(settings_file, QSettings::IniFormat);
    const bool skip = ini.value(QStringLiteral("test/skip_fixed_waits"), false).toBool();
    return skip ? StartupTimings::without_fixed_waits() : StartupTimings{};
}

}  // namespace pendant
