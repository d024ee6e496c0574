/*
 * Turns metric lists into Sparkplug B protobuf bytes and back, and builds and splits the topics
 * they travel under. On the way out, encode_payload passes each metric through fill; on the way
 * in, decode_metrics rebuilds each value through value_of, and asks_rebirth can then search the
 * resulting list. One constant table of message type names serves both topic building and topic
 * parsing, so the two directions agree. Nothing is kept between calls: the caller supplies time
 * stamps and sequence numbers.
 */
#include "plant/sparkplug.h"

#include "plant/sparkplug_b.pb.h"

#include <array>
#include <vector>

namespace pendant::plant {

namespace pb = org::eclipse::tahu::protobuf;

namespace {

// Read in both directions: message_type_name looks up the text, parse_topic the enumerator. A
// message type missing here would be sent as "NDATA" and rejected when parsed.
constexpr std::array<std::pair<MessageType, const char*>, 8> kTypeNames{{{MessageType::NBIRTH, "NBIRTH"},
                                                                         {MessageType::NDEATH, "NDEATH"},
                                                                         {MessageType::NDATA, "NDATA"},
                                                                         {MessageType::NCMD, "NCMD"},
                                                                         {MessageType::DBIRTH, "DBIRTH"},
                                                                         {MessageType::DDEATH, "DDEATH"},
                                                                         {MessageType::DDATA, "DDATA"},
                                                                         {MessageType::DCMD, "DCMD"}}};

// The alternative held by the variant picks the protobuf field; the declared type matters only for
// whole numbers, where it chooses between the 32-bit and 64-bit fields.
void fill(pb::Payload::Metric& out, const Metric& m) {
    out.set_name(m.name);
    out.set_datatype(static_cast<std::uint32_t>(m.type));
    if (m.timestamp_ms) out.set_timestamp(*m.timestamp_ms);
    std::visit(
        [&out, &m](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::monostate>) {
                out.set_is_null(true);
            } else if constexpr (std::is_same_v<V, bool>) {
                out.set_boolean_value(v);
            } else if constexpr (std::is_same_v<V, std::int64_t>) {
                // Sparkplug B carries signed numbers in their two's complement bits.
                if (m.type == MetricType::Int32) {
                    // Narrowing to 32 bits first keeps the sign pattern: -2 goes out as
                    // 4294967294, and value_of turns it back into -2. A value outside the 32-bit
                    // range loses its upper bits.
                    out.set_int_value(static_cast<std::uint32_t>(static_cast<std::int32_t>(v)));
                } else {
                    out.set_long_value(static_cast<std::uint64_t>(v));
                }
            } else if constexpr (std::is_same_v<V, double>) {
                out.set_double_value(v);
            } else {
                out.set_string_value(v);
            }
        },
        m.value);
}

// The reverse of fill, except that it goes by the field present and ignores the declared data
// type. A null flag wins over any value sent with it, and kinds without a case here come back as
// no value, just like null.
MetricValue value_of(const pb::Payload::Metric& m) {
    if (m.is_null()) return std::monostate{};
    switch (m.value_case()) {
    // The cast to 32 bits must come before the widening, or 4294967295 would stay a large positive
    // number instead of becoming -1.
    case pb::Payload::Metric::kIntValue: return std::int64_t{static_cast<std::int32_t>(m.int_value())};
    case pb::Payload::Metric::kLongValue: return static_cast<std::int64_t>(m.long_value());
    case pb::Payload::Metric::kFloatValue: return double{m.float_value()};
    case pb::Payload::Metric::kDoubleValue: return m.double_value();
    case pb::Payload::Metric::kBooleanValue: return m.boolean_value();
    case pb::Payload::Metric::kStringValue: return m.string_value();
    default: return std::monostate{};
    }
}

}  // namespace

const char* message_type_name(MessageType type) {
    for (const auto& [t, name] : kTypeNames) {
        if (t == type) return name;
    }
    return "NDATA";
}

const char* metric_type_name(MetricType type) {
    switch (type) {
    case MetricType::Int32: return "Int32";
    case MetricType::Int64: return "Int64";
    case MetricType::UInt64: return "UInt64";
    case MetricType::Double: return "Double";
    case MetricType::Boolean: return "Boolean";
    case MetricType::String: return "String";
    case MetricType::DateTime: return "DateTime";
    }
    // Reachable with received data: decode_metrics casts the sender's data type number unchecked,
    // so a metric can carry a type without an enumerator.
    return "Unknown";
}

// Group "G", NDATA and node "E" give "spBv1.0/G/NDATA/E"; device "D" appends "/D". Names are
// inserted as they are, so a slash inside one would shift the parts parse_topic sees.
std::string topic(const std::string& group, MessageType type, const std::string& edge_node, const std::string& device) {
    std::string t = std::string(kNamespace) + "/" + group + "/" + message_type_name(type) + "/" + edge_node;
    if (!device.empty()) t += "/" + device;
    return t;
}

std::string encode_payload(std::uint64_t timestamp_ms, std::optional<std::uint64_t> seq, const Metrics& metrics,
                           bool historical) {
    pb::Payload payload;
    payload.set_timestamp(timestamp_ms);
    // Tests presence, not value, so sequence number 0 is still written.
    if (seq) payload.set_seq(*seq);
    for (const Metric& m : metrics) {
        pb::Payload::Metric* out = payload.add_metrics();
        fill(*out, m);
        if (historical) out->set_is_historical(true);
    }
    return payload.SerializeAsString();
}

Metrics decode_metrics(std::string_view bytes) {
    pb::Payload payload;
    if (!payload.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) {
        throw PayloadError("the message is not a Sparkplug B payload (" + std::to_string(bytes.size()) + " bytes)");
    }
    Metrics metrics;
    metrics.reserve(static_cast<std::size_t>(payload.metrics_size()));
    for (const auto& m : payload.metrics()) {
        Metric metric{m.name(), static_cast<MetricType>(m.datatype()), value_of(m), {}};
        // Copied only when present, so a metric without its own time stamp stays distinguishable
        // from one stamped 0.
        if (m.has_timestamp()) metric.timestamp_ms = m.timestamp();
        metrics.push_back(std::move(metric));
    }
    return metrics;
}

std::optional<TopicParts> parse_topic(std::string_view text) {
    std::vector<std::string_view> parts;
    for (std::size_t from = 0;;) {
        const std::size_t slash = text.find('/', from);
        parts.push_back(text.substr(from, slash == std::string_view::npos ? std::string_view::npos : slash - from));
        // Stops at the sixth part, which is already enough for the count check below to reject the
        // topic however long it is.
        if (slash == std::string_view::npos || parts.size() > 5) break;
        from = slash + 1;
    }
    const std::size_t count = parts.size();
    // Four parts name a node, five a device. A trailing slash yields an empty fifth part, which
    // leaves the device empty as with four.
    if (count < 4 || count > 5 || parts[0] != kNamespace) return std::nullopt;
    TopicParts out;
    out.group = std::string(parts[1]);
    bool known = false;
    for (const auto& [t, name] : kTypeNames) {
        if (parts[2] == name) {
            out.type = t;
            known = true;
        }
    }
    if (!known) return std::nullopt;
    out.edge_node = std::string(parts[3]);
    if (count == 5) out.device = std::string(parts[4]);
    return out;
}

bool asks_rebirth(const Metrics& command) {
    for (const Metric& m : command) {
        if (m.name != kRebirthMetric) continue;
        // A rebirth metric that is false or not a boolean doesn't end the search; a later one may
        // still ask.
        if (const bool* on = std::get_if<bool>(&m.value); on != nullptr && *on) return true;
    }
    return false;
}

}  // namespace pendant::plant
