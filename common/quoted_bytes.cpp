/*
 * Turns arbitrary bytes into printable ASCII in one pass, one input byte at a time.
 */
#include "common/quoted_bytes.h"

namespace pendant {

std::string quoted_bytes(std::string_view bytes, std::size_t max_bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    // The limit counts input bytes, so the result can be longer: 80 control bytes become 320
    // characters, plus the dots if more input follows.
    const std::string_view shown = bytes.substr(0, max_bytes);
    std::string out;
    out.reserve(shown.size() + 8);
    for (const char ch : shown) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            // Non-ASCII bytes too: a UTF-8 encoded C1 control is an escape sequence to some terminals.
            if (c < 0x20 || c >= 0x7F) {
                out += "\\x";
                // High half first, then low: byte 0x1B gives \x1b.
                out += kHex[c >> 4];
                out += kHex[c & 0xF];
            } else {
                out += ch;
            }
        }
    }
    if (bytes.size() > max_bytes) out += "...";
    return out;
}

}  // namespace pendant
