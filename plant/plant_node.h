// PlantNode: the pendant as a Sparkplug B edge node on the plant's MQTT broker. Its own thread
// holds the MQTT session: the node's birth with its birth-death number and its death as the
// will, the robot as a device born while its status is live and dead when it is not, data on
// change at most once a period, rebirth on request, events and teach changes through the
// store-and-forward outbox, reconnection with back-off. Toward the robot it is read-only: a
// command from the plant is refused and logged, never acted on.
// Thread rules: status(), event(), teach_change() and the readers from any thread; each only
// hands over (the status replaced whole, the others through a bounded queue) and never waits
// for the broker. Construct and destroy in one thread; the destructor ends the session (its
// death certificate sent) within about a second.
#pragma once

#include "device/event_record.h"
#include "plant/mqtt_connection.h"
#include "plant/plant_config.h"
#include "plant/robot_state.h"
#include "plant/sparkplug.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <utility>
#include <variant>

namespace pendant::plant {

class PlantOutbox;

// A kept teach version as the plant sees it.
struct TeachChange {
    std::string program;
    std::int64_t version = 0;
    std::string action;   // "Replace", "Restore", ...
    std::string upload;   // how the upload ended: "sent", "failed", ...
    std::string changes;  // every changed field, "record field old -> new", one per line
    std::string operator_;
    std::int64_t time_ms = 0;
};

// What the screen knows of the robot's work beside the status record.
struct OperatorContext {
    int speed_percent = -1;  // -1: not known
    std::string tool;
    std::string program;  // the open teach program
    bool operator==(const OperatorContext&) const = default;
};

// Figures of the session since the node started, for tools, tests and benchmarks.
struct PlantCounters {
    std::int64_t connects = 0;       // sessions begun (births of the node)
    std::int64_t node_births = 0;    // NBIRTH, rebirths included
    std::int64_t device_births = 0;  // DBIRTH
    std::int64_t device_deaths = 0;  // DDEATH
    std::int64_t device_data = 0;    // DDATA
    std::int64_t stored_published =
        0;                         // outbox messages published (a resend after a lost acknowledgement counts again)
    std::int64_t stored_sent = 0;  // outbox messages the broker acknowledged
    std::int64_t refused_commands = 0;
    std::int64_t dropped_inputs = 0;  // events or teach changes lost to a full hand-over queue
    std::int64_t passes = 0;          // turns of the session's loop (each wake-up)
};

class PlantNode {
public:
    // Events and teach changes beyond this many waiting for the thread are dropped (counted and
    // logged): a thread that cannot keep up must not eat the pendant's memory.
    static constexpr std::size_t kMaxQueued = 10000;

    explicit PlantNode(PlantConfig config);
    ~PlantNode();
    PlantNode(const PlantNode&) = delete;
    PlantNode& operator=(const PlantNode&) = delete;

    // The robot's latest status (replaces the previous one).
    void status(RobotState state);
    // The speed, tool and program of the screen (replaces the previous ones); they go out with
    // the robot's metrics.
    void context(OperatorContext context);
    // An event-log report (EventLog::Follower's arguments).
    void event(const events::EventRecord& event, bool ends);
    void teach_change(TeachChange change);

    // "" while all is well; otherwise why the plant gets nothing (the broker refused the login,
    // cannot be reached, its certificate is not trusted) and what to check.
    [[nodiscard]] std::string problem() const;
    [[nodiscard]] bool online() const { return online_.load(); }
    [[nodiscard]] PlantCounters counters() const;
    [[nodiscard]] const PlantConfig& config() const { return config_; }

    // The node's and the device's birth metrics for `state` (what plantctl shows).
    [[nodiscard]] static Metrics node_birth_metrics(const PlantConfig& config, std::int64_t bd_seq);

private:
    struct Snapshot {
        RobotState state;
        std::chrono::steady_clock::time_point received;
    };
    struct EventInput {
        events::EventRecord event;
        bool ends = false;
    };
    using Input = std::variant<EventInput, TeachChange>;

    void run(std::stop_token stop);
    void step(std::stop_token stop);
    void begin_connect();
    // Ends the connection (closed once the current callback has returned) and plans the next try.
    void connection_failed(const std::string& why);
    void connected(int rc);
    void disconnected(int rc);
    void command(const std::string& topic, const std::string& payload);
    void publish_node_birth();
    void publish_device();
    // The latest record with the screen's context in it.
    [[nodiscard]] static RobotState current_state(const Snapshot& latest, const OperatorContext& context);
    void publish_stored();
    void keep_inputs();
    [[nodiscard]] Metrics input_metrics(const Input& input);
    [[nodiscard]] int wait_ms() const;
    void wait(int timeout_ms, bool& readable, bool& writable);
    void publish(MessageType type, const std::string& device, const Metrics& metrics, bool historical = false,
                 int qos = 0);
    void end_session();
    void set_problem(const std::string& text);
    void wake();
    [[nodiscard]] std::string device_id(const RobotState& state) const;

    PlantConfig config_;
    int wake_fd_ = -1;
    std::atomic<std::shared_ptr<const Snapshot>> latest_;
    std::atomic<std::shared_ptr<const OperatorContext>> context_{std::make_shared<const OperatorContext>()};
    std::mutex inputs_mutex_;
    std::deque<Input> inputs_;
    std::atomic<std::int64_t> dropped_inputs_{0};
    std::atomic<std::shared_ptr<const std::string>> problem_{std::make_shared<const std::string>()};
    std::atomic<bool> online_{false};
    mutable std::mutex counters_mutex_;
    PlantCounters counters_;  // under counters_mutex_

    // The session thread's own state.
    std::unique_ptr<PlantOutbox> outbox_;
    bool store_failing_ = false;  // the store refused a write; tried again from store_retry_
    bool store_warned_ = false;   // that is logged, until a write succeeds again
    std::chrono::steady_clock::time_point store_retry_;
    std::unique_ptr<MqttConnection> connection_;
    bool connection_dead_ = false;  // closed inside a callback; destroyed after it returns
    bool session_ = false;          // CONNACK accepted, not yet lost
    std::chrono::steady_clock::time_point connect_started_;
    std::chrono::steady_clock::time_point next_attempt_;
    std::chrono::milliseconds retry_wait_{0};
    std::int64_t bd_seq_ = 0;         // the next connection's
    std::int64_t online_bd_seq_ = 0;  // the connection's now
    int last_mid_ = -1;
    std::uint64_t seq_ = 0;
    std::int64_t online_since_ms_ = 0;
    bool rebirth_ = false;
    std::string born_device_;  // the device born in this session ("" none)
    RobotState sent_;
    // The record and context last weighed for a data message: only newer ones can hold a change
    // worth waiting for the period's end.
    std::shared_ptr<const Snapshot> weighed_;
    std::shared_ptr<const OperatorContext> weighed_context_;
    std::chrono::steady_clock::time_point last_data_;
    std::optional<std::pair<int, std::int64_t>> in_flight_;  // mid and outbox id of the stored message sent
    std::map<std::pair<int, QString>, events::EventRecord> open_events_;
    std::string last_logged_problem_;
    std::jthread thread_;  // last: ends before the members it uses
};

}  // namespace pendant::plant
