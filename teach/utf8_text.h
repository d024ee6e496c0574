// UTF-8 checks shared by the teach file reader (is the whole text readable?) and writer
// (which code point comes next, for its \u escapes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pendant::teach {

// Whether a decoded sequence may be a surrogate (D800 to DFFF). A file's own text never
// holds one; a text read from a \ud800 escape does, as Python's strings do.
enum class Surrogates { Refused, Allowed };

// Decodes the UTF-8 sequence at `pos` into `code_point` and moves `pos` past it. False, with
// `pos` unchanged, for a malformed, truncated or overlong sequence, and for a surrogate
// unless it is allowed.
bool decode_utf8(std::string_view text, std::size_t& pos, std::uint32_t& code_point,
                 Surrogates surrogates = Surrogates::Refused);

// The place of the first byte that is NUL or not part of valid UTF-8, or npos when there is
// none. Plain ASCII, nearly all of a teach file, is checked eight bytes at a time.
[[nodiscard]] std::size_t first_unreadable_byte(std::string_view text);

}  // namespace pendant::teach
