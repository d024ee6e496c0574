// libFuzzer entry point for the teach file reader (built with clang -fsanitize=fuzzer).
#include "tests/teach/fuzz/teach_reader_exercise.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        pendant::teach::exercise_teach_reader(data, size);
    } catch (const pendant::teach::ReaderInvariantBroken& error) {
        std::fprintf(stderr, "teach reader invariant broken: %s\n", error.what());
        std::abort();
    }
    return 0;
}
