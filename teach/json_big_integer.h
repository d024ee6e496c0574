// Whole numbers beyond 64 bits in a parsed teach file: Python reads them exactly and writes
// them back digit for digit, while RapidJSON holds numbers only as 64-bit integers or doubles.
// Such a number is kept in the document as a string of its digits behind a mark byte that no
// text of a teach file can hold (0xFF never occurs in UTF-8).
#pragma once

#include <rapidjson/document.h>

#include <cstddef>
#include <string_view>

namespace pendant::teach {

inline constexpr char BIG_INTEGER_MARK = '\xFF';

// Python refuses to read a whole number longer than this (its integer string conversion
// limit), so the controller's library could not read a file holding one.
inline constexpr std::size_t PYTHON_MAX_INTEGER_DIGITS = 4300;

[[nodiscard]] inline bool is_big_integer(const rapidjson::Value& value) {
    return value.IsString() && value.GetStringLength() > 1 && value.GetString()[0] == BIG_INTEGER_MARK;
}

// The number's text ("-123456789012345678901234567890"); only for values is_big_integer accepts.
[[nodiscard]] inline std::string_view big_integer_digits(const rapidjson::Value& value) {
    return {value.GetString() + 1, value.GetStringLength() - 1};
}

}  // namespace pendant::teach
