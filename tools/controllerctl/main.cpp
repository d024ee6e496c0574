// controllerctl: the engineer's commissioning and service commands for the robot controller.
#include "common/app_log.h"
#include "common/file_kind.h"
#include "common/settings.h"
#include "tools/controllerctl/controllerctl_cli.h"
#include "tools/controllerctl/controllerctl_commands.h"

#include <spdlog/sinks/stdout_sinks.h>

#include <QCoreApplication>
#include <QFileInfo>

#include <iostream>

namespace {

using namespace pendant;
using namespace pendant::controllerctl;

int run(const Invocation& inv) {
    QStringList arguments{QStringLiteral("controllerctl")};
    if (inv.settings_file) arguments << QStringLiteral("--settings") << QString::fromStdString(*inv.settings_file);
    const SettingsLocation location = settings_location(arguments);
    // Every file the commands read is checked first: a named pipe would never answer.
    require_plain_input(location.path, "settings file");
    const Context context{load_settings(location), QFileInfo(location.path).absolutePath()};
    require_plain_input(context.settings.credentials_file, "credentials file");
    require_plain_input(context.settings.known_hosts_file, "known-hosts file");
    switch (inv.command) {
    case Command::Help: std::cout << help_text(); return kExitDone;
    case Command::Status: return print_status(context);
    case Command::ToolsCheck: return check_tools(context, false);
    case Command::ToolsUpdate: return check_tools(context, true);
    case Command::TeachPull: return pull_teach_file(context, inv.teach_name);
    case Command::TeachPush: return push_teach_file(context, inv.teach_name);
    case Command::ClockSet: return set_controller_clock(context);
    case Command::KnownHostAdd: return print_known_host_lines(context);
    }
    return kExitUsageOrConnection;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    try {
        const Invocation inv = parse_command_line(std::vector<std::string>(argv + 1, argv + argc));
        // Help is answered before logging is set up and settings are loaded, so it works without a
        // usable settings file.
        if (inv.command == Command::Help) {
            std::cout << help_text();
            return kExitDone;
        }
        // The shared code's log lines go to standard error; no log file is written.
        configure_app_log(AppLogConfig{.file = "", .console = false});
        auto sink = std::make_shared<spdlog::sinks::stderr_sink_mt>();
        sink->set_pattern("controllerctl: %v");
        app_log().sinks().push_back(std::move(sink));
        return run(inv);
    } catch (const UsageError& e) {
        std::cerr << "controllerctl: " << e.what() << "\n";
    } catch (const std::exception& e) {
        // Settings, credentials, a connection, a refused login or host key, a bad record.
        std::cerr << "controllerctl: " << e.what() << "\n";
    }
    // Both handlers fall through to here, so a usage error and a failed command end with the same
    // status.
    return kExitUsageOrConnection;
}
