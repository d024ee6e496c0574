// Teach file text <-> the version and three tables, for both layouts, without touching any
// file: parsing, the choice of layout by version, and the exact text the writer produces.
#pragma once

#include "teach/teach_json_reader.h"
#include "teach/teach_table.h"

#include <rapidjson/document.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pendant::teach {

class PythonJsonWriter;

// What a teach file holds in table form.
struct TeachFileContents {
    TeachCell version;  // as read: integer, real or text
    TeachTable teach_data;
    TeachTable frame_offset;
    TeachTable tool_offset;
    // Older layout only: per teach data row, the "mt" text the file held ("" for rows without
    // one). A save writes it back while the row's multi-turn value is still the one it gives,
    // so loading and saving never changes the file.
    std::vector<std::string> old_multi_turn_texts;
};

// The integer part of the version value (99.9 and "99" give 99); below intVerOld the file
// has the older layout. Throws TeachFileError when the value is not a decimal number.
[[nodiscard]] std::int64_t version_number(const TeachCell& version, std::string_view source);

// The version and the three tables of a parsed document of either layout. Throws
// TeachFileError naming `source` and the member or element at fault.
[[nodiscard]] TeachFileContents contents_from_document(const rapidjson::Value& document, std::string_view source);

// The complete text of a teach file in the layout its version selects, with no newline
// after the last brace. Throws TeachWriteError naming `target`, the table, row and column
// of a cell the format cannot hold.
[[nodiscard]] std::string teach_file_text(const TeachFileContents& contents, std::string_view target);

// The same text written to `writer`, for a caller that hands it on piece by piece.
void write_teach_file_text(PythonJsonWriter& writer, const TeachFileContents& contents, std::string_view target);

// A parsed document written back in the teach file text form.
[[nodiscard]] std::string document_text(const rapidjson::Value& document, std::string_view target);

}  // namespace pendant::teach
