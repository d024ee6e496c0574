// robotctl: sends commands to the controller's command channel over one connection, or prints
// their requests.
#include "link/err.h"
#include "common/file_kind.h"
#include "common/settings.h"
#include "common/app_log.h"
#include "link/rblib3.h"
#include "tools/robotctl/robotctl_cli.h"

#include <spdlog/sinks/stdout_sinks.h>

#include <QString>
#include <QStringList>

#include <iostream>

namespace {

using namespace pendant;

constexpr int kExitSuccess = 0;
constexpr int kExitRefused = 1;
constexpr int kExitUsageOrConnection = 2;

// The channel's own messages ("tx error", "chkRes buff is empty") go to standard error, so
// standard output carries nothing but the result line; no log file is written.
void log_to_stderr() {
    configure_app_log(AppLogConfig{.file = "", .console = false});
    auto sink = std::make_shared<spdlog::sinks::stderr_sink_mt>();
    sink->set_pattern("robotctl: %v");
    app_log().sinks().push_back(std::move(sink));
}

std::pair<std::string, int> controller_address(const robotctl::Invocation& inv) {
    if (inv.host && inv.port) return {*inv.host, *inv.port};
    QStringList arguments{QStringLiteral("robotctl")};
    if (inv.settings_file) arguments << QStringLiteral("--settings") << QString::fromStdString(*inv.settings_file);
    const SettingsLocation location = settings_location(arguments);
    require_plain_input(location.path, "settings file");  // a named pipe would never answer
    const PendantSettings settings = load_settings(location);
    return {inv.host.value_or(settings.controller_host.toStdString()), inv.port.value_or(settings.command_port)};
}

int send_command(const robotctl::Invocation& inv) {
    const auto [host, port] = controller_address(inv);
    Robot robot(host, port);
    robot.set_reply_timeout(inv.reply_timeout);
    robot.set_strict_replies(true);
    bool opened = false;
    try {
        opened = robot.open();
    } catch (const RobotProtocolError&) {
        throw;
    } catch (const RobotError& e) {
        // The version query got no answer: say why rather than only that it failed.
        const std::string why = robot.last_channel_error();
        throw RobotError(why.empty() ? std::string(e.what()) : "no answer to the version query: " + why);
    }
    if (!opened) {
        std::cerr << "robotctl: " << robot.last_connect_error() << "\n";
        return kExitUsageOrConnection;
    }
    for (const robotctl::Step& step : inv.steps) {
        const CommandResult result = robot.call(step.command->id, step.args);
        if (result == channel_failure_result()) {
            // The library's own marker: the channel failed, the controller said nothing.
            std::cerr << "robotctl: " << step.command->method << ": " << robot.last_channel_error() << "\n";
            return kExitUsageOrConnection;
        }
        std::cout << result.to_json() << std::endl;
        if (result.ok()) continue;
        std::cerr << "robotctl: " << step.command->method << ": " << command_error_text(result) << "\n";
        return result.sent() ? kExitRefused : kExitUsageOrConnection;
    }
    return kExitSuccess;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const robotctl::Invocation inv = robotctl::parse_command_line(std::vector<std::string>(argv + 1, argv + argc));
        if (inv.help) {
            std::cout << robotctl::help_text();
            return kExitSuccess;
        }
        if (inv.print_request) {
            for (const robotctl::Step& step : inv.steps) {
                std::cout << encode_request(step.command->id, build_params(*step.command, step.args, inv.linear_joints))
                          << std::endl;
            }
            return kExitSuccess;
        }
        log_to_stderr();
        return send_command(inv);
    } catch (const std::exception& e) {
        // A command line it cannot use, settings that cannot be read, a refused version
        // query, a malformed reply.
        std::cerr << "robotctl: " << e.what() << "\n";
    }
    return kExitUsageOrConnection;
}
