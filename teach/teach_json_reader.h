// Parsing teach file text into a JSON document as the controller's Python json module reads
// it: NaN, Infinity and -Infinity as numbers, reals correctly rounded, whole numbers beyond
// 64 bits exactly (see json_big_integer.h), lone surrogate escapes kept, repeated keys and a
// byte-order mark refused; UTF-8 only, and a bound on nesting so that no input can exhaust
// the stack of the parser or of the code that walks the document.
#pragma once

#include <rapidjson/document.h>

#include <cstddef>
#include <string_view>

namespace pendant::teach {

// Deeper than any teach file (an older-layout file has six levels), shallow enough for every
// recursive walk of a document.
inline constexpr unsigned MAX_TEACH_JSON_DEPTH = 100;

// Parses teach file text. Throws TeachFileError naming `source`, the problem and its line.
[[nodiscard]] rapidjson::Document parse_teach_json(std::string_view text, std::string_view source);

// Parses the NUL-terminated `text` of `size` bytes in place: no string is copied, so the
// document refers into the text, which must outlive it unchanged. Returns false when the
// text cannot be read this quick way; the text may then have been changed, and
// parse_teach_json of the original text says what is wrong and where, or reads what only it
// can (a number beyond the double range, a lone high surrogate escape).
[[nodiscard]] bool parse_teach_json_in_place(char* text, std::size_t size, rapidjson::Document& document);

}  // namespace pendant::teach
