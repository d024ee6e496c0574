// Thousands of truncated and mutated teach files through the reader and writer: every one
// is either refused with a teach error or read, written and read back to the same text.
// (The libFuzzer target explores further; this deterministic run also covers builds
// without clang.)
#include "tests/teach/fuzz/teach_reader_exercise.h"
#include "tests/teach/teach_test_support.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace pendant::teach {
namespace {

std::vector<std::string> seed_files() {
    return {test::read_bytes(test::teach_fixture("current_layout_pick")).toStdString(),
            test::read_bytes(test::teach_fixture("old_layout_pick")).toStdString()};
}

void expect_sound(const std::string& input) {
    try {
        exercise_teach_reader(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
    } catch (const ReaderInvariantBroken& error) {
        ADD_FAILURE() << error.what() << "\ninput:\n" << input;
    }
}

TEST(TeachReaderRobustness, EveryTruncationIsRefusedOrRoundTrips) {
    for (const std::string& seed : seed_files()) {
        ASSERT_FALSE(seed.empty());
        for (std::size_t length = 0; length <= seed.size(); ++length) expect_sound(seed.substr(0, length));
    }
}

TEST(TeachReaderRobustness, MutatedFilesAreRefusedOrRoundTrip) {
    const std::vector<std::string> seeds = seed_files();
    // Pieces that change a teach file's meaning rather than just breaking its syntax.
    const std::vector<std::string> pieces = {"NaN", "-Infinity", "null", "true", "[]", "{}", "\"\"", "\"99\"", "-1",
                                             "1e400", "18446744073709551616", "\"\\u00e9\"", "0.5", ",",
                                             // Corners where RapidJSON and Python's json part ways.
                                             "\"\\ud800\"", "\\udbff", "\\udc00\\ud800", "-NaN", "Inf",
                                             "123456789012345678901234567890", std::string(400, '9')};
    std::mt19937 random(20240305);
    for (int iteration = 0; iteration < 4000; ++iteration) {
        std::string input = seeds[static_cast<std::size_t>(iteration) % seeds.size()];
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int edit = 0; edit < edits && !input.empty(); ++edit) {
            const std::size_t at = random() % input.size();
            switch (random() % 4) {
            case 0: input[at] = static_cast<char>(random() % 256); break;
            case 1: input.erase(at, 1 + random() % 16); break;
            case 2: input.insert(at, pieces[random() % pieces.size()]); break;
            default: {
                // Replace a value after a colon with one of the pieces.
                const std::size_t colon = input.find(": ", at);
                if (colon == std::string::npos) break;
                const std::size_t end = input.find_first_of(",\n", colon);
                input.replace(colon + 2, end == std::string::npos ? 0 : end - colon - 2,
                              pieces[random() % pieces.size()]);
            }
            }
        }
        expect_sound(input);
        if (HasFailure()) return;
    }
}

}  // namespace
}  // namespace pendant::teach
