/*
 * Checks the plant settings and turns them into the plain values the plant link runs on. The
 * broker address is parsed first, since whether it asks for TLS decides if a CA file is required
 * and passed on; the names are then trimmed and checked as topic levels. The first setting found
 * unusable ends the work with a PlantConfigError that names it.
 */
#include "plant/plant_config.h"

#include "common/pendant_version.h"
#include "plant/plant_outbox.h"

#include <QDir>
#include <QSysInfo>
#include <QUrl>

namespace pendant::plant {

BrokerAddress parse_broker_address(const QString& text) {
    const QString trimmed = text.trimmed();
    const QUrl url(trimmed, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // Builds the exception without throwing it, so the throw stays visible at the checks below.
    const auto refuse = [&trimmed](const std::string& why) {
        return PlantConfigError("setting plant/broker \"" + trimmed.toStdString() + "\" " + why +
                                ": write mqtt://host:port or mqtts://host:port");
    };
    if (!url.isValid() || (scheme != QLatin1String("mqtt") && scheme != QLatin1String("mqtts"))) {
        throw refuse("is not a broker address");
    }
    if (url.host().isEmpty()) throw refuse("names no host");
    if (!url.path().isEmpty() && url.path() != QLatin1String("/")) throw refuse("has a path");
    if (!url.userName().isEmpty()) throw refuse("holds a login (set plant/username and plant_password instead)");
    BrokerAddress address;
    address.tls = scheme == QLatin1String("mqtts");
    address.host = url.host().toStdString();
    address.port = url.port(address.tls ? 8883 : 1883);
    if (address.port < 1 || address.port > 65535) throw refuse("has no valid port");
    return address;
}

PlantConfig plant_config(const PendantSettings& settings, const QString& password, const QString& working_folder) {
    const PlantSettings& plant = settings.plant;
    PlantConfig c;
    c.broker = parse_broker_address(plant.broker);
    c.broker_text = plant.broker.trimmed().toStdString();
    if (c.broker.tls && plant.tls_ca_file.isEmpty()) {
        throw PlantConfigError("setting plant/tls_ca_file must name the CA of the broker's certificate for " +
                               c.broker_text);
    }
    c.group_id = plant.group_id.trimmed().toStdString();
    // A blank node id falls back to the machine's host name, which then goes through the same
    // character check.
    c.edge_node_id = plant.edge_node_id.trimmed().isEmpty() ? QSysInfo::machineHostName().toStdString()
                                                            : plant.edge_node_id.trimmed().toStdString();
    c.device_id = plant.device_id.trimmed().toStdString();
    // The pairs carry the setting's name for the error text: a group id of line/2 is refused as
    // plant/group_id. An empty device id passes, because the robot's serial number can take its
    // place later.
    for (const auto& [name, value] : {std::pair{"group_id", &c.group_id}, std::pair{"edge_node_id", &c.edge_node_id},
                                      std::pair{"device_id", &c.device_id}}) {
        // A topic level cannot hold these: "/" splits levels, "+" and "#" are wildcards.
        if (value->find_first_of("/+#") != std::string::npos) {
            throw PlantConfigError(std::string("setting plant/") + name + " \"" + *value +
                                   "\" must not hold /, + or #");
        }
    }
    c.username = plant.username.toStdString();
    c.password = password.toStdString();
    // Left empty for plain mqtt even if the setting names a file, because MqttConnection::start()
    // switches TLS on by a non-empty ca_file.
    c.ca_file = c.broker.tls ? plant.tls_ca_file.toStdString() : std::string();
    c.publish_period = std::chrono::milliseconds(plant.publish_period_ms);
    c.store_path = QDir(working_folder).filePath(QString::fromLatin1(PlantOutbox::kFileName));
    // The outbox takes the event log's limit as its own.
    c.store_max_messages = settings.event_log.max_events;
    c.pendant_version = kPendantVersion;
    c.platform = settings.on_pendant_hardware() ? "pendant" : "desktop";
    return c;
}

}  // namespace pendant::plant
