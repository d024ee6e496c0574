/*
 * Turns register reads and writes into I2C_RDWR ioctls on one file descriptor, which is opened in
 * the constructor and held until destruction. Failures of the open or of a transfer become
 * I2cError with the system's reason.
 */
#include "i2c_bus.h"

#include <QFile>

#include <linux/i2c-dev.h>
#include <linux/i2c.h>
#include <sys/ioctl.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace pendant {
namespace {

// Takes the high four bits first, then the low four: 10 gives digits[0] and digits[10], so "0x0a".
std::string hex(std::uint8_t value) {
    static const char digits[] = "0123456789abcdef";
    return std::string("0x") + digits[value >> 4] + digits[value & 0xf];
}

}  // namespace

LinuxI2cBus::LinuxI2cBus(const QString& device_file) : device_file_(device_file) {
    fd_ = ::open(QFile::encodeName(device_file).constData(), O_RDWR | O_CLOEXEC);
    // Throwing here means the destructor will not run, which is fine as there is no descriptor to
    // close.
    if (fd_ < 0) {
        throw I2cError("Cannot open the I2C bus " + device_file.toStdString() + ": " + std::strerror(errno));
    }
}

LinuxI2cBus::~LinuxI2cBus() {
    if (fd_ >= 0) ::close(fd_);
}

void LinuxI2cBus::read(std::uint8_t address, std::uint8_t first_register, std::span<std::uint8_t> values) {
    std::uint8_t reg = first_register;
    // The first message writes the register number, the second reads the values back. Sent in one
    // ioctl, they are joined by a repeated start, so no other transfer can move the chip's
    // register pointer in between.
    i2c_msg messages[2] = {
        {address, 0, 1, &reg},
        {address, I2C_M_RD, std::uint16_t(values.size()), values.data()},
    };
    i2c_rdwr_ioctl_data transfer{messages, 2};
    if (::ioctl(fd_, I2C_RDWR, &transfer) < 0) {
        throw I2cError("Reading register " + hex(first_register) + " of the chip at " + hex(address) + " on " +
                       device_file_.toStdString() + " failed: " + std::strerror(errno));
    }
}

void LinuxI2cBus::write(std::uint8_t address, std::uint8_t first_register, std::span<const std::uint8_t> values) {
    // The register number and the values must go out as one message, so they are copied into one
    // buffer; writing 2 values sends 3 bytes.
    std::vector<std::uint8_t> data;
    data.reserve(values.size() + 1);
    data.push_back(first_register);
    data.insert(data.end(), values.begin(), values.end());
    i2c_msg message{address, 0, std::uint16_t(data.size()), data.data()};
    i2c_rdwr_ioctl_data transfer{&message, 1};
    if (::ioctl(fd_, I2C_RDWR, &transfer) < 0) {
        throw I2cError("Writing register " + hex(first_register) + " of the chip at " + hex(address) + " on " +
                       device_file_.toStdString() + " failed: " + std::strerror(errno));
    }
}

}  // namespace pendant
