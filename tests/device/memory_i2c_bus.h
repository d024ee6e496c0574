// An I2C bus in memory: one 64-register chip at each address given, for clock tests.
#pragma once

#include "device/i2c_bus.h"

#include <array>
#include <map>
#include <string>

namespace pendant::test {

// Registers sit in a public map, so a test can preset or inspect them directly. An address outside
// the constructor's list raises I2cError from read and write, like a chip that does not answer.
class MemoryI2cBus final : public I2cBus {
public:
    explicit MemoryI2cBus(std::initializer_list<std::uint8_t> chips) {
        for (const std::uint8_t address : chips) registers[address] = {};
    }

    void read(std::uint8_t address, std::uint8_t first, std::span<std::uint8_t> values) override {
        auto& chip = chip_at(address);
        // The at() call bounds the access: register 63 is the last, and going past it throws
        // std::out_of_range instead of wrapping round.
        for (std::size_t i = 0; i < values.size(); ++i) values[i] = chip.at(first + i);
    }
    void write(std::uint8_t address, std::uint8_t first, std::span<const std::uint8_t> values) override {
        auto& chip = chip_at(address);
        for (std::size_t i = 0; i < values.size(); ++i) chip.at(first + i) = values[i];
        // Counts completed write calls, not bytes; a call that throws is not counted.
        ++writes;
    }

    std::map<std::uint8_t, std::array<std::uint8_t, 64>> registers;
    int writes = 0;

private:
    std::array<std::uint8_t, 64>& chip_at(std::uint8_t address) {
        const auto it = registers.find(address);
        if (it == registers.end()) throw I2cError("no chip answers at address " + std::to_string(address));
        return it->second;
    }
};

}  // namespace pendant::test
