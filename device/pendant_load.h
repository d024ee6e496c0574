// The pendant's own load figures: board temperature, this process's CPU use and its
// resident memory, as the texts the status line shows.
#pragma once

#include <QString>

#include <array>
#include <optional>

namespace pendant {

// "48.31" for a thermal file holding 48312 (thousandths of a degree Celsius); nothing when the
// file cannot be read or holds no number.
[[nodiscard]] std::optional<QString> temperature_text(const QString& thermal_file);

// This process's CPU use in percent of one core, measured over the next 0.1 s ("12.5").
[[nodiscard]] QString process_cpu_percent();

// This process's resident memory in GiB with two decimals ("0.05").
[[nodiscard]] QString process_memory_gib();

}  // namespace pendant
