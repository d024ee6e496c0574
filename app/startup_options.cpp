/*
 * Chooses the start-up waits: the defaults, or zero for the fixed ones when the settings file asks
 * to skip them.
 */
#include "app/startup_options.h"

#include "common/settings_ini.h"

#include <QFileInfo>

namespace pendant {

StartupTimings StartupTimings::without_fixed_waits() {
    StartupTimings timings;
    timings.after_open = timings.before_closing_line = timings.before_close = timings.poller_to_alarm =
        std::chrono::milliseconds(0);
    return timings;
}

StartupTimings load_startup_timings(const QString& settings_file) {
    // A missing file and an absent flag both end in the full default waits.
    if (!QFileInfo::exists(settings_file)) return StartupTimings{};
    const bool skip =
        IniFile::read(settings_file).flag(QStringLiteral("test"), QStringLiteral("skip_fixed_waits"), false);
    return skip ? StartupTimings::without_fixed_waits() : StartupTimings{};
}

}  // namespace pendant
