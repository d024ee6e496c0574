#include "link/rblib3_result.h"

#include <limits>

namespace pendant {

const JsonValue& CommandResult::at(std::size_t i) const {
    if (i >= list_.size()) {
        throw JsonError("result has " + std::to_string(list_.size()) + " elements; element " + std::to_string(i) +
                        " asked for");
    }
    return list_[i];
}

// [false, 99, 1] gives the pair 99 and 1; a success, a short list, non-integers or numbers too
// large for int give nothing.
std::optional<std::pair<int, int>> CommandResult::error_key() const {
    if (!sent_ || ok() || list_.size() < 3 || !list_[1].is_integer() || !list_[2].is_integer()) return std::nullopt;
    const auto fits = [](std::int64_t v) {
        return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
    };
    const std::int64_t category = list_[1].as_integer();
    const std::int64_t code = list_[2].as_integer();
    if (!fits(category) || !fits(code)) return std::nullopt;
    return std::pair{static_cast<int>(category), static_cast<int>(code)};
}

std::string CommandResult::to_json() const { return sent_ ? encode_json(JsonValue(list_)) : std::string("false"); }

CommandResult channel_failure_result() {
    return CommandResult(
        JsonArray{JsonValue(false), JsonValue(kChannelFailureCategory), JsonValue(kChannelFailureCode)});
}

}  // namespace pendant
