// The check of the six date and time fields of the settings page: digit counts, then ranges,
// in field order, with the operator message of the field that fails.
#pragma once

#include <QString>

#include <array>

namespace pendant::ui {

struct ClockFieldCheck {
    bool ok = false;
    QString error_text;           // "Please check the Year!" ... or "Please check the Date/Time!"
    std::array<int, 6> values{};  // year, month, day, hour, minute, second when ok
};

// Year 4 characters, the others 1 or 2 (the first failure in field order gives the error);
// then ranges year 2021-2121, month 1-12, day 1-31, hour 0-23, minute and second 0-59, in field
// order, stopping at the first field out of range, whose error replaces a digit-count error.
// A field reached by the range check that is not a whole number gives "Please check the
// Date/Time!". Day 31 is accepted in every month: the clocks take the fields as they are.
[[nodiscard]] ClockFieldCheck check_clock_fields(const std::array<QString, 6>& texts);

}  // namespace pendant::ui
