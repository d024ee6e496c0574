/*
 * Opens a GPIO chip by name and hands out its lines as output pins; a failed open, request or set
 * becomes a GpioError naming the chip or pin with the errno text. A pin shares ownership of its
 * chip, so it may outlive the caller's own pointer to it.
 */
#include "gpio_pins.h"

#include <gpiod.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace pendant {
namespace {

class GpioLine final : public OutputPin {
public:
    GpioLine(std::shared_ptr<GpioChip> chip, gpiod_line* line, std::string name)
        : chip_(std::move(chip)), line_(line), name_(std::move(name)) {}
    // Runs before chip_ is let go, so the line is released while its chip is still open.
    ~GpioLine() override { gpiod_line_release(line_); }
    GpioLine(const GpioLine&) = delete;
    GpioLine& operator=(const GpioLine&) = delete;

    void set(bool high) override {
        if (gpiod_line_set_value(line_, high ? 1 : 0) != 0) {
            throw GpioError("Setting " + name_ + " " + (high ? "high" : "low") + " failed: " + std::strerror(errno));
        }
    }

private:
    std::shared_ptr<GpioChip> chip_;  // closing the chip would release the line under us
    gpiod_line* line_;
    std::string name_;
};

}  // namespace

// The constructor is private, out of reach of make_shared; ownership by a shared_ptr is what lets
// output() call shared_from_this().
std::shared_ptr<GpioChip> GpioChip::open(const QString& name) { return std::shared_ptr<GpioChip>(new GpioChip(name)); }

GpioChip::GpioChip(const QString& name) : name_(name) {
    chip_ = gpiod_chip_open_by_name(name.toLocal8Bit().constData());
    if (chip_ == nullptr) {
        throw GpioError("Cannot open the GPIO chip " + name.toStdString() + ": " + std::strerror(errno));
    }
}

GpioChip::~GpioChip() {
    if (chip_ != nullptr) gpiod_chip_close(chip_);
}

std::unique_ptr<OutputPin> GpioChip::output(unsigned offset, const char* consumer) {
    const std::string pin = name_.toStdString() + " line " + std::to_string(offset) + " (" + consumer + ")";
    gpiod_line* line = gpiod_chip_get_line(chip_, offset);
    if (line == nullptr) throw GpioError("Cannot get " + pin + ": " + std::strerror(errno));
    // The 0 is the starting level, low. On failure no GpioLine exists yet, so no release is made
    // for a line that was not granted.
    if (gpiod_line_request_output(line, consumer, 0) != 0) {
        throw GpioError("Cannot use " + pin + " as an output: " + std::strerror(errno));
    }
    return std::make_unique<GpioLine>(shared_from_this(), line, pin);
}

}  // namespace pendant
