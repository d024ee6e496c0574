// What the plant link needs to run, worked out once from the settings: the broker's address
// and login, the node's and device's names, the publishing period and where messages wait.
#pragma once

#include "common/settings.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace pendant::plant {

// The plant settings cannot be used; the text says which one and what to write.
class PlantConfigError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct BrokerAddress {
    std::string host;
    int port = 1883;
    bool tls = false;
};

// mqtt://host[:port] (1883) or mqtts://host[:port] (8883).
[[nodiscard]] BrokerAddress parse_broker_address(const QString& url);

struct PlantConfig {
    BrokerAddress broker;
    std::string broker_text;  // as configured, for messages
    std::string group_id;
    std::string edge_node_id;
    std::string device_id;  // empty: the robot's serial number, once a status record names it
    std::string username;
    std::string password;
    std::string ca_file;
    std::chrono::milliseconds publish_period{1000};
    QString store_path;  // the outbox database
    std::int64_t store_max_messages = 200000;
    std::string pendant_version;
    std::string platform;
    int keepalive_s = 10;
    std::chrono::milliseconds connect_timeout{5000};  // TCP, TLS and CONNACK together
    std::chrono::milliseconds retry_min{1000};        // back-off after a failed or lost connection,
    std::chrono::milliseconds retry_max{30000};       // doubling from min up to max
    std::chrono::milliseconds status_stale{3000};     // a record older than this: the device is dead
};

// The configuration of `settings` (whose plant section must be enabled) with the broker
// password and the working folder that holds the outbox. PlantConfigError for a broker address
// that is not one, or mqtts without a CA file.
[[nodiscard]] PlantConfig plant_config(const PendantSettings& settings, const QString& password,
                                       const QString& working_folder);

}  // namespace pendant::plant
