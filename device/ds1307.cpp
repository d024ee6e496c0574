/*
 * Converts calendar times to the seven BCD register bytes of a DS1307 and back, and transfers
 * those bytes over the I2C bus starting at register 0x00. On the way out, fields are range-checked
 * before they are encoded; on the way in, control bits are masked off before the digits are
 * decoded.
 */
#include "ds1307.h"

#include <QDate>
#include <QTime>

#include <stdexcept>
#include <string>

namespace pendant {
namespace {

constexpr std::uint8_t kClockHalt = 0x80;
constexpr std::uint8_t kTwelveHourMode = 0x40;
constexpr std::uint8_t kPm = 0x20;

// Tens go in the high nibble and ones in the low, so 59 becomes 0x59. Two digits are the limit,
// which the range checks in ds1307_registers ensure.
std::uint8_t to_bcd(int value) { return std::uint8_t(((value / 10) << 4) | (value % 10)); }
int from_bcd(std::uint8_t value) { return (value >> 4) * 10 + (value & 0x0f); }

void check_range(const char* field, int value, int low, int high) {
    if (value < low || value > high) {
        throw std::invalid_argument(std::string("clock ") + field + " " + std::to_string(value) + " is outside " +
                                    std::to_string(low) + " to " + std::to_string(high));
    }
}

}  // namespace

QString ClockTime::clock_text() const {
    return QStringLiteral("%1-%2-%3 %4:%5:%6")
        .arg(year, 4, 10, QLatin1Char('0'))
        .arg(month, 2, 10, QLatin1Char('0'))
        .arg(day, 2, 10, QLatin1Char('0'))
        .arg(hour, 2, 10, QLatin1Char('0'))
        .arg(minute, 2, 10, QLatin1Char('0'))
        .arg(second, 2, 10, QLatin1Char('0'));
}

ClockTime ClockTime::from(const QDateTime& local) {
    const QDate d = local.date();
    const QTime t = local.time();
    return {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()};
}

std::array<std::uint8_t, 7> ds1307_registers(const ClockTime& time) {
    check_range("year", time.year, 2000, 2099);
    check_range("month", time.month, 1, 12);
    // Year and month must pass first, because the day limit is taken from them: 29 February is
    // accepted for 2024 and refused for 2023.
    check_range("day", time.day, 1, QDate(time.year, time.month, 1).daysInMonth());
    check_range("hour", time.hour, 0, 23);
    check_range("minute", time.minute, 0, 59);
    check_range("second", time.second, 0, 59);
    return {
        to_bcd(time.second),  // clock-halt bit (0x80) left clear: the oscillator runs
        to_bcd(time.minute),
        to_bcd(time.hour),  // bit 6 clear: 24-hour mode
        1,                  // weekday: not kept by the pendant
        to_bcd(time.day),
        to_bcd(time.month),
        to_bcd(time.year - 2000),
    };
}

ClockTime ds1307_time(const std::array<std::uint8_t, 7>& r) {
    ClockTime t;
    t.second = from_bcd(r[0] & ~kClockHalt);
    t.minute = from_bcd(r[1] & 0x7f);
    if ((r[2] & kTwelveHourMode) != 0) {
        const int hour12 = from_bcd(r[2] & 0x1f);
        // The remainder turns 12 into 0 before PM adds 12: 0x72 is 12 PM and gives 12, 0x52 is 12
        // AM and gives 0.
        t.hour = hour12 % 12 + ((r[2] & kPm) != 0 ? 12 : 0);
    } else {
        t.hour = from_bcd(r[2] & 0x3f);
    }
    t.day = from_bcd(r[4] & 0x3f);
    t.month = from_bcd(r[5] & 0x1f);
    t.year = 2000 + from_bcd(r[6]);
    return t;
}

void Ds1307::write(const ClockTime& time) {
    // Encoding comes first, so a field out of range throws before the bus is used.
    const auto registers = ds1307_registers(time);
    bus_.write(kAddress, 0x00, registers);
}

ClockTime Ds1307::read() {
    std::array<std::uint8_t, 7> registers{};
    bus_.read(kAddress, 0x00, registers);
    return ds1307_time(registers);
}

}  // namespace pendant
