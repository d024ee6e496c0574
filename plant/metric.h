// A Sparkplug B metric as the pendant publishes it: a name, its data type and a value (or none),
// with an optional own time stamp and the historical flag of stored messages. Plain data.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace pendant::plant {

// The data type numbers of the Sparkplug B payload that the pendant uses.
enum class MetricType : std::uint32_t {
    Int32 = 3,
    Int64 = 4,
    UInt64 = 8,
    Double = 10,
    Boolean = 11,
    String = 12,
    DateTime = 13,
};

// std::monostate: the metric has no value now (published with is_null).
using MetricValue = std::variant<std::monostate, bool, std::int64_t, double, std::string>;

struct Metric {
    std::string name;
    MetricType type = MetricType::String;
    MetricValue value;
    std::optional<std::uint64_t> timestamp_ms;
    bool operator==(const Metric&) const = default;
};

using Metrics = std::vector<Metric>;

}  // namespace pendant::plant
