// What start-up takes from outside: the settings, the pendant-address source, the fixed
// waits (which tests may skip through the settings file's [test] section), and hooks through
// which tests and the run command watch the screens as they appear.
#pragma once

#include "app/watchers_link.h"

#include "common/settings.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

namespace pendant {

class MainWindow;
class TerminateScreen;
class initWindow;

// The fixed waits of start-up. Tests set [test] skip_fixed_waits=true in the settings file
// (or skip_fixed_waits here) so start-up does not sit through about 10 s of pauses meant for
// the controller; the retry period of the command channel and the address check are kept.
struct StartupTimings {
    std::chrono::milliseconds after_open{5000};           // after the channel opened
    std::chrono::milliseconds before_closing_line{1000};  // before "KVP will start soon.."
    std::chrono::milliseconds before_close{3000};         // before the init screen closes
    std::chrono::milliseconds poller_to_alarm{1000};      // between the poller and the alarm watcher
    std::chrono::milliseconds open_retry{1000};           // between two tries to open the channel
    std::chrono::milliseconds address_retry{300};         // between two address checks

    // All fixed waits zero; the retry periods stay.
    [[nodiscard]] static StartupTimings without_fixed_waits();
};

// Reads [test] skip_fixed_waits from the settings file; the defaults when it is absent.
[[nodiscard]] StartupTimings load_startup_timings(const QString& settings_file);

// The pendant's current address as "hostname -I" reports it, up to the first blank.
using AddressSource = std::function<QString()>;

struct StartupOptions {
    QStringList arguments;                    // the program's arguments (for --settings)
    std::optional<PendantSettings> settings;  // given: used instead of reading the settings file
    std::optional<StartupTimings> timings;    // given: used instead of the settings file's [test]
    AddressSource address_source;             // empty: run "hostname -I"
    LinkProbe link_probe;                     // empty: the host's probe of the controller
    QString working_folder;                   // empty: the current folder

    // Called in the GUI thread as each screen appears (tests drive the screens from here).
    std::function<void(initWindow&)> on_init_window;
    std::function<void(MainWindow&)> on_main_window;
    std::function<void(TerminateScreen&)> on_terminate_screen;
};

}  // namespace pendant
