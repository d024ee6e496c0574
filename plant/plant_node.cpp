/*
 * Publishes the robot's state, events and teach changes to a Sparkplug B host from one worker
 * thread. Other threads hand over the newest status and operator context as whole snapshots, and
 * events and changes through a bounded queue, then wake the worker through an eventfd. The worker
 * repeats one pass: connect if due, move queued inputs to the outbox, publish, wait in poll,
 * service the connection. A session opens with the node's birth, then the device's birth, before
 * changed values follow; stored messages go out one at a time, each waiting for its
 * acknowledgement. Session, birth and back-off state belong to the worker alone.
 */
#include "plant/plant_node.h"

#include "common/app_log.h"
#include "plant/broker_problems.h"
#include "plant/plant_outbox.h"

#include <QDateTime>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace pendant::plant {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

std::int64_t wall_ms() { return QDateTime::currentMSecsSinceEpoch(); }

// Milliseconds until a moment, as a poll timeout: 0 for one already past, at most 60000. Fractions
// are cut off, so 0.9 ms left also gives 0; wait_ms() raises that to 1.
int ms_until(Clock::time_point when) {
    const auto left = std::chrono::duration_cast<milliseconds>(when - Clock::now()).count();
    return static_cast<int>(std::clamp<std::int64_t>(left, 0, 60000));
}

namespace name {
constexpr const char* kVersion = "Properties/Pendant Version";
constexpr const char* kPlatform = "Properties/Platform";
constexpr const char* kMessageId = "Message Id";
constexpr const char* kEventKind = "Event/Kind";
constexpr const char* kEventCode = "Event/Code";
constexpr const char* kEventText = "Event/Text";
constexpr const char* kEventStart = "Event/Start";
constexpr const char* kEventEnd = "Event/End";
constexpr const char* kEventOperator = "Event/Operator";
constexpr const char* kEventPage = "Event/Page";
constexpr const char* kTeachProgram = "Teach/Program";
constexpr const char* kTeachVersion = "Teach/Version";
constexpr const char* kTeachAction = "Teach/Action";
constexpr const char* kTeachUpload = "Teach/Upload";
constexpr const char* kTeachChanges = "Teach/Changes";
constexpr const char* kTeachOperator = "Teach/Operator";
constexpr const char* kTeachTime = "Teach/Time";
}  // namespace name

Metric text(const char* n, std::string v) { return {n, MetricType::String, std::move(v), {}}; }
Metric text(const char* n, const QString& v) { return text(n, v.toStdString()); }
// A metric with a type but no value; the type is still needed, as a birth declares it to the host.
Metric null(const char* n, MetricType type) { return {n, type, std::monostate{}, {}}; }
Metric time_of(const char* n, std::optional<std::int64_t> ms) {
    if (!ms) return null(n, MetricType::DateTime);
    return {n, MetricType::DateTime, *ms, {}};
}

}  // namespace

PlantNode::PlantNode(PlantConfig config) : config_(std::move(config)) {
    // Created before the thread starts, because run() polls it. Non-blocking, so neither a waking
    // caller nor the worker's read can be held up by it.
    wake_fd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    thread_ = std::jthread([this](std::stop_token stop) { run(stop); });
}

PlantNode::~PlantNode() {
    // The stop is requested before the wake, so the worker finds it set when poll returns. The
    // descriptor is closed after the join, since the worker polls it until it ends.
    thread_.request_stop();
    wake();
    if (thread_.joinable()) thread_.join();
    if (wake_fd_ >= 0) ::close(wake_fd_);
}

void PlantNode::wake() {
    if (wake_fd_ < 0) return;
    const std::uint64_t one = 1;
    // The result can be ignored: a non-blocking eventfd refuses a write when its counter is full,
    // and it is then readable anyway. Several wakes before the worker runs merge into one.
    [[maybe_unused]] const ssize_t written = ::write(wake_fd_, &one, sizeof one);
}

void PlantNode::status(RobotState state) {
    // Replaces the previous snapshot, so a slow link skips intermediate states instead of queuing
    // them. The receipt time is from the steady clock, which keeps the staleness test free of wall
    // clock changes.
    latest_.store(std::make_shared<const Snapshot>(Snapshot{std::move(state), Clock::now()}));
    wake();
}

void PlantNode::event(const events::EventRecord& event, bool ends) {
    {
        std::lock_guard lock(inputs_mutex_);
        // A full queue drops the newcomer and keeps what already waits. fetch_add returns the
        // count before adding, so the warning appears for the first drop alone, while later ones
        // show in counters().
        if (inputs_.size() >= kMaxQueued) {
            if (dropped_inputs_.fetch_add(1) == 0) LOG_WARNING("plant link: its queue is full; events are dropped");
            return;
        }
        inputs_.emplace_back(EventInput{event, ends});
    }
    wake();
}

// Shares the queue and its limit with event(), so the two kinds keep their common order of
// arrival.
void PlantNode::teach_change(TeachChange change) {
    {
        std::lock_guard lock(inputs_mutex_);
        if (inputs_.size() >= kMaxQueued) {
            if (dropped_inputs_.fetch_add(1) == 0) {
                LOG_WARNING("plant link: its queue is full; teach changes are dropped");
            }
            return;
        }
        inputs_.emplace_back(std::move(change));
    }
    wake();
}

void PlantNode::context(OperatorContext context) {
    // An equal context is not stored again: wait_ms() compares pointers, and a new one would cause
    // a needless pass and comparison.
    if (*context_.load() == context) return;
    context_.store(std::make_shared<const OperatorContext>(std::move(context)));
    wake();
}

// Speed, tool and program come from the operator context and replace whatever the controller's
// record holds for them.
RobotState PlantNode::current_state(const Snapshot& latest, const OperatorContext& c) {
    RobotState s = latest.state;
    s.speed_percent = c.speed_percent;
    s.tool = c.tool;
    s.program = c.program;
    return s;
}

std::string PlantNode::problem() const { return *problem_.load(); }

PlantCounters PlantNode::counters() const {
    std::lock_guard lock(counters_mutex_);
    PlantCounters c = counters_;
    // Kept as an atomic outside counters_, because the calling threads count drops under the
    // queue's lock, not under this one.
    c.dropped_inputs = dropped_inputs_.load();
    return c;
}

void PlantNode::set_problem(const std::string& text) {
    problem_.store(std::make_shared<const std::string>(text));
    // Said once: a broker that stays away is not logged again at every try.
    if (!text.empty() && text != last_logged_problem_) LOG_WARNING("plant link: {}", text);
    // An empty text resets this, so the same problem is logged again after a recovery. The waiting
    // time is part of the text: with the default back-off an unchanged failure is logged at 1, 2,
    // 4, 8, 16 and 30 s, then no more.
    last_logged_problem_ = text;
}

// bd_seq must be the number given in this connection's will: the host pairs a death with its birth
// by it.
Metrics PlantNode::node_birth_metrics(const PlantConfig& config, std::int64_t bd_seq) {
    Metrics m{
        {kBdSeqMetric, MetricType::Int64, bd_seq, {}},
        {kRebirthMetric, MetricType::Boolean, false, {}},
        text(name::kVersion, config.pendant_version),
        text(name::kPlatform, config.platform),
        // Declared here so a host knows every metric the node's data messages may carry.
        null(name::kMessageId, MetricType::Int64),
        null(name::kEventKind, MetricType::String),
        null(name::kEventCode, MetricType::String),
        null(name::kEventText, MetricType::String),
        null(name::kEventStart, MetricType::DateTime),
        null(name::kEventEnd, MetricType::DateTime),
        null(name::kEventOperator, MetricType::String),
        null(name::kEventPage, MetricType::String),
        null(name::kTeachProgram, MetricType::String),
        null(name::kTeachVersion, MetricType::Int64),
        null(name::kTeachAction, MetricType::String),
        null(name::kTeachUpload, MetricType::String),
        null(name::kTeachChanges, MetricType::String),
        null(name::kTeachOperator, MetricType::String),
        null(name::kTeachTime, MetricType::DateTime),
    };
    return m;
}

// A configured id is used as it is, plant_config() having refused those characters. A serial
// number of A/12+3 becomes A_12_3, and robot stands in until a serial number is known.
std::string PlantNode::device_id(const RobotState& state) const {
    if (!config_.device_id.empty()) return config_.device_id;
    std::string id = state.serial;
    // A serial number is a topic level: a character that would split or widen it is replaced.
    std::replace_if(
        id.begin(), id.end(), [](char c) { return c == '/' || c == '+' || c == '#'; }, '_');
    return id.empty() ? std::string("robot") : id;
}

void PlantNode::run(std::stop_token stop) {
    try {
        // If the constructor throws, outbox_ stays null, which the store's users test for. The
        // saved bdSeq is read before the first connection can use one.
        outbox_ = std::make_unique<PlantOutbox>(config_.store_path, config_.store_max_messages);
        bd_seq_ = outbox_->bd_seq();
    } catch (const std::exception& e) {
        // Without its store the link still shows the robot; events then go out only while online.
        LOG_WARNING("plant link: {}; events are sent only while the broker is reachable", e.what());
    }
    LOG_INFO("plant link: edge node {}/{} publishing to {}", config_.group_id, config_.edge_node_id,
             config_.broker_text);
    next_attempt_ = Clock::now();
    while (!stop.stop_requested()) {
        try {
            step(stop);
        } catch (const std::exception& e) {
            LOG_WARNING("plant link: {}", e.what());
            // Whatever the failed pass left half done is given up with the connection. No
            // DISCONNECT is sent, so the broker announces the node's death through the will, and
            // the next session starts again from the births.
            if (connection_) connection_->drop();
            connection_.reset();
            session_ = false;
            online_.store(false);
            next_attempt_ = Clock::now() + config_.retry_min;
        }
    }
    try {
        end_session();
    } catch (const std::exception& e) {
        LOG_WARNING("plant link: ending the session: {}", e.what());
    }
    // The connection goes before the outbox, because its on_published callback writes to the
    // outbox.
    connection_.reset();
    outbox_.reset();
}

// One pass of the worker. Inputs are taken before publishing, so a new event can leave in the same
// pass, and publishing comes before the wait, so the socket is polled for writing if libmosquitto
// still holds data.
void PlantNode::step(std::stop_token stop) {
    if (!connection_ && Clock::now() >= next_attempt_) begin_connect();
    // A failed connection is marked dead and destroyed here or at the end of the pass. The failure
    // is often noticed in a callback, inside the client's own service(), where destroying the
    // client would pull it from under the running call.
    if (connection_dead_) {
        connection_.reset();
        connection_dead_ = false;
    }
    // Covers the whole way to CONNACK, since connected() is what sets session_.
    if (connection_ && !session_ && Clock::now() - connect_started_ > config_.connect_timeout) {
        connection_failed(no_answer_text(config_));
    }
    keep_inputs();
    if (session_) {
        // Comes before publish_device(), which then sends the device's birth anew because the
        // node's birth has cleared born_device_.
        if (rebirth_) publish_node_birth();
        publish_device();
        publish_stored();
    }
    // Without this a stop that came during publishing could still sit through a wait.
    if (stop.stop_requested()) return;
    bool readable = false;
    bool writable = false;
    wait(wait_ms(), readable, writable);
    {
        std::lock_guard lock(counters_mutex_);
        ++counters_.passes;
    }
    if (connection_) {
        // Called after a plain time-out too, with both flags false, for the sake of the
        // keep-alive.
        const int rc = connection_->service(readable, writable);
        // If on_disconnect ran inside service(), it has handled the failure already; a second call
        // would double the back-off twice for one loss.
        if (rc != 0 && !connection_dead_) connection_failed(connection_error_text(config_, rc));
    }
    if (connection_dead_) {
        connection_.reset();
        connection_dead_ = false;
    }
}

// The longest time the worker may sleep without missing something due: the nearest of the
// keep-alive limit, the next connection try, the next data message and the moment the status grows
// stale.
int PlantNode::wait_ms() const {
    int ms = 250;  // the connection's keep-alive is looked after at least this often
    if (!connection_) ms = std::min(ms, ms_until(next_attempt_));
    if (session_) {
        const std::shared_ptr<const Snapshot> latest = latest_.load();
        // True while a snapshot or context has not yet been compared with what was sent. Without
        // this test the data deadline would lie in the past whenever nothing changed, and the
        // worker would wake again and again for nothing.
        const bool unweighed = latest != weighed_ || context_.load() != weighed_context_;
        if (latest && !born_device_.empty() && unweighed) {
            // With a period of 1000 ms and the last data 900 ms ago, the wait is at most 100 ms.
            ms = std::min(ms, ms_until(last_data_ + config_.publish_period));
        }
        // Wakes the worker in time to declare the device dead when no further status arrives to do
        // it.
        if (latest && !born_device_.empty()) ms = std::min(ms, ms_until(latest->received + config_.status_stale));
    }
    // At least 1 ms, so that a deadline already past does not turn the loop into a spin.
    return std::max(ms, 1);
}

// The flags are written only when poll succeeds and a socket was polled; callers set them to false
// beforehand. An interrupted poll thus looks like a pass without socket activity.
void PlantNode::wait(int timeout_ms, bool& readable, bool& writable) {
    pollfd fds[2] = {{wake_fd_, POLLIN, 0}, {-1, 0, 0}};
    nfds_t count = 1;
    if (connection_ && connection_->socket() >= 0) {
        fds[1].fd = connection_->socket();
        fds[1].events = static_cast<short>(POLLIN | (connection_->wants_write() ? POLLOUT : 0));
        count = 2;
    }
    const int ready = ::poll(fds, count, timeout_ms);
    if (ready < 0) return;
    if ((fds[0].revents & POLLIN) != 0) {
        // Reading sets the eventfd's counter back to zero; otherwise poll would return at once
        // from then on.
        std::uint64_t drained = 0;
        [[maybe_unused]] const ssize_t got = ::read(wake_fd_, &drained, sizeof drained);
    }
    if (count == 2) {
        // Errors and hang-ups are passed on as readable, so that the read in service() finds and
        // reports them.
        readable = (fds[1].revents & (POLLIN | POLLERR | POLLHUP)) != 0;
        writable = (fds[1].revents & POLLOUT) != 0;
    }
}

// Sets up a new client with its will and starts it. The outcome arrives later through connected(),
// disconnected() or the connect time-out; a failure to start at all goes through
// connection_failed() like the others.
void PlantNode::begin_connect() {
    const std::int64_t bd = bd_seq_;
    // The next connection gets the next number whatever happens to this one, so a late will of
    // this one can never be taken for the death of a later session.
    bd_seq_ = (bd + 1) % 256;
    try {
        // Saved before the connection is tried, so a crash during it does not lead to the number
        // being used again.
        if (outbox_) outbox_->set_bd_seq(bd_seq_);
    } catch (const OutboxError& e) {
        // Kept in memory meanwhile; only a restart of the pendant could then reuse a number.
        LOG_WARNING("plant link: {}", e.what());
    }
    connection_ = std::make_unique<MqttConnection>();
    connection_dead_ = false;
    session_ = false;
    // Kept apart from bd_seq_, which has already moved on: will, birth and orderly death of this
    // session must carry the same number.
    online_bd_seq_ = bd;
    connection_->on_connect = [this](int rc) { connected(rc); };
    connection_->on_disconnect = [this](int rc) { disconnected(rc); };
    connection_->on_published = [this](int mid) {
        // Acknowledgements of a message other than the stored one in flight are ignored.
        if (!in_flight_ || in_flight_->first != mid) return;
        try {
            // Marked only on the broker's acknowledgement. A connection lost before it leaves the
            // message unsent in the outbox, so it may arrive twice but is not lost on the way.
            if (outbox_) outbox_->mark_sent(in_flight_->second);
        } catch (const OutboxError& e) {
            // The mark stays behind: the message goes again later, with the same Message Id.
            LOG_WARNING("plant link: {}", e.what());
        }
        in_flight_.reset();
        std::lock_guard lock(counters_mutex_);
        ++counters_.stored_sent;
    };
    connection_->on_message = [this](const std::string& topic, const std::string& payload) { command(topic, payload); };
    const MqttLogin login = mqtt_login(config_);
    MqttWill will;
    will.topic = topic(config_.group_id, MessageType::NDEATH, config_.edge_node_id);
    // The will carries bdSeq but no sequence number: the broker sends it at a time the node cannot
    // know, outside the node's own count.
    will.payload = encode_payload(static_cast<std::uint64_t>(wall_ms()), std::nullopt,
                                  {{kBdSeqMetric, MetricType::Int64, bd, {}}});
    will.qos = 1;
    connect_started_ = Clock::now();
    std::string error;
    if (!connection_->start(login, &will, error)) {
        connection_failed(unreachable_text(config_, error));
    }
}

// The common end of a failed try and a lost session. It marks the connection dead for step() to
// destroy, and forgets the births and the message in flight, which the next session sends afresh.
void PlantNode::connection_failed(const std::string& why) {
    connection_dead_ = true;
    session_ = false;
    online_.store(false);
    in_flight_.reset();
    born_device_.clear();
    // With the defaults the waits are 1000, 2000, 4000, 8000 and 16000 ms; the next doubling,
    // 32000, is cut to 30000 and stays there.
    retry_wait_ = retry_wait_.count() == 0 ? config_.retry_min : std::min(retry_wait_ * 2, config_.retry_max);
    next_attempt_ = Clock::now() + retry_wait_;
    // Rounded up to whole seconds: 1500 ms is shown as 2 s, and a short wait does not appear as 0
    // s.
    set_problem(why + " (trying again in " + std::to_string((retry_wait_.count() + 999) / 1000) + " s)");
}

void PlantNode::connected(int rc) {
    if (rc != 0) {
        connection_failed(refused_text(config_, rc));
        return;
    }
    session_ = true;
    online_.store(true);
    // Zero makes the next failure start again from retry_min.
    retry_wait_ = milliseconds(0);
    // Stored messages created before this moment are sent as historical.
    online_since_ms_ = wall_ms();
    in_flight_.reset();
    born_device_.clear();
    // Subscribed before the birth goes out, so that a rebirth request prompted by it can reach
    // this node.
    connection_->subscribe(topic(config_.group_id, MessageType::NCMD, config_.edge_node_id), 0);
    connection_->subscribe(topic(config_.group_id, MessageType::DCMD, config_.edge_node_id) + "/#", 0);
    {
        std::lock_guard lock(counters_mutex_);
        ++counters_.connects;
    }
    // Published from within the callback, before step() can send anything else: a host has to see
    // the node's birth first in a session.
    publish_node_birth();
    set_problem({});
    LOG_INFO("plant link: online at {} as {}/{} (bdSeq {})", config_.broker_text, config_.group_id,
             config_.edge_node_id, online_bd_seq_);
}

void PlantNode::disconnected(int rc) {
    // connection_failed() may have run already, for instance on a refused login; handling the same
    // end twice would lengthen the back-off.
    if (connection_dead_) return;  // its end is already handled
    if (rc == 0) {
        // This side asked for it (the orderly end): nothing to try again.
        connection_dead_ = true;
        session_ = false;
        online_.store(false);
        return;
    }
    // Lost, or ended before the broker accepted it: either way the back-off decides the next try.
    connection_failed(session_
                          ? "the connection to " + config_.broker_text + " was lost: " + MqttConnection::error_text(rc)
                          : connection_error_text(config_, rc));
}

// Answers one command, the request for a rebirth; any other one for this node is logged, counted
// and refused. A payload that cannot be decoded is logged but not counted.
void PlantNode::command(const std::string& text, const std::string& payload) {
    const std::optional<TopicParts> parts = parse_topic(text);
    if (!parts || parts->group != config_.group_id || parts->edge_node != config_.edge_node_id) return;
    Metrics metrics;
    try {
        metrics = decode_metrics(payload);
    } catch (const PayloadError& e) {
        LOG_WARNING("plant link: a command on {} was refused: {}", text, e.what());
        return;
    }
    if (parts->type == MessageType::NCMD && asks_rebirth(metrics)) {
        LOG_INFO("plant link: rebirth asked for on {}", text);
        // Only noted here, in a callback; the next pass publishes the births, so several requests
        // in one pass lead to one rebirth.
        rebirth_ = true;
        return;
    }
    // Nothing from the plant reaches the robot: no motion, no output, no teach data, no login.
    std::string names;
    for (const Metric& m : metrics) names += (names.empty() ? "" : ", ") + m.name;
    LOG_WARNING("plant link: command on {} refused ({}): the pendant takes no commands from the plant", text,
                names.empty() ? std::string("no metrics") : names);
    std::lock_guard lock(counters_mutex_);
    ++counters_.refused_commands;
}

// Needs a connection. The node's and device's messages share one sequence: the node's birth
// restarts it at 0 and the others take the next number. NDEATH carries none and leaves the count
// alone.
void PlantNode::publish(MessageType type, const std::string& device, const Metrics& metrics, bool historical, int qos) {
    std::optional<std::uint64_t> seq;
    if (type != MessageType::NDEATH) {
        seq = type == MessageType::NBIRTH ? 0 : next_seq(seq_);
        seq_ = *seq;
    }
    const int mid =
        connection_->publish(topic(config_.group_id, type, config_.edge_node_id, device),
                             encode_payload(static_cast<std::uint64_t>(wall_ms()), seq, metrics, historical), qos);
    // Leaves the mid for publish_stored(). QoS 0 messages and failed ones do not touch it.
    if (qos > 0 && mid >= 0) last_mid_ = mid;
}

void PlantNode::publish_node_birth() {
    rebirth_ = false;
    // The device's birth has to follow the node's, so the device counts as not yet born.
    born_device_.clear();
    publish(MessageType::NBIRTH, {}, node_birth_metrics(config_, online_bd_seq_));
    std::lock_guard lock(counters_mutex_);
    ++counters_.node_births;
}

// Brings the host's view of the device up to date: a death when the status went stale or the name
// changed, a birth when there is none yet, else the changed values at most once per publish
// period.
void PlantNode::publish_device() {
    const std::shared_ptr<const Snapshot> latest = latest_.load();
    const bool live = latest && Clock::now() - latest->received < config_.status_stale;
    const std::int64_t now = wall_ms();
    const std::shared_ptr<const OperatorContext> context = context_.load();
    // Record and context are each loaded once, so the name, the comparison and the published
    // values agree even if other threads replace them meanwhile.
    const RobotState state = live ? current_state(*latest, *context) : RobotState{};
    // A name change happens when the serial number arrives late: the device robot is declared
    // dead, and the code below gives birth to the one with the real number in the same pass.
    if (!born_device_.empty() && (!live || device_id(state) != born_device_)) {
        publish(MessageType::DDEATH, born_device_, {});
        LOG_INFO("plant link: device {} dead (no live controller status)", born_device_);
        born_device_.clear();
        std::lock_guard lock(counters_mutex_);
        ++counters_.device_deaths;
    }
    if (!live) return;
    if (born_device_.empty()) {
        born_device_ = device_id(state);
        publish(MessageType::DBIRTH, born_device_, robot_metrics(state, now));
        // The birth carried the whole state, so later comparisons start from it.
        sent_ = state;
        last_data_ = Clock::now();
        std::lock_guard lock(counters_mutex_);
        ++counters_.device_births;
        return;
    }
    if (Clock::now() - last_data_ < config_.publish_period) return;
    // A broker that does not take what was already written gets no more: the newest values
    // are sent once it does.
    if (connection_->wants_write()) return;
    // Marked before comparing, so that a record without changes also ends the short waits in
    // wait_ms().
    weighed_ = latest;
    weighed_context_ = context;
    const Metrics changed = changed_metrics(sent_, state, now);
    // last_data_ stays as it was, so after a quiet time the next change goes out without waiting
    // for a new period.
    if (changed.empty()) return;
    publish(MessageType::DDATA, born_device_, changed);
    take_sent(sent_, state);
    last_data_ = Clock::now();
    std::lock_guard lock(counters_mutex_);
    ++counters_.device_data;
}

// Sends the next stored message if none is awaiting its acknowledgement. One at a time keeps the
// outbox's order and means a lost connection leaves at most one message in doubt.
void PlantNode::publish_stored() {
    if (!outbox_ || in_flight_) return;
    std::optional<StoredMessage> next;
    try {
        next = outbox_->next_unsent();
    } catch (const OutboxError& e) {
        LOG_WARNING("plant link: {}", e.what());
        return;
    }
    if (!next) return;
    Metrics metrics;
    try {
        metrics = decode_metrics(next->metrics);
    } catch (const PayloadError& e) {
        LOG_WARNING("plant link: stored message {} is damaged and skipped: {}", next->id, e.what());
        // Marked as sent although it was not; left unsent it would be handed out again and hold up
        // those behind it.
        outbox_->mark_sent(next->id);
        return;
    }
    // The outbox's id travels with the message and stays the same on a repeat, so a host can
    // recognise a duplicate.
    metrics.insert(metrics.begin(), {name::kMessageId, MetricType::Int64, next->id, {}});
    // Kept while the broker was away: the host is told it is not news.
    const bool historical = next->created_ms < online_since_ms_;
    // publish() returns nothing, so -1 beforehand shows whether the message was queued. If it was
    // not, it stays unsent in the outbox and a later pass tries again.
    last_mid_ = -1;
    publish(MessageType::NDATA, {}, metrics, historical, 1);
    if (last_mid_ < 0) return;
    in_flight_ = std::pair{last_mid_, next->id};
    std::lock_guard lock(counters_mutex_);
    ++counters_.stored_published;
}

// Gives each waiting input the best way out there is: into the outbox, else straight to the broker
// during a session, else back to the queue.
void PlantNode::keep_inputs() {
    std::deque<Input> taken;
    {
        std::lock_guard lock(inputs_mutex_);
        // The queue is emptied by a swap, so callers of event() and teach_change() are not kept
        // waiting while the store is written.
        taken.swap(inputs_);
    }
    for (auto input = taken.begin(); input != taken.end(); ++input) {
        if (outbox_ && !store_failing_) {
            try {
                // The payload here is just a container for the metrics, hence time 0 and no
                // sequence number: publish_stored() unpacks it and publish() gives the message its
                // real ones.
                outbox_->add(wall_ms(), encode_payload(0, std::nullopt, input_metrics(*input)));
                if (store_warned_) LOG_INFO("plant link: its store is written again");
                store_warned_ = false;
                continue;
            } catch (const OutboxError& e) {
                if (!store_warned_) {
                    LOG_WARNING("plant link: {}; events go out without the store while it cannot be written", e.what());
                }
                store_warned_ = true;
                store_failing_ = true;
                // For a second the store is left alone, so a failing disk is not tried again for
                // each input.
                store_retry_ = Clock::now() + milliseconds(1000);
            }
        }
        if (session_) {
            // Sent as it comes: nothing keeps it for a broker that is away, but the broker is here.
            publish(MessageType::NDATA, {}, input_metrics(*input));
            continue;
        }
        // Neither stored nor sendable: back to the queue for the next try, as far as it has room.
        std::lock_guard lock(inputs_mutex_);
        // Pushed to the front from last to first, which keeps the order: if A, B and C were taken,
        // B could not go out and D has arrived since, C then B are pushed and the queue reads B,
        // C, D. When room runs out, the oldest of those put back are dropped and counted.
        for (auto rest = std::make_reverse_iterator(taken.end()); rest != std::make_reverse_iterator(input); ++rest) {
            if (inputs_.size() >= kMaxQueued) {
                dropped_inputs_.fetch_add(1);
                continue;
            }
            inputs_.push_front(*rest);
        }
        break;
    }
    if (store_failing_ && Clock::now() >= store_retry_) store_failing_ = false;
}

Metrics PlantNode::input_metrics(const Input& input) {
    if (const auto* change = std::get_if<TeachChange>(&input)) {
        // Uses names declared in the node's birth; a time of 0 or less is sent as a DateTime
        // without a value.
        return {text(name::kTeachProgram, change->program),
                {name::kTeachVersion, MetricType::Int64, change->version, {}},
                text(name::kTeachAction, change->action),
                text(name::kTeachUpload, change->upload),
                text(name::kTeachChanges, change->changes),
                text(name::kTeachOperator, change->operator_),
                time_of(name::kTeachTime,
                        change->time_ms > 0 ? std::optional<std::int64_t>(change->time_ms) : std::nullopt)};
    }
    const auto& in = std::get<EventInput>(input);
    // Kind and code together identify a lasting condition. A second beginning with the same key
    // replaces the first.
    const std::pair key{static_cast<int>(in.event.kind), in.event.code};
    events::EventRecord e = in.event;
    if (in.ends) {
        // The end of a lasting condition carries what its beginning said.
        if (const auto open = open_events_.find(key); open != open_events_.end()) {
            // Saved before the remembered record, which has no end time, overwrites the whole
            // event.
            const std::optional<qint64> end = e.end_ms;
            e = open->second;
            e.end_ms = end;
            open_events_.erase(open);
        }
    } else if (!e.end_ms) {
        // Remembered only when it has no end time yet; an event that arrives complete has no later
        // end to wait for.
        open_events_[key] = e;
    }
    return {text(name::kEventKind, events::kind_name(e.kind)),
            text(name::kEventCode, e.code),
            text(name::kEventText, e.text),
            time_of(name::kEventStart, e.start_ms > 0 ? std::optional<std::int64_t>(e.start_ms) : std::nullopt),
            time_of(name::kEventEnd, e.end_ms),
            text(name::kEventOperator, e.operator_name),
            text(name::kEventPage, e.page)};
}

// Leaves in order: the device's death, the node's death, then DISCONNECT. Without a session there
// is nothing to take back, and run() simply destroys the connection.
void PlantNode::end_session() {
    if (!connection_ || !session_) return;
    if (!born_device_.empty()) publish(MessageType::DDEATH, born_device_, {});
    // A node that leaves in order says so itself: the broker drops the will on DISCONNECT.
    publish(MessageType::NDEATH, {}, {{kBdSeqMetric, MetricType::Int64, online_bd_seq_, {}}});
    connection_->disconnect();
    const auto deadline = Clock::now() + milliseconds(1000);
    // Queued messages and the DISCONNECT still have to leave through service(). The socket closing
    // ends the loop; a broker that does not take them holds up the shutdown for about a second at
    // most.
    while (connection_ && connection_->socket() >= 0 && Clock::now() < deadline) {
        bool readable = false;
        bool writable = false;
        wait(50, readable, writable);
        if (connection_->service(readable, writable) != 0) break;
    }
    session_ = false;
    online_.store(false);
}

}  // namespace pendant::plant
