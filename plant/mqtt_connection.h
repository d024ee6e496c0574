// One MQTT client connection over libmosquitto, driven by its owner's thread (no thread of
// libmosquitto's own): the owner waits on socket() and its own wake-up, then calls service().
// Connecting never blocks on the broker: the TCP connect and the TLS handshake go on inside
// service(). Callbacks run inside service(), in the owner's thread.
// Thread rules: one thread only, the owner's.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct mosquitto;

namespace pendant::plant {

struct MqttLogin {
    std::string client_id;
    std::string host;
    int port = 1883;
    std::string username;  // empty: none
    std::string password;
    std::string ca_file;  // non-empty: TLS with this CA, the broker's host name checked
    int keepalive_s = 10;
};

struct MqttWill {
    std::string topic;
    std::string payload;
    int qos = 1;
};

class MqttConnection {
public:
    // rc 0: accepted; else the broker's CONNACK code (mosquitto_connack_string tells it).
    std::function<void(int rc)> on_connect;
    // The connection ended; rc 0 when this side asked for it.
    std::function<void(int rc)> on_disconnect;
    // The broker acknowledged the QoS 1 message `mid`.
    std::function<void(int mid)> on_published;
    std::function<void(const std::string& topic, const std::string& payload)> on_message;

    MqttConnection();
    ~MqttConnection();
    MqttConnection(const MqttConnection&) = delete;
    MqttConnection& operator=(const MqttConnection&) = delete;

    // Starts a connection (with the will, if any); false with `error` when it cannot even start
    // (a bad address, a CA file that cannot be read).
    bool start(const MqttLogin& login, const MqttWill* will, std::string& error);
    // The socket to wait on, -1 while none is open.
    [[nodiscard]] int socket() const;
    [[nodiscard]] bool wants_write() const;
    // Reads and writes what the socket allows and keeps the connection alive; a non-zero result
    // is libmosquitto's error (the connection is then closed). Never blocks.
    int service(bool readable, bool writable);
    // Queues a message; its mid, or -1 when it could not be queued.
    int publish(const std::string& topic, const std::string& payload, int qos);
    bool subscribe(const std::string& pattern, int qos);
    // Sends DISCONNECT (so the broker drops the will); the socket closes in service().
    void disconnect();
    // Closes the socket at once, as a lost connection would.
    void drop();

    [[nodiscard]] static std::string error_text(int rc);
    [[nodiscard]] static std::string connack_text(int rc);

private:
    struct mosquitto* mosq_ = nullptr;
};

}  // namespace pendant::plant
