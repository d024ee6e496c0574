// What changed between two contents of one teach file, field by field, as the operator reads
// it: record, field, old text, new text (coordinates with three decimals, posture, multi-turn
// as 0x and six hexadecimal digits, tool, description; tool and frame offsets as well).
#pragma once

#include "teach/teach_document.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pendant::teach {

struct FieldChange {
    std::string record;    // "pick [2]", "tool 3", "frame 1"
    std::string field;     // "PosX", "ToolNo", "OfsZ", ...
    std::string old_text;  // "" when the record did not exist before
    std::string new_text;  // "" when the record no longer exists
    bool operator==(const FieldChange&) const = default;
};

// The changed fields, records in the order of the newer contents (records that are gone
// follow). Records are matched by name and array element, offsets by their number.
[[nodiscard]] std::vector<FieldChange> teach_changes(const TeachFileContents& before, const TeachFileContents& after);

// The contents of teach file text; throws TeachFileError naming `source`.
[[nodiscard]] TeachFileContents contents_of_text(std::string_view text, std::string_view source);

// A cell of `field` as the changes show it.
[[nodiscard]] std::string change_text(std::string_view field, const TeachCell& cell);
// The old and the new cell of a changed field as the changes show them: a coordinate whose
// change is below the three decimals shown gets the decimals that show it.
[[nodiscard]] std::pair<std::string, std::string> change_texts(std::string_view field, const TeachCell& was,
                                                               const TeachCell& now);

}  // namespace pendant::teach
