/*
 * Reads the plantctl command line, builds the plant configuration from the pendant's settings, and
 * either prints what would be published or tries the broker once. run_plantctl settles the
 * arguments first, then the settings and password, and only then branches to show or to the
 * connection test, so both commands work on the same configuration. Problems with arguments or
 * settings end with the usage status, a failed connection test with the failure status. Reports go
 * to out and complaints to err.
 */
#include "tools/plantctl/plantctl_commands.h"

#include "common/settings.h"
#include "plant/broker_problems.h"
#include "plant/plant_node.h"
#include "plant/plant_outbox.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <chrono>
#include <iomanip>

namespace pendant::plantctl {

namespace {

constexpr const char* kUsage =
    "usage: plantctl [--settings FILE] show\n"
    "       plantctl [--settings FILE] test [--timeout SECONDS]\n"
    "  show   the topics and metrics the pendant publishes with these settings\n"
    "  test   connects to the broker with the configured login and TLS, then disconnects;\n"
    "         publishes nothing\n";

// Turns a metric's value into text by its held type. The branches are compile-time ones because
// std::to_string has no overload for monostate or string, and bool needs its own since
// to_string(true) would give 1.
std::string value_text(const plant::MetricValue& value) {
    return std::visit(
        [](const auto& v) -> std::string {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::monostate>) {
                return "(null)";
            } else if constexpr (std::is_same_v<V, bool>) {
                return v ? "true" : "false";
            } else if constexpr (std::is_same_v<V, std::string>) {
                // The quotes keep an empty string visible in the table.
                return "\"" + v + "\"";
            } else {
                return std::to_string(v);
            }
        },
        value);
}

void print_metrics(std::ostream& out, const plant::Metrics& metrics) {
    for (const plant::Metric& m : metrics) {
        // setw holds for the next item only, so it is given again for each column. A name longer
        // than 28 characters is not cut; it pushes the rest of its row to the right.
        out << "    " << std::left << std::setw(28) << m.name << std::setw(10) << plant::metric_type_name(m.type)
            << value_text(m.value) << '\n';
    }
}

int show(const plant::PlantConfig& c, std::ostream& out) {
    using plant::MessageType;
    using plant::topic;
    std::int64_t next_bd = 0;
    std::int64_t waiting = 0;
    // The store is opened only when its file is there. Without it the birth metrics are built with
    // bdSeq 0 and the report says "no messages waiting" rather than 0, which would mean an
    // existing, empty store.
    const bool store_exists = QFileInfo::exists(c.store_path);
    if (store_exists) {
        const plant::PlantOutbox outbox(c.store_path, c.store_max_messages);
        next_bd = outbox.bd_seq();
        waiting = outbox.waiting();
    }
    // With no device configured the placeholder also appears inside the device topics printed
    // below.
    const std::string device = c.device_id.empty() ? "<robot serial number>" : c.device_id;
    out << "broker   " << c.broker_text << (c.broker.tls ? " (TLS, CA " + c.ca_file + ")" : std::string())
        << (c.username.empty() ? std::string() : ", login " + c.username) << '\n'
        << "node     " << c.group_id << '/' << c.edge_node_id << ", device " << device << '\n'
        << "period   data at most every " << c.publish_period.count() << " ms; coordinates and joints within "
        << plant::kDeadBand << " are not sent again\n"
        << "store    " << c.store_path.toStdString() << " (" << (store_exists ? std::to_string(waiting) : "no")
        << " messages waiting, at most " << c.store_max_messages << ")\n\n"
        << topic(c.group_id, MessageType::NBIRTH, c.edge_node_id) << "   at each connection and rebirth, seq 0\n";
    print_metrics(out, plant::PlantNode::node_birth_metrics(c, next_bd));
    out << topic(c.group_id, MessageType::NDEATH, c.edge_node_id)
        << "   the will (QoS 1), and at an orderly end: bdSeq of its birth\n"
        << topic(c.group_id, MessageType::NDATA, c.edge_node_id)
        << "    each event-log entry and kept teach version (QoS 1, from the store;\n"
        << "        is_historical when kept while the broker was away)\n"
        << topic(c.group_id, MessageType::DBIRTH, c.edge_node_id, device)
        << "   while the controller status is live (values of its record; zero here)\n";
    // A default-constructed state is enough here, as the list is wanted for its names and types.
    plant::RobotState empty;
    print_metrics(out, plant::robot_metrics(empty, 0));
    out << topic(c.group_id, MessageType::DDATA, c.edge_node_id, device) << "   the metrics that changed\n"
        << topic(c.group_id, MessageType::DDEATH, c.edge_node_id, device)
        << "   when the status is no longer live or the pendant ends\n"
        << topic(c.group_id, MessageType::NCMD, c.edge_node_id)
        << "     Node Control/Rebirth honoured; every other command refused and logged\n"
        << topic(c.group_id, MessageType::DCMD, c.edge_node_id, "#") << "   refused and logged\n";
    return EXIT_DONE;
}

}  // namespace

int run_plantctl(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    // The settings lookup takes a Qt argument list with the program name first, so one is rebuilt
    // here holding nothing but the --settings pairs.
    QStringList qt_arguments{QStringLiteral("plantctl")};
    std::vector<std::string> words;
    int timeout_s = 10;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        // Help wins over words already collected, as those are judged only after the loop.
        if (a == "--help" || a == "-h") {
            out << kUsage;
            return EXIT_DONE;
        }
        // An option that is the last argument has no value to take; it falls through to the words
        // and ends in the usage text.
        if (a == "--settings" && i + 1 < arguments.size()) {
            qt_arguments << QStringLiteral("--settings") << QString::fromStdString(arguments[++i]);
        } else if (a == "--timeout" && i + 1 < arguments.size()) {
            try {
                timeout_s = std::stoi(arguments[++i]);
            } catch (const std::exception&) {
                // Text that is no number, or one too large for an int, becomes 0, which the range
                // check below refuses with the same message as 0 or 601.
                timeout_s = 0;
            }
            if (timeout_s < 1 || timeout_s > 600) {
                err << "plantctl: --timeout takes seconds from 1 to 600\n" << kUsage;
                return EXIT_USAGE;
            }
        } else {
            words.push_back(a);
        }
    }
    // The size is tested first, so words[0] is read only when it exists.
    if (words.size() != 1 || (words[0] != "show" && words[0] != "test")) {
        err << kUsage;
        return EXIT_USAGE;
    }
    plant::PlantConfig config;
    try {
        const SettingsLocation location = settings_location(qt_arguments);
        const PendantSettings settings = load_settings(location);
        if (!settings.plant.enabled()) {
            err << "plantctl: [plant] broker is not set in " << location.path.toStdString()
                << ": the pendant publishes nothing\n";
            return EXIT_USAGE;
        }
        // An anonymous login without a credentials file needs no password, so the loader is
        // skipped. With a user name, or with the file present, it is called and its exception ends
        // the command.
        const QString password = settings.plant.username.isEmpty() && !QFileInfo::exists(settings.credentials_file)
                                     ? QString()
                                     : load_plant_password(settings.credentials_file);
        // The absolute folder of the settings file is passed on, not the directory the tool was
        // started in.
        config = plant::plant_config(settings, password, QFileInfo(location.path).absolutePath());
    } catch (const std::exception& e) {
        err << "plantctl: " << e.what() << '\n';
        return EXIT_USAGE;
    }
    if (words[0] == "show") return show(config, out);
    // An empty text means the connection succeeded; otherwise it holds the reason.
    const std::string problem = plant::check_broker(config, std::chrono::seconds(timeout_s));
    if (!problem.empty()) {
        err << "plantctl: " << problem << '\n';
        return EXIT_FAILED;
    }
    out << "connected to " << config.broker_text << " as " << config.group_id << '/' << config.edge_node_id
        << (config.username.empty() ? std::string() : " (login " + config.username + ")")
        << (config.broker.tls ? ", TLS certificate trusted" : std::string()) << "; nothing published\n";
    return EXIT_DONE;
}

}  // namespace pendant::plantctl
