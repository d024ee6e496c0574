// The outcome of one controller command: the controller's result list, or the "bare false"
// of a request that could not be sent, which is deliberately not a list.
#pragma once

#include "link/rblib3_json.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace pendant {

class CommandResult {
public:
    // A request that could not be sent (no connection, or the send failed).
    [[nodiscard]] static CommandResult not_sent() { return CommandResult(); }
    // The result list as the controller returned it (after unit conversion).
    explicit CommandResult(JsonArray list) : sent_(true), list_(std::move(list)) {}

    // False only for the bare false of a failed send.
    [[nodiscard]] bool sent() const { return sent_; }
    // Element 0 is true: the controller carried the command out.
    [[nodiscard]] bool ok() const { return sent_ && !list_.empty() && list_[0].is_bool() && list_[0].as_bool(); }
    [[nodiscard]] const JsonArray& list() const { return list_; }
    [[nodiscard]] std::size_t size() const { return list_.size(); }
    // Element i; raises JsonError when the list is shorter.
    [[nodiscard]] const JsonValue& at(std::size_t i) const;
    [[nodiscard]] double real(std::size_t i) const { return at(i).as_double(); }
    [[nodiscard]] std::int64_t integer(std::size_t i) const { return at(i).as_integer(); }
    // Category and code of a failed result (elements 1 and 2), when it carries them.
    [[nodiscard]] std::optional<std::pair<int, int>> error_key() const;
    // "false" for a failed send, otherwise the list as one line of JSON: [true, 500.0, 0.0, ...].
    [[nodiscard]] std::string to_json() const;

    friend bool operator==(const CommandResult&, const CommandResult&) = default;

private:
    CommandResult() = default;
    bool sent_ = false;
    JsonArray list_;
};

// The list a command returns when the channel itself failed: false, 99, 1.
[[nodiscard]] CommandResult channel_failure_result();
inline constexpr int kChannelFailureCategory = 99;
inline constexpr int kChannelFailureCode = 1;

}  // namespace pendant
