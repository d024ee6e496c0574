// Output pins of the pendant board through the kernel's GPIO character device (libgpiod):
// the servo lamp and the vibration motor.
#pragma once

#include <QString>

#include <memory>
#include <stdexcept>

struct gpiod_chip;
struct gpiod_line;

namespace pendant {

class GpioError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One pin driven high or low; tests use their own recording pin.
class OutputPin {
public:
    virtual ~OutputPin() = default;
    virtual void set(bool high) = 0;
};

// A GPIO chip from which output pins are requested. On the pendant's board the lines of
// "gpiochip0" are numbered as the Broadcom (BCM) channels.
class GpioChip : public std::enable_shared_from_this<GpioChip> {
public:
    // GpioError when the chip cannot be opened.
    [[nodiscard]] static std::shared_ptr<GpioChip> open(const QString& name);
    ~GpioChip();
    GpioChip(const GpioChip&) = delete;
    GpioChip& operator=(const GpioChip&) = delete;

    // Requests line `offset` as an output, starting low. The pin keeps the chip open.
    [[nodiscard]] std::unique_ptr<OutputPin> output(unsigned offset, const char* consumer);

private:
    explicit GpioChip(const QString& name);

    QString name_;
    gpiod_chip* chip_ = nullptr;
};

}  // namespace pendant
