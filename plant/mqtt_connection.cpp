/*
 * Wraps one libmosquitto client so that a single thread can drive it from its own poll loop.
 * start() builds the client, sets login, TLS and will, and begins connecting; from then on
 * service() moves the bytes, and libmosquitto's callbacks reach the owner through the
 * std::function members. Before start() and after drop() there is no client, and the other methods
 * then report an error or do nothing.
 */
#include "plant/mqtt_connection.h"

#include "common/app_log.h"

#include <mosquitto.h>

#include <mutex>

namespace pendant::plant {

namespace {

std::once_flag library_ready;

MqttConnection* self(void* userdata) { return static_cast<MqttConnection*>(userdata); }

// Callbacks run inside libmosquitto's C code, which no exception may cross.
template <class Body>
void guarded(const char* what, Body body) {
    try {
        body();
    } catch (const std::exception& e) {
        LOG_WARNING("plant link: {}: {}", what, e.what());
    } catch (...) {
        LOG_WARNING("plant link: {}: unknown error", what);
    }
}

}  // namespace

MqttConnection::MqttConnection() {
    // mosquitto_lib_init() has to come before other library calls and is wanted once per process,
    // however many connections are made.
    std::call_once(library_ready, [] { mosquitto_lib_init(); });
}

MqttConnection::~MqttConnection() {
    if (mosq_ != nullptr) mosquitto_destroy(mosq_);
}

bool MqttConnection::start(const MqttLogin& login, const MqttWill* will, std::string& error) {
    if (mosq_ != nullptr) mosquitto_destroy(mosq_);
    // The client keeps this pointer and hands it to the callbacks, so the object must stay where
    // it is. The true asks for a clean session: the broker keeps no earlier subscriptions, and the
    // owner subscribes again after connecting.
    mosq_ = mosquitto_new(login.client_id.c_str(), true, this);
    if (mosq_ == nullptr) {
        error = "the MQTT client could not be created";
        return false;
    }
    mosquitto_int_option(mosq_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    // The member is looked up when the callback fires, so one that was left unset is skipped.
    mosquitto_connect_callback_set(mosq_, [](struct mosquitto*, void* me, int rc) {
        if (self(me)->on_connect) self(me)->on_connect(rc);
    });
    mosquitto_disconnect_callback_set(mosq_, [](struct mosquitto*, void* me, int rc) {
        if (self(me)->on_disconnect) self(me)->on_disconnect(rc);
    });
    mosquitto_publish_callback_set(mosq_, [](struct mosquitto*, void* me, int mid) {
        if (self(me)->on_published) self(me)->on_published(mid);
    });
    mosquitto_message_callback_set(mosq_, [](struct mosquitto*, void* me, const struct mosquitto_message* m) {
        if (!self(me)->on_message || m == nullptr) return;
        // The length comes from payloadlen because a payload may hold zero bytes.
        self(me)->on_message(
            m->topic != nullptr ? std::string(m->topic) : std::string(),
            std::string(static_cast<const char*>(m->payload), static_cast<std::size_t>(m->payloadlen)));
    });
    // Starts as success so that the check after the will also passes when no will is given.
    int rc = MOSQ_ERR_SUCCESS;
    if (!login.username.empty()) {
        rc = mosquitto_username_pw_set(mosq_, login.username.c_str(),
                                       login.password.empty() ? nullptr : login.password.c_str());
        if (rc != MOSQ_ERR_SUCCESS) {
            error = "the broker login could not be set: " + error_text(rc);
            return false;
        }
    }
    if (!login.ca_file.empty()) {
        rc = mosquitto_tls_set(mosq_, login.ca_file.c_str(), nullptr, nullptr, nullptr, nullptr);
        if (rc != MOSQ_ERR_SUCCESS) {
            error = "the CA file " + login.ca_file + " cannot be used: " + error_text(rc);
            return false;
        }
    }
    if (will != nullptr) {
        rc = mosquitto_will_set(mosq_, will->topic.c_str(), static_cast<int>(will->payload.size()),
                                will->payload.data(), will->qos, false);
    }
    if (rc != MOSQ_ERR_SUCCESS) {
        error = "the will could not be set: " + error_text(rc);
        return false;
    }
    // Success means merely that connecting has begun; acceptance or refusal comes later through
    // on_connect.
    rc = mosquitto_connect_async(mosq_, login.host.c_str(), login.port, login.keepalive_s);
    if (rc != MOSQ_ERR_SUCCESS) {
        error = error_text(rc);
        return false;
    }
    return true;
}

int MqttConnection::socket() const { return mosq_ != nullptr ? mosquitto_socket(mosq_) : -1; }

bool MqttConnection::wants_write() const { return mosq_ != nullptr && mosquitto_want_write(mosq_); }

// The steps stop at the first error, which is the one returned. Writing is also tried when
// libmosquitto has something waiting though poll did not report it, so an answer queued by a
// callback during the read can leave in the same pass.
int MqttConnection::service(bool readable, bool writable) {
    if (mosq_ == nullptr) return MOSQ_ERR_NO_CONN;
    int rc = MOSQ_ERR_SUCCESS;
    if (readable) rc = mosquitto_loop_read(mosq_, 1);
    if (rc == MOSQ_ERR_SUCCESS && (writable || mosquitto_want_write(mosq_))) rc = mosquitto_loop_write(mosq_, 1);
    // Needed without socket activity too: the keep-alive pings and their time-out are handled
    // here.
    if (rc == MOSQ_ERR_SUCCESS) rc = mosquitto_loop_misc(mosq_);
    return rc;
}

// The mid is given out by libmosquitto and comes back in on_published once a QoS 1 message is
// acknowledged. The payload is sent by its size, so it may be binary, and it is not retained.
int MqttConnection::publish(const std::string& topic, const std::string& payload, int qos) {
    if (mosq_ == nullptr) return -1;
    int mid = 0;
    const int rc =
        mosquitto_publish(mosq_, &mid, topic.c_str(), static_cast<int>(payload.size()), payload.data(), qos, false);
    return rc == MOSQ_ERR_SUCCESS ? mid : -1;
}

bool MqttConnection::subscribe(const std::string& pattern, int qos) {
    return mosq_ != nullptr && mosquitto_subscribe(mosq_, nullptr, pattern.c_str(), qos) == MOSQ_ERR_SUCCESS;
}

void MqttConnection::disconnect() {
    if (mosq_ != nullptr) mosquitto_disconnect(mosq_);
}

void MqttConnection::drop() {
    if (mosq_ == nullptr) return;
    // Destroying the client closes its socket without a DISCONNECT: the broker sends the will.
    mosquitto_destroy(mosq_);
    // With null here, socket() gives -1, service() gives MOSQ_ERR_NO_CONN, and the destructor does
    // not destroy the client twice.
    mosq_ = nullptr;
}

std::string MqttConnection::error_text(int rc) {
    // libmosquitto 2.0 has no text of its own for these two.
    if (rc == MOSQ_ERR_KEEPALIVE) return "the broker did not answer within its keep-alive";
    if (rc == MOSQ_ERR_CONN_LOST) return "the connection was closed";
    return mosquitto_strerror(rc);
}

std::string MqttConnection::connack_text(int rc) { return mosquitto_connack_string(rc); }

}  // namespace pendant::plant
