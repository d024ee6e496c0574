/*
 * Compares two contents of a teach file table by table and lists the differing fields as text.
 * teach_changes runs compare over the teach data, the tool offsets and the frame offsets, all
 * appending to one list. compare pairs the rows, by place when the key columns agree and otherwise
 * by key text; compare_rows then lets same decide what differs and change_texts how it reads. A
 * column absent from a table reads as an empty cell, so tables with different columns can still be
 * compared.
 */
#include "teach/teach_diff.h"

#include "teach/teach_labels.h"
#include "teach/temp_teach_data.h"

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <map>
#include <set>
#include <span>

namespace pendant::teach {
namespace {

// The fields a taught record is compared by: what Replace, the viewer and the tool dialog
// change. Stamps and the replaced flag change with every teach and say nothing on their own.
constexpr std::array<std::string_view, 16> kRecordFields = {
    LBLPosX, LBLPosY, LBLPosZ, LBLPosRz, LBLPosRy, LBLPosRx, LBLPosPosture, LBLPosMulti,
    LBLJnt1, LBLJnt2, LBLJnt3, LBLJnt4,  LBLJnt5,  LBLJnt6,  LBLToolNo,     LBLDescription};

// Decides two things for a field: same compares it by numeric value, and change_text shows it with
// three decimals.
bool is_coordinate(std::string_view field) {
    const auto in = [field](const auto& labels) {
        return std::find(std::begin(labels), std::end(labels), field) != std::end(labels);
    };
    return in(POSITION_LABELS) || in(JOINT_LABELS) || in(OFFSET_LABELS);
}

// The shared static empty cell lets this return a reference that outlives the call even when the
// column is absent.
const TeachCell& cell_or_empty(const TeachTable& table, std::size_t row, std::string_view field) {
    static const TeachCell empty;
    return table.has_column(field) ? table.at(row, field) : empty;
}

// One compared field with its column in the older and the newer table, looked up once: a
// 10,000-record file is compared on every Replace.
struct Field {
    std::string_view name;
    // No value when that table lacks the column; cell_at then supplies an empty cell.
    std::optional<std::size_t> old_column;
    std::optional<std::size_t> new_column;
    bool coordinate;
};

template <class Fields>
std::vector<Field> fields_of(const TeachTable& old_table, const TeachTable& new_table, const Fields& names) {
    std::vector<Field> fields;
    fields.reserve(std::size(names));
    for (const std::string_view name : names) {
        fields.push_back({name, old_table.column_index(name), new_table.column_index(name), is_coordinate(name)});
    }
    return fields;
}

const TeachCell& cell_at(const TeachTable& table, std::size_t row, const std::optional<std::size_t>& column) {
    static const TeachCell empty;
    return column ? table.cell(row, *column) : empty;
}

bool same(const Field& field, const TeachCell& a, const TeachCell& b) {
    if (field.coordinate) {
        const auto x = a.number();
        const auto y = b.number();
        // Coordinates count by value, so a whole number 100 and a real 100.0 are no change. NaN
        // never equals itself, so two NaN cells need their own test or they would be listed as
        // changed in each comparison. If either cell is not a number, the cells themselves are
        // compared below.
        if (x && y) return *x == *y || (std::isnan(*x) && std::isnan(*y));
    }
    return a == b;
}

// Rows by key, in table order; a key met again (a name used twice) gets its place as suffix
// so that both rows are still compared.
using Keyed = std::vector<std::pair<std::string, std::size_t>>;
using KeyOf = std::string (*)(const TeachTable&, std::size_t);

std::string teach_key(const TeachTable& table, std::size_t row) {
    return tempTeachData::_fn_PositionName(cell_or_empty(table, row, LBLPositionName),
                                           cell_or_empty(table, row, LBLArrayIndex));
}

Keyed keyed_rows(const TeachTable& table, KeyOf key_of) {
    Keyed rows;
    std::set<std::string> seen;
    for (std::size_t r = 0; r < table.row_count(); ++r) {
        std::string key = key_of(table, r);
        // A second "pick" in row index 4 becomes "pick #5"; the first one keeps the plain key.
        if (!seen.insert(key).second) key += " #" + std::to_string(r + 1);
        rows.emplace_back(std::move(key), r);
    }
    return rows;
}

// The usual case: the same records in the same places (a teach changes values, not names).
bool rows_align(const TeachTable& old_table, const TeachTable& new_table,
                std::span<const std::string_view> key_columns) {
    if (old_table.row_count() != new_table.row_count()) return false;
    for (const std::string_view column : key_columns) {
        const auto a = old_table.column_index(column);
        const auto b = new_table.column_index(column);
        // A key column present in only one table forces matching by key; one absent from both
        // cannot tell rows apart and is skipped.
        if (a.has_value() != b.has_value()) return false;
        if (!a) continue;
        for (std::size_t r = 0; r < old_table.row_count(); ++r) {
            if (!(old_table.cell(r, *a) == new_table.cell(r, *b))) return false;
        }
    }
    return true;
}

// Appends one entry per differing field, in the order of `fields`. The key comes as a function
// because building its text for each unchanged row would be wasted work.
void compare_rows(const TeachTable& old_table, std::size_t old_row, const TeachTable& new_table, std::size_t new_row,
                  const std::vector<Field>& fields, const std::function<std::string()>& key,
                  std::vector<FieldChange>& out) {
    std::string record;
    for (const Field& field : fields) {
        const TeachCell& was = cell_at(old_table, old_row, field.old_column);
        const TeachCell& now = cell_at(new_table, new_row, field.new_column);
        if (same(field, was, now)) continue;
        // The empty text marks a key not made yet; later differences in the same row reuse it.
        if (record.empty()) record = key();
        auto [old_text, new_text] = change_texts(field.name, was, now);
        out.push_back({record, std::string(field.name), std::move(old_text), std::move(new_text)});
    }
}

template <class Names>
void compare(const TeachTable& old_table, const TeachTable& new_table, KeyOf key_of,
             std::span<const std::string_view> key_columns, const Names& names, std::vector<FieldChange>& out) {
    const std::vector<Field> fields = fields_of(old_table, new_table, names);
    // Rows already in step need no key maps, and a key text is made only for a row that differs.
    // On this path the key is the plain text of key_of, without a row suffix.
    if (rows_align(old_table, new_table, key_columns)) {
        for (std::size_t r = 0; r < new_table.row_count(); ++r) {
            compare_rows(
                old_table, r, new_table, r, fields, [&] { return key_of(new_table, r); }, out);
        }
        return;
    }
    const Keyed old_rows = keyed_rows(old_table, key_of);
    const Keyed new_rows = keyed_rows(new_table, key_of);
    std::map<std::string, std::size_t, std::less<>> old_by_key;
    for (const auto& [key, row] : old_rows) old_by_key.emplace(key, row);
    std::set<std::string, std::less<>> matched;
    for (const auto& entry : new_rows) {
        const std::string& key = entry.first;
        const std::size_t row = entry.second;
        const auto found = old_by_key.find(key);
        if (found == old_by_key.end()) {
            // A new record lists all compared fields, empty ones included: one added teach record
            // gives 16 entries, each with an empty old text.
            for (const Field& field : fields) {
                out.push_back({key, std::string(field.name), "",
                               change_text(field.name, cell_at(new_table, row, field.new_column))});
            }
            continue;
        }
        compare_rows(
            old_table, found->second, new_table, row, fields, [&key] { return key; }, out);
        // Remembers which older rows found a partner, so that the loop below reports just the rest
        // as gone.
        matched.insert(key);
    }
    for (const auto& [key, row] : old_rows) {
        if (matched.contains(key)) continue;
        for (const Field& field : fields) {
            out.push_back(
                {key, std::string(field.name), change_text(field.name, cell_at(old_table, row, field.old_column)), ""});
        }
    }
}

std::string tool_key(const TeachTable& table, std::size_t row) {
    // Without a source index the row's place, counted from 1, serves as the number: row 0 becomes
    // "tool 1".
    const TeachCell& idx = cell_or_empty(table, row, LBLSourceIndex);
    return "tool " + (idx.is_empty() ? std::to_string(row + 1) : idx.display_text());
}

std::string frame_key(const TeachTable& table, std::size_t row) {
    const TeachCell& idx = cell_or_empty(table, row, LBLSourceIndex);
    return "frame " + (idx.is_empty() ? std::to_string(row + 1) : idx.display_text());
}

// These must name the same columns that teach_key, tool_key and frame_key read. If a key used a
// column not listed here, rows_align could pair rows whose keys differ.
constexpr std::string_view kTeachKeyColumns[] = {LBLPositionName, LBLArrayIndex};
constexpr std::string_view kOffsetKeyColumns[] = {LBLSourceIndex};

}  // namespace

std::string change_text(std::string_view field, const TeachCell& cell) {
    const auto number = cell.number();
    if (number && is_coordinate(field)) {
        char text[64];
        std::snprintf(text, sizeof text, "%.3f", *number);
        return text;
    }
    if (field == LBLPosMulti && cell.is_integer()) {
        char text[32];
        // 4096 becomes "0x001000". Six digits are a minimum width: a negative value is shown as
        // its 64-bit two's complement, so -1 takes sixteen digits.
        std::snprintf(text, sizeof text, "0x%06" PRIX64, static_cast<std::uint64_t>(cell.integer()));
        return text;
    }
    if (cell.is_empty()) return "";
    return cell.display_text();
}

std::pair<std::string, std::string> change_texts(std::string_view field, const TeachCell& was, const TeachCell& now) {
    std::string old_text = change_text(field, was);
    std::string new_text = change_text(field, now);
    const auto x = was.number();
    const auto y = now.number();
    // The usual texts do unless both cells are finite coordinates whose rounded texts read back as
    // the same number. Comparing the numbers rather than the texts makes "-0.000" and "0.000"
    // count as equal here.
    if (!x || !y || !is_coordinate(field) || !std::isfinite(*x) || !std::isfinite(*y) ||
        std::strtod(old_text.c_str(), nullptr) != std::strtod(new_text.c_str(), nullptr)) {
        return {std::move(old_text), std::move(new_text)};
    }
    // Three decimals hide this change ("-0.000" and "0.000" alike): the fewest decimals that
    // show it, on both sides.
    for (int decimals = 4; decimals <= 17; ++decimals) {
        // Large enough for the longest finite double: a sign, 309 digits, the point, 17 decimals
        // and the closing null come to 329 bytes.
        char a[400];
        char b[400];
        std::snprintf(a, sizeof a, "%.*f", decimals, *x);
        std::snprintf(b, sizeof b, "%.*f", decimals, *y);
        // For 10.0001 and 10.0002, both "10.000" at three decimals, the first pass already differs
        // and returns four decimals. At 17 decimals the texts are returned even if still alike,
        // which ends the search for tiny differences.
        if (std::string_view(a) != std::string_view(b) || decimals == 17) return {a, b};
    }
    return {std::move(old_text), std::move(new_text)};
}

std::vector<FieldChange> teach_changes(const TeachFileContents& before, const TeachFileContents& after) {
    std::vector<FieldChange> changes;
    // The order of these three calls is the order of the result: teach records first, then tools,
    // then frames.
    compare(before.teach_data, after.teach_data, teach_key, kTeachKeyColumns, kRecordFields, changes);
    compare(before.tool_offset, after.tool_offset, tool_key, kOffsetKeyColumns, OFFSET_LABELS, changes);
    compare(before.frame_offset, after.frame_offset, frame_key, kOffsetKeyColumns, OFFSET_LABELS, changes);
    return changes;
}

// Text in the old layout is accepted too: contents_from_document picks the reader by version and
// fills the same structure, so contents of either layout can go to teach_changes.
TeachFileContents contents_of_text(std::string_view text, std::string_view source) {
    const rapidjson::Document document = parse_teach_json(text, source);
    return contents_from_document(document, source);
}

}  // namespace pendant::teach
