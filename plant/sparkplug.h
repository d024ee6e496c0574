// Sparkplug B on the wire: the topic names of a node and its device, the payloads of births,
// data and deaths as protobuf bytes, and the node and device commands a host application sends.
// Pure code.
#pragma once

#include "plant/metric.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pendant::plant {

inline constexpr const char* kNamespace = "spBv1.0";
// The node metrics of every birth and death certificate.
inline constexpr const char* kBdSeqMetric = "bdSeq";
inline constexpr const char* kRebirthMetric = "Node Control/Rebirth";

enum class MessageType { NBIRTH, NDEATH, NDATA, NCMD, DBIRTH, DDEATH, DDATA, DCMD };

[[nodiscard]] const char* message_type_name(MessageType type);
// "Double", "Int64", ... as Sparkplug B names the data types.
[[nodiscard]] const char* metric_type_name(MetricType type);

// spBv1.0/<group>/<type>/<edge node>[/<device>]
[[nodiscard]] std::string topic(const std::string& group, MessageType type, const std::string& edge_node,
                                const std::string& device = {});

// A payload that could not be read.
class PayloadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The payload bytes: its time stamp, a sequence number when the message type carries one, and
// the metrics (historical ones flagged, a metric without a value as is_null).
[[nodiscard]] std::string encode_payload(std::uint64_t timestamp_ms, std::optional<std::uint64_t> seq,
                                         const Metrics& metrics, bool historical = false);
// The metrics of a payload (PayloadError when the bytes are not one).
[[nodiscard]] Metrics decode_metrics(std::string_view bytes);

// A topic of this node's namespace taken apart; nothing when it is not a Sparkplug B topic.
struct TopicParts {
    std::string group;
    MessageType type = MessageType::NDATA;
    std::string edge_node;
    std::string device;
};
[[nodiscard]] std::optional<TopicParts> parse_topic(std::string_view topic);

// Whether a node command asks for a rebirth (Node Control/Rebirth set true).
[[nodiscard]] bool asks_rebirth(const Metrics& command);

// The sequence number after `seq`: 0 to 255, then 0 again.
[[nodiscard]] constexpr std::uint64_t next_seq(std::uint64_t seq) { return (seq + 1) % 256; }

}  // namespace pendant::plant
