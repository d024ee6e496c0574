// Register access to a chip on an I2C bus: the Linux i2c-dev bus of the pendant board, or an
// in-memory bus in tests.
#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>

namespace pendant {

// A failed bus transfer or a bus that cannot be opened; the text names the device file.
class I2cError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class I2cBus {
public:
    virtual ~I2cBus() = default;
    // Reads consecutive registers starting at `first_register` of the chip at `address`.
    virtual void read(std::uint8_t address, std::uint8_t first_register, std::span<std::uint8_t> values) = 0;
    // Writes consecutive registers starting at `first_register` in one transfer.
    virtual void write(std::uint8_t address, std::uint8_t first_register, std::span<const std::uint8_t> values) = 0;
};

// The kernel's i2c-dev interface ("/dev/i2c-1" on the pendant board). Each read or write is
// one combined transfer, so calls from several threads never mix.
class LinuxI2cBus final : public I2cBus {
public:
    explicit LinuxI2cBus(const QString& device_file);  // I2cError when it cannot be opened
    ~LinuxI2cBus() override;
    LinuxI2cBus(const LinuxI2cBus&) = delete;
    LinuxI2cBus& operator=(const LinuxI2cBus&) = delete;

    void read(std::uint8_t address, std::uint8_t first_register, std::span<std::uint8_t> values) override;
    void write(std::uint8_t address, std::uint8_t first_register, std::span<const std::uint8_t> values) override;

private:
    QString device_file_;
    int fd_ = -1;
};

}  // namespace pendant
