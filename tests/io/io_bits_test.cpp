// Pattern strings, window texts and the placement of a pattern into one ioctrl write.
#include "io/io_bits.h"
#include "io/io_maps.h"

#include <gtest/gtest.h>

namespace pendant::io {
namespace {

TEST(IoBits, ParsReplI2bs) {
    const ParsedPattern parsed = pars("10*nsdx");
    EXPECT_EQ(parsed.pattern, "10*nsd*");
    EXPECT_EQ(parsed.data, "1000000");
    EXPECT_EQ(parsed.mask, "0011111");

    EXPECT_EQ(repl("00000000", "11", 0), "00000011");
    EXPECT_EQ(repl("00000000", "101", 2), "00010100");
    EXPECT_EQ(repl("0000", "111", 2), "1100");  // pushed off the left end
    EXPECT_EQ(repl("0000", "1", 5), "0000");    // beyond the text: unchanged

    EXPECT_EQ(i2bs(5), std::string(29, '0') + "101");
    EXPECT_EQ(i2bs(0xFFFFFFFFull), std::string(32, '1'));
    EXPECT_EQ(i2bs(0x1FFFFFFFFull), std::string(33, '1'));
}

// The insert's last character sits n places from the right; at n equal to the length or more
// it would sit left of the first character, so every character is pushed off and the text
// stays as it was (an address-sanitizer build sees any write outside the text).
TEST(IoBits, ReplAtAndBeyondTheLeftEndLeavesTheTextAlone) {
    struct Case {
        std::string text, insert;
        std::size_t n;
        std::string expected;
    };
    const Case cases[] = {
        {"0000", "1", 3, "1000"},
        {"0000", "11", 3, "1000"},
        {"0000", "1", 4, "0000"},
        {"0000", "1111", 4, "0000"},
        {"0", "1", 1, "0"},
        {"", "1", 0, ""},
        {std::string(64, '0'), "1", 64, std::string(64, '0')},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(repl(c.text, c.insert, c.n), c.expected) << c.text << " / " << c.insert << " at " << c.n;
    }
}

struct WriteCase {
    int address;
    const char* pattern;
    WindowWrite expected;
};

TEST(IoBits, PatternWritesPlaceEveryBitInOneCommand) {
    const WriteCase cases[] = {
        // The documented example: one bit at 18 in word 0.
        {18, "1", {0, 0x00040000u, 0xFFFBFFFFu, 0u, 0xFFFFFFFFu}},
        // Bit 31 of word 0 and bit 0 of word 1, together.
        {31, "11", {0, 0x80000000u, 0x7FFFFFFFu, 0x1u, 0xFFFFFFFEu}},
        // Set 18, leave 17, clear 16.
        {16, "1*0", {0, 0x00040000u, 0xFFFAFFFFu, 0u, 0xFFFFFFFFu}},
        // An address of a higher word: DO3 of a TQW model.
        {770, "1", {24, 0x4u, 0xFFFFFFFBu, 0u, 0xFFFFFFFFu}},
    };
    for (const WriteCase& c : cases) {
        EXPECT_EQ(window_write(c.address, c.pattern), c.expected) << c.address << " " << c.pattern;
    }
    EXPECT_EQ(window_write(16, remove_blanks("1 0")), window_write(16, "10"));
}

TEST(IoBits, RefusedPatterns) {
    const std::pair<std::string, const char*> refused[] = {
        {"0x1F", "IO Data Type ERR: Data Type is hexadecimal number"},
        {"0X1F", "IO Data Type ERR: Data Type is hexadecimal number"},
        {"0b101", "IO Data Type ERR: Data Type is Binary number"},
        {std::string(33, '1'), "IO Data Type ERR: Data length is too long"},
    };
    for (const auto& [pattern, message] : refused) {
        const auto error = check_pattern(pattern);
        ASSERT_TRUE(error.has_value()) << pattern;
        EXPECT_EQ(error->message, message);
    }
    EXPECT_FALSE(check_pattern(std::string(32, '1')).has_value());
    // Blanks do not count towards the length.
    EXPECT_FALSE(check_pattern(remove_blanks(std::string(32, '1') + "   ")).has_value());
}

TEST(IoBits, ModelMaps) {
    IoMaps maps;
    maps.apply_model_maps("HXK");
    EXPECT_EQ(maps.DOArr[0].load(), 16);
    EXPECT_EQ(maps.DOArr[15].load(), 31);
    EXPECT_EQ(maps.DOArr[16].load(), 32);  // DO17 stays: only TQW has it
    EXPECT_EQ(maps.DIStartAddr.load(), 0);
    EXPECT_EQ(maps.AOArr[0].load(), 48);
    maps.apply_model_maps("TQW");
    EXPECT_EQ(maps.DOArr[0].load(), 768);
    EXPECT_EQ(maps.DOArr[31].load(), 799);
    EXPECT_EQ(maps.DIStartAddr.load(), 512);
    EXPECT_EQ(maps.DIEndAddr.load(), 527);
    maps.apply_model_maps("HXK");
    EXPECT_EQ(maps.DOArr[0].load(), 16);
    EXPECT_EQ(maps.DIEndAddr.load(), 15);
}

}  // namespace
}  // namespace pendant::io
