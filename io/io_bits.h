// The text forms of I/O bits: pattern strings ("1*0": set, leave, clear), 64-bit window
// texts of two I/O words, and the placement of a pattern into a window. Pure functions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace pendant::io {

// A pattern string split into its parts, each as long as the pattern.
struct ParsedPattern {
    std::string pattern;  // unrecognised characters replaced by '*'
    std::string data;     // '1' for a set bit, '0' otherwise
    std::string mask;     // '0' for a written bit, '1' for a bit left unchanged
};

// Why a pattern is refused; the message is the one the I/O layer prints.
struct PatternError {
    std::string message;
};

// The longest pattern a write takes (blanks removed).
inline constexpr std::size_t kMaxPatternLength = 32;

[[nodiscard]] ParsedPattern pars(const std::string& pattern);

// `text` with `insert` written over it so that the insert's last character sits `n` places
// from the right end; the length stays, characters pushed off the left end are dropped. An
// `n` of the text's length or more returns the text unchanged.
[[nodiscard]] std::string repl(const std::string& text, const std::string& insert, std::size_t n);

// `n` (taken as an unsigned 32-bit word when it fits) as base-2 text of at least 32 digits.
[[nodiscard]] std::string i2bs(std::uint64_t n);

// The blank-free pattern, or why it cannot be written: hexadecimal ("0x"), binary ("0b") or
// longer than 32 characters.
[[nodiscard]] std::optional<PatternError> check_pattern(const std::string& pattern_without_blanks);
[[nodiscard]] std::string remove_blanks(const std::string& pattern);

// The four words of one ioctrl write that puts `pattern` (checked, without blanks) so that
// its last character lands on bit `address % 32` of the window.
struct WindowWrite {
    int word = 0;
    std::uint32_t dataL = 0, maskL = 0xFFFFFFFFu, dataH = 0, maskH = 0xFFFFFFFFu;
    bool operator==(const WindowWrite&) const = default;
};
[[nodiscard]] WindowWrite window_write(int address, const std::string& pattern);

}  // namespace pendant::io
