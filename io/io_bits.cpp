/*
 * Translates between pattern strings, bit text and the 32-bit words of an ioctrl write.
 * window_write splits a pattern with pars, lays its data and mask over 64-character windows with
 * repl, and cuts each window into a high and a low word. It does no checking itself, so callers
 * first run remove_blanks and then check_pattern, as IOSet::dout does. The functions share no
 * state.
 */
#include "io/io_bits.h"

#include <algorithm>
#include <bitset>

namespace pendant::io {

// "1*0" gives data "100" and mask "010": the middle bit has data 0, but its mask keeps it
// unchanged.
ParsedPattern pars(const std::string& pattern) {
    ParsedPattern parsed;
    parsed.pattern.reserve(pattern.size());
    parsed.data.reserve(pattern.size());
    parsed.mask.reserve(pattern.size());
    for (const char c : pattern) {
        const bool written = c == '1' || c == '0';
        const bool kept = c == '*' || c == 'n' || c == 's' || c == 'd';
        parsed.pattern.push_back(written || kept ? c : '*');
        parsed.data.push_back(c == '1' ? '1' : '0');
        parsed.mask.push_back(written ? '0' : '1');
    }
    return parsed;
}

std::string repl(const std::string& text, const std::string& insert, std::size_t n) {
    // At n == size the insert's last character would sit left of the first one: all of it is
    // pushed off, and place size - 1 - n would wrap around below.
    if (n >= text.size()) return text;
    std::string result = text;
    // The insert's last character lands on place size - 1 - n; earlier characters go left.
    const std::size_t last = text.size() - 1 - n;
    // With eight zeros, insert "101" and n = 1, last is 6 and the result is "00001010".
    for (std::size_t k = 0; k < insert.size(); ++k) {
        const std::size_t from_end = insert.size() - 1 - k;
        // Tested before the subtraction below, which would wrap around in unsigned arithmetic.
        if (from_end > last) continue;  // pushed off the left end
        result[last - from_end] = insert[k];
    }
    return result;
}

std::string i2bs(std::uint64_t n) {
    if (n <= 0xFFFFFFFFull) return std::bitset<32>(n).to_string();
    std::string text = std::bitset<64>(n).to_string();
    // Strips leading zeros but keeps at least 32 digits; 0x100000000 gives a 1 and 32 zeros.
    text.erase(0, std::min(text.find('1'), text.size() - 32));
    return text;
}

std::string remove_blanks(const std::string& pattern) {
    std::string result = pattern;
    std::erase(result, ' ');
    return result;
}

std::optional<PatternError> check_pattern(const std::string& pattern) {
    if (pattern.starts_with("0x") || pattern.starts_with("0X")) {
        return PatternError{"IO Data Type ERR: Data Type is hexadecimal number"};
    }
    if (pattern.starts_with("0b")) return PatternError{"IO Data Type ERR: Data Type is Binary number"};
    // 32 characters starting at bit 31 reach bit 62, so an accepted pattern always fits the
    // two-word window.
    if (pattern.size() > kMaxPatternLength) return PatternError{"IO Data Type ERR: Data length is too long"};
    return std::nullopt;
}

// Address 20 with "10" gives word 0, dataL 0x00200000 and maskL 0xFFCFFFFF. The address must not
// be negative, or the bit offset would wrap.
WindowWrite window_write(int address, const std::string& pattern) {
    const ParsedPattern parsed = pars(pattern);
    const auto bit = static_cast<std::size_t>(address % 32);
    const std::string data = repl(std::string(64, '0'), parsed.data, bit);
    const std::string mask = repl(std::string(64, '1'), parsed.mask, bit);
    const auto word = [](const std::string& text) {
        return static_cast<std::uint32_t>(std::bitset<32>(text).to_ulong());
    };
    WindowWrite write;
    write.word = address / 32;
    write.dataH = word(data.substr(0, 32));
    write.dataL = word(data.substr(32));
    write.maskH = word(mask.substr(0, 32));
    write.maskL = word(mask.substr(32));
    return write;
}

}  // namespace pendant::io
