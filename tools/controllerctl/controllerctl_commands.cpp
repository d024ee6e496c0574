/*
 * Carries out the controller commands by driving the pendant's shared classes and two OpenSSH
 * programs, and turns their results into printed lines and an exit status. Each command builds its
 * own objects from the Context, so the commands share no state and can be called in any order. A
 * refusal the command recognises returns kExitRefused, while exceptions pass to the caller, except
 * a ClockSetError, which counts as a refusal.
 */
#include "tools/controllerctl/controllerctl_commands.h"

#include "app/varo.h"
#include "app/varo_record.h"
#include "device/device.h"
#include "link/ssh_login.h"
#include "link/ssh_session.h"
#include "maintenance/version.h"
#include "teach/teaching.h"

#include <QProcess>

#include <array>
#include <iostream>

namespace pendant::controllerctl {

namespace {

// The names of the status record's 33 fields, in order.
constexpr std::array<const char*, StatusRecord::kFieldCount> kFieldNames = {
    "x_mm",        "y_mm",        "z_mm",        "rz_deg", "ry_deg",     "rx_deg",     "posture",         "multiturn",
    "j1",          "j2",          "j3",          "j4",     "j5",         "j6",         "singular",        "speed_limit",
    "angle_limit", "servo_estop", "status_bits", "arm_io", "model_name", "serial",     "version",         "build",
    "in_rl",       "in_rh",       "in_x1",       "in_x2",  "out_rl",     "digital_io", "teach_mode_file", "external_in",
    "external_out"};

// Empty fields are kept so that positions stay in step with the field names: "a,,b" gives three
// fields and an empty line gives one empty field.
std::vector<std::string> split_fields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = line.find(',', start);
        fields.push_back(line.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        // Without a further comma the piece just added ran to the end of the line, so it was the
        // last one.
        if (comma == std::string::npos) return fields;
        start = comma + 1;
    }
}

}  // namespace

// The line is fetched once and used twice: parsed into a record, and split into raw text for
// printing. Parsing comes before the first output, so a line on which the parser raises prints
// nothing.
int print_status(const Context& context) {
    SshSession shell(controller_login(context.settings, ControllerAccount::User));
    shell.connect();
    const std::string line = shell.first_line(VARO::kStatusCommand);
    shell.close();
    // The pendant's own parser decides whether the line is a status record.
    const StatusRecord record = parse_status_record(line);
    const std::vector<std::string> fields = split_fields(line);
    // Prints the controller's own text for each field, not a value that was parsed and formatted
    // again. The index runs over the names, so the line must hold at least as many fields.
    for (std::size_t i = 0; i < kFieldNames.size(); ++i) std::cout << kFieldNames[i] << ": " << fields[i] << "\n";
    // These four come from the parsed record, not from the raw fields by name.
    std::cout << "servo: " << record.svon << "\nemergency_stop: " << record.emo
              << "\nsystem_status: " << record.system_status << "\nerror_code: " << record.error_code << "\n";
    return kExitDone;
}

// Without update it only compares, and the exit status carries the answer: 0 for equal versions, 1
// when they differ or the controller's could not be read. With update it returns 0 unless the
// shared routine raises.
int check_tools(const Context& context, bool update) {
    VersionUpdate tools(context.settings, context.working_folder);
    if (!update) {
        const VersionCheckResult check = tools.version_check();
        tools.disconnect();
        // Equality is tested first; controller_read then separates a version that was read and
        // differs from one that is unknown.
        std::cout << "controller tools: " << check.controller_line.toStdString()
                  << "\npendant: " << check.pendant_version.toStdString() << "\n"
                  << (check.same              ? "the tools are current\n"
                      : check.controller_read ? "the tools differ: run controllerctl tools update\n"
                                              : "the tools' version is unknown: run controllerctl tools update\n");
        return check.same ? kExitDone : kExitRefused;
    }
    // std::endl flushes after each line, so progress shows at once even when the output goes to a
    // pipe.
    check_and_update_tools(tools, [](const QString& line) { std::cout << line.toStdString() << std::endl; });
    return kExitDone;
}

int pull_teach_file(const Context& context, const std::string& name) {
    Teaching_data exchange(context.settings, context.working_folder);
    // The name "teach_data" is downloaded directly. For other names the preprocessor runs first,
    // and a code other than PRE_OK ends the command before the download.
    if (name != "teach_data") {
        const int code = exchange.pre_processor(name);
        if (code != Teaching_data::PRE_OK) {
            std::cerr << "controllerctl: the teach preprocessor refused " << name << " with code " << code << "\n";
            return kExitRefused;
        }
    }
    (void)exchange.Json_Store(name);
    // The local path is all this function writes to standard output, so a script can take it from
    // there.
    std::cout << exchange.local_path(name).toStdString() << "\n";
    return kExitDone;
}

// A false result comes with its reason and gives exit status 1; an exception goes on to the caller
// instead.
int push_teach_file(const Context& context, const std::string& name) {
    Teaching_data exchange(context.settings, context.working_folder);
    std::string reason;
    if (!exchange.Json_Update(name, &reason)) {
        std::cerr << "controllerctl: " << reason << "\n";
        return kExitRefused;
    }
    std::cout << "ok: " << name << " is on the controller\n";
    return kExitDone;
}

int set_controller_clock(const Context& context) {
    // The pendant's own path: its clock chip where there is one, else the system clock.
    Device device(context.settings, DeviceParts{}, context.working_folder);
    try {
        device.RobotRTC_Set();  // reads the clock back: done only when it holds the new time
    } catch (const ClockSetError& e) {
        // Only a ClockSetError is turned into a refusal here; other exceptions leave the function.
        std::cerr << "controllerctl: " << e.what() << "\n";
        return kExitRefused;
    }
    // The time shown is read from the controller in a new session after the setting, not taken
    // from this machine's clock.
    SshSession shell(controller_login(context.settings, ControllerAccount::Root));
    shell.connect();
    std::cout << "ok: controller clock " << shell.first_line("date +%Y-%m-%d-%T") << "\n";
    return kExitDone;
}

// Collects the keys with ssh-keyscan, passes them to ssh-keygen for their fingerprints, and prints
// both. The explanations and fingerprints start with "#", which a known-hosts file treats as a
// comment, so the output can be added as a whole after the comparison.
int print_known_host_lines(const Context& context) {
    const PendantSettings& s = context.settings;
    QProcess scan;
    // The arguments go as a list without a shell, and "--" ends the options, so a host name
    // starting with a dash is not read as one.
    scan.start(QStringLiteral("ssh-keyscan"),
               {QStringLiteral("-p"), QString::number(s.ssh_port), QStringLiteral("--"), s.controller_host});
    // The wait also fails when the program cannot be started or takes longer than 30 seconds.
    if (!scan.waitForFinished(30000) || scan.exitCode() != 0) {
        std::cerr << "controllerctl: ssh-keyscan could not read the host keys of " << s.controller_host.toStdString()
                  << ":" << s.ssh_port << ": " << scan.readAllStandardError().toStdString() << "\n";
        return kExitUsageOrConnection;
    }
    // Reading empties the process's buffer, so the bytes are kept for both the fingerprints and
    // the final output.
    const QByteArray lines = scan.readAllStandardOutput();
    QProcess fingerprint;
    fingerprint.start(QStringLiteral("ssh-keygen"), {QStringLiteral("-l"), QStringLiteral("-f"), QStringLiteral("-")});
    fingerprint.write(lines);
    // ssh-keygen reads its standard input up to the end; without this close it would go on waiting
    // for more keys.
    fingerprint.closeWriteChannel();
    fingerprint.waitForFinished(10000);
    std::cout << "# Host key lines of " << s.controller_host.toStdString() << ":" << s.ssh_port << ". Compare the\n"
              << "# fingerprints with the controller's own, read on its console, before adding the lines to\n"
              << "# " << s.known_hosts_file.toStdString() << "; nothing is trusted or written here.\n"
              << "#   OpenSSH:  ssh-keygen -l -f /etc/ssh/ssh_host_ed25519_key.pub (and the other key types)\n"
              << "#   Dropbear: dropbearkey -y -f /etc/dropbear/dropbear_ed25519_host_key (and the other key types)\n";
    for (const QByteArray& line : fingerprint.readAllStandardOutput().split('\n')) {
        // The output ends with a line break, so split gives an empty last piece, which would print
        // a bare "#".
        if (!line.isEmpty()) std::cout << "# " << line.toStdString() << "\n";
    }
    std::cout << lines.toStdString();
    return kExitDone;
}

}  // namespace pendant::controllerctl
