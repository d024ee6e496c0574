// What the operator and the engineer are told when the plant's broker cannot be used: one text
// per kind of failure, naming the broker and the setting to check. Never the password.
#pragma once

#include "plant/mqtt_connection.h"
#include "plant/plant_config.h"

#include <string>

namespace pendant::plant {

// The login of `config` for libmosquitto; `client_suffix` keeps a check's client from taking
// over the pendant's own session (a broker lets one client id in at a time).
[[nodiscard]] MqttLogin mqtt_login(const PlantConfig& config, const std::string& client_suffix = {});

// The broker answered CONNECT with `rc` other than 0.
[[nodiscard]] std::string refused_text(const PlantConfig& config, int rc);
// libmosquitto's `rc` ended or prevented the connection.
[[nodiscard]] std::string connection_error_text(const PlantConfig& config, int rc);
[[nodiscard]] std::string unreachable_text(const PlantConfig& config, const std::string& error);
[[nodiscard]] std::string no_answer_text(const PlantConfig& config);

// Connects with `config` (login, TLS), waits for the broker's answer and disconnects, publishing
// nothing: "" when the broker accepted, else what went wrong. At most `timeout` long.
[[nodiscard]] std::string check_broker(const PlantConfig& config, std::chrono::milliseconds timeout);

}  // namespace pendant::plant
