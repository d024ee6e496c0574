// One run of the teach file reader on arbitrary bytes, shared by the libFuzzer target and
// the deterministic mutation test: whatever the bytes, reading either fails with a teach
// error or gives tables whose written text reads back to the same text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>

namespace pendant::teach {

// Thrown when the reader or writer breaks its promise for some input.
class ReaderInvariantBroken : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

void exercise_teach_reader(const std::uint8_t* data, std::size_t size);

}  // namespace pendant::teach
