#include "teach/utf8_text.h"

#include <cstring>
#include <string_view>

namespace pendant::teach {

bool decode_utf8(std::string_view text, std::size_t& pos, std::uint32_t& code_point, Surrogates surrogates) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    std::size_t length = 0;
    std::uint32_t minimum = 0;
    if (lead < 0x80) {
        code_point = lead;
        ++pos;
        return true;
    }
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        code_point = lead & 0x1F;
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        code_point = lead & 0x0F;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        code_point = lead & 0x07;
        minimum = 0x10000;
    } else {
        return false;
    }
    if (pos + length > text.size()) return false;
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char continuation = byte(pos + i);
        if ((continuation & 0xC0) != 0x80) return false;
        code_point = (code_point << 6) | (continuation & 0x3F);
    }
    const bool surrogate = code_point >= 0xD800 && code_point <= 0xDFFF;
    if (code_point < minimum || code_point > 0x10FFFF || (surrogate && surrogates == Surrogates::Refused)) {
        return false;
    }
    pos += length;
    return true;
}

std::size_t first_unreadable_byte(std::string_view text) {
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    constexpr std::uint64_t highs = 0x8080808080808080ULL;
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (pos + 8 <= text.size()) {
            std::uint64_t word = 0;
            // memcpy allows any alignment, and byte order does not affect the test.
            std::memcpy(&word, text.data() + pos, sizeof word);
            // No byte with its high bit set, and no zero byte: eight plain ASCII characters.
            if (((word & highs) | ((word - ones) & ~word & highs)) == 0) {
                pos += 8;
                continue;
            }
        }
        const auto byte = static_cast<unsigned char>(text[pos]);
        if (byte == 0) return pos;
        if (byte < 0x80) {
            ++pos;
            continue;
        }
        std::uint32_t code_point = 0;
        if (!decode_utf8(text, pos, code_point)) return pos;
    }
    return std::string_view::npos;
}

}  // namespace pendant::teach
