#include "teach/teach_diff.h"

#include "teach/teach_labels.h"
#include "teach/temp_teach_data.h"

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

namespace pendant::teach {
namespace {

// The fields a taught record is compared by: what Replace, the viewer and the tool dialog
// change. Stamps and the replaced flag change with every teach and say nothing on their own.
constexpr std::array<std::string_view, 16> kRecordFields = {
    LBLPosX, LBLPosY, LBLPosZ, LBLPosRz, LBLPosRy, LBLPosRx, LBLPosPosture, LBLPosMulti,
    LBLJnt1, LBLJnt2, LBLJnt3, LBLJnt4, LBLJnt5, LBLJnt6, LBLToolNo, LBLDescription};

bool is_coordinate(std::string_view field) {
    const auto in = [field](const auto& labels) { return std::find(std::begin(labels), std::end(labels), field) != std::end(labels); };
    return in(POSITION_LABELS) || in(JOINT_LABELS) || in(OFFSET_LABELS);
}

const TeachCell& cell_or_empty(const TeachTable& table, std::size_t row, std::string_view field) {
    static const TeachCell empty;
    return table.has_column(field) ? table.at(row, field) : empty;
}

// Rows by key, in table order; a key met again (a name used twice) gets its place as suffix
// so that both rows are still compared.
using Keyed = std::vector<std::pair<std::string, std::size_t>>;

Keyed teach_rows(const TeachTable& table) {
    Keyed rows;
    std::set<std::string> seen;
    for (std::size_t r = 0; r < table.row_count(); ++r) {
        std::string key = tempTeachData::_fn_PositionName(cell_or_empty(table, r, LBLPositionName),
                                                          cell_or_empty(table, r, LBLArrayIndex));
        if (!seen.insert(key).second) key += " #" + std::to_string(r + 1);
        rows.emplace_back(std::move(key), r);
    }
    return rows;
}

Keyed offset_rows(const TeachTable& table, std::string_view kind) {
    Keyed rows;
    for (std::size_t r = 0; r < table.row_count(); ++r) {
        const TeachCell& idx = cell_or_empty(table, r, LBLSourceIndex);
        rows.emplace_back(std::string(kind) + " " + (idx.is_empty() ? std::to_string(r + 1) : idx.display_text()), r);
    }
    return rows;
}

bool same(std::string_view field, const TeachCell& a, const TeachCell& b) {
    const auto x = a.number();
    const auto y = b.number();
    if (x && y && is_coordinate(field)) return *x == *y || (std::isnan(*x) && std::isnan(*y));
    return a == b;
}

template <class Fields>
void compare(const TeachTable& old_table, const TeachTable& new_table, const Keyed& old_rows, const Keyed& new_rows,
             const Fields& fields, std::vector<FieldChange>& out) {
    std::map<std::string, std::size_t, std::less<>> old_by_key;
    for (const auto& [key, row] : old_rows) old_by_key.emplace(key, row);
    std::set<std::string, std::less<>> matched;
    for (const auto& [key, row] : new_rows) {
        const auto found = old_by_key.find(key);
        for (const std::string_view field : fields) {
            const TeachCell& now = cell_or_empty(new_table, row, field);
            if (found == old_by_key.end()) {
                out.push_back({key, std::string(field), "", change_text(field, now)});
                continue;
            }
            const TeachCell& was = cell_or_empty(old_table, found->second, field);
            if (!same(field, was, now)) out.push_back({key, std::string(field), change_text(field, was), change_text(field, now)});
        }
        if (found != old_by_key.end()) matched.insert(key);
    }
    for (const auto& [key, row] : old_rows) {
        if (matched.contains(key)) continue;
        for (const std::string_view field : fields) {
            out.push_back({key, std::string(field), change_text(field, cell_or_empty(old_table, row, field)), ""});
        }
    }
}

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
        std::snprintf(text, sizeof text, "0x%06" PRIX64, static_cast<std::uint64_t>(cell.integer()));
        return text;
    }
    if (cell.is_empty()) return "";
    return cell.display_text();
}

std::vector<FieldChange> teach_changes(const TeachFileContents& before, const TeachFileContents& after) {
    std::vector<FieldChange> changes;
    compare(before.teach_data, after.teach_data, teach_rows(before.teach_data), teach_rows(after.teach_data),
            kRecordFields, changes);
    compare(before.tool_offset, after.tool_offset, offset_rows(before.tool_offset, "tool"),
            offset_rows(after.tool_offset, "tool"), OFFSET_LABELS, changes);
    compare(before.frame_offset, after.frame_offset, offset_rows(before.frame_offset, "frame"),
            offset_rows(after.frame_offset, "frame"), OFFSET_LABELS, changes);
    return changes;
}

TeachFileContents contents_of_text(std::string_view text, std::string_view source) {
    const rapidjson::Document document = parse_teach_json(text, source);
    return contents_from_document(document, source);
}

}  // namespace pendant::teach
