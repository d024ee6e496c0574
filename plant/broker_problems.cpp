/*
 * Turns a plant configuration into the login for its broker, and failures to reach or use that
 * broker into texts an operator can act on. A trial connection ties the two together: it logs in
 * under a client id of its own, drives the MQTT client with poll until an answer, an error or the
 * deadline, and returns an empty string or one of the failure texts. The trial registers no will.
 */
#include "plant/broker_problems.h"

#include <poll.h>

#include <chrono>

namespace pendant::plant {

namespace {
constexpr int kTlsError = 8;  // MOSQ_ERR_TLS
}

// With group g1, node cell2 and suffix -check the client id becomes spB-g1-cell2-check.
MqttLogin mqtt_login(const PlantConfig& config, const std::string& client_suffix) {
    MqttLogin login;
    login.client_id = "spB-" + config.group_id + "-" + config.edge_node_id + client_suffix;
    login.host = config.broker.host;
    login.port = config.broker.port;
    login.username = config.username;
    login.password = config.password;
    login.ca_file = config.ca_file;
    login.keepalive_s = config.keepalive_s;
    return login;
}

std::string refused_text(const PlantConfig& config, int rc) {
    // In an MQTT 3.1.1 CONNACK, 4 means a bad user name or password and 5 means not authorized, so
    // the settings to check are those of the login.
    if (rc == 4 || rc == 5) {
        return "the broker " + config.broker_text + " refused the login (" + MqttConnection::connack_text(rc) +
               "): check plant/username and plant_password in the credentials file";
    }
    return "the broker " + config.broker_text + " refused the connection: " + MqttConnection::connack_text(rc);
}

std::string connection_error_text(const PlantConfig& config, int rc) {
    if (rc == kTlsError) {
        return "the TLS handshake with " + config.broker_text +
               " failed: check that plant/tls_ca_file is the CA of the broker's certificate";
    }
    return "the connection to " + config.broker_text + " ended: " + MqttConnection::error_text(rc);
}

std::string unreachable_text(const PlantConfig& config, const std::string& error) {
    return "the broker " + config.broker_text + " cannot be reached: " + error;
}

std::string no_answer_text(const PlantConfig& config) {
    return "the broker " + config.broker_text + " did not accept the connection within " +
           std::to_string(config.connect_timeout.count()) + " ms";
}

std::string check_broker(const PlantConfig& config, std::chrono::milliseconds timeout) {
    using Clock = std::chrono::steady_clock;
    MqttConnection connection;
    std::string outcome;
    bool answered = false;
    connection.on_connect = [&](int rc) {
        answered = true;
        if (rc != 0) outcome = refused_text(config, rc);
    };
    std::string error;
    if (!connection.start(mqtt_login(config, "-check"), nullptr, error)) return unreachable_text(config, error);
    const auto deadline = Clock::now() + timeout;
    while (!answered) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            // no_answer_text() reads the limit from the config, so a copy carries the timeout that
            // applied here.
            PlantConfig shown = config;
            shown.connect_timeout = timeout;
            return no_answer_text(shown);
        }
        pollfd fd{connection.socket(), static_cast<short>(POLLIN | (connection.wants_write() ? POLLOUT : 0)), 0};
        const int ready = fd.fd >= 0 ? ::poll(&fd, 1, static_cast<int>(std::min<long long>(left, 100))) : 0;
        // Errors and hang-ups count as readable, so that the read in service() meets them and
        // returns their code.
        const bool readable = ready > 0 && (fd.revents & (POLLIN | POLLERR | POLLHUP)) != 0;
        const bool writable = ready > 0 && (fd.revents & POLLOUT) != 0;
        const int rc = connection.service(readable, writable);
        // A refusal runs on_connect inside service(); its text then wins over an error code
        // returned by the same call.
        if (rc != 0 && !answered) return connection_error_text(config, rc);
    }
    if (outcome.empty()) {
        connection.disconnect();
        // DISCONNECT leaves through service(); ten passes bound the effort if the socket stays
        // open.
        for (int i = 0; i < 10 && connection.socket() >= 0; ++i) {
            if (connection.service(false, true) != 0) break;
        }
    }
    return outcome;
}

}  // namespace pendant::plant
