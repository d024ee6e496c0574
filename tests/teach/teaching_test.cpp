// The teach data exchange's own rules, without a controller: reading the preprocessor's
// result code and telling safe teach file names from unsafe ones.
#include "teach/teaching.h"

#include <gtest/gtest.h>

namespace {

using pendant::TeachExchangeError;
using pendant::Teaching_data;

// Table-driven checks of two static Teaching_data helpers: one reads the first field of a
// preprocessor line as a whole number or throws TeachExchangeError, the other accepts or rejects a
// teach file name.
TEST(Teaching, PreprocessorCodeIsTheFirstFieldOfTheFirstLine) {
    const struct {
        std::string line;
        int code;
    } cases[] = {
        {"3001,4 teach variables, total size 8", 3001}, {"3004\t\r", 3004},        {"3004\t", 3004}, {"3002", 3002},
        {" 3003 ,total size 120 exceeds 100", 3003},    {"\t3007,bad file", 3007}, {"-1,odd", -1}};
    // Blanks and tabs around the number are ignored, so "\t3007,bad file" gives 3007 instead of an
    // empty first field.
    for (const auto& c : cases) EXPECT_EQ(Teaching_data::preprocessor_code(c.line), c.code) << c.line;
}

TEST(Teaching, PreprocessorLineWithoutAWholeNumberFails) {
    // A field that merely starts with digits must throw, not yield 30 from "30x1" or 3001 from
    // "3001.5".
    for (const std::string line : {"", "\t", ",3001", "30x1,ok", "3001.5,ok", "Traceback (most recent call last):"}) {
        EXPECT_THROW((void)Teaching_data::preprocessor_code(line), TeachExchangeError) << line;
    }
    try {
        (void)Teaching_data::preprocessor_code("");
    } catch (const TeachExchangeError& e) {
        EXPECT_STREQ(e.what(), "The teach preprocessor printed no result code");
    }
}

TEST(Teaching, TeachFileNamesThatCouldLeaveTheWorkingFolderAreUnsafe) {
    // Two dots inside a longer name, as in "x..y", are accepted.
    for (const char* safe : {"pick", "teach_data", "my program", "x..y"}) {
        EXPECT_TRUE(Teaching_data::is_safe_teach_name(safe)) << safe;
    }
    for (const char* unsafe : {"", ".", "..", "../org", "a/b", "/etc/passwd", "..\\x", "a\nb"}) {
        EXPECT_FALSE(Teaching_data::is_safe_teach_name(unsafe)) << unsafe;
    }
}

}  // namespace
