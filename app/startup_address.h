// The start-up address check: on the pendant the program waits until the board has its
// required network address (the network may come up some seconds after power-on).
#pragma once

#include "app/startup_options.h"

#include <QString>

#include <chrono>
#include <stdexcept>

namespace pendant {

inline constexpr int ADDRESS_CHECK_MAX_FAILURES = 180;
inline constexpr const char* ADDRESS_ERROR_TEXT = "Teaching Pendant's IP address is not correct";

// The first address "hostname -I" prints ("" when the command fails or prints nothing).
[[nodiscard]] QString hostname_address();

// Asks `source` until it gives `required`, waiting `retry` after each wrong answer. After
// the 181st wrong answer raises std::runtime_error(ADDRESS_ERROR_TEXT). Returns the number of
// wrong answers before the right one.
int wait_for_pendant_address(const QString& required, const AddressSource& source, std::chrono::milliseconds retry,
                             int max_failures = ADDRESS_CHECK_MAX_FAILURES);

}  // namespace pendant
