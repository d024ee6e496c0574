// The DS1307 real-time clock of the pendant: its BCD time registers, read and written over an
// I2C bus, and the clock text "YYYY-MM-DD hh:mm:ss" that stamps history lines.
#pragma once

#include "device/i2c_bus.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <cstdint>

namespace pendant {

struct ClockTime {
    int year = 2000;  // 2000 to 2099: the chip keeps two year digits
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;

    // "2024-03-05 09:07:30"
    [[nodiscard]] QString clock_text() const;
    [[nodiscard]] static ClockTime from(const QDateTime& local);
    friend bool operator==(const ClockTime&, const ClockTime&) = default;
};

// The chip's seven time registers (0x00 seconds to 0x06 year) for `time`, with the clock-halt
// bit cleared so the oscillator runs, 24-hour mode and the weekday set to 1.
// A field out of range throws std::invalid_argument naming the field.
[[nodiscard]] std::array<std::uint8_t, 7> ds1307_registers(const ClockTime& time);

// The time held in the seven registers (12-hour mode is understood too).
[[nodiscard]] ClockTime ds1307_time(const std::array<std::uint8_t, 7>& registers);

class Ds1307 {
public:
    static constexpr std::uint8_t kAddress = 0x68;

    explicit Ds1307(I2cBus& bus) : bus_(bus) {}
    void write(const ClockTime& time);  // I2cError on a failed transfer
    [[nodiscard]] ClockTime read();     // I2cError on a failed transfer

private:
    I2cBus& bus_;
};

}  // namespace pendant
