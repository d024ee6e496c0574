/*
 * Converts between an older-layout JSON document and the three tables in TeachFileContents.
 * Reading turns each element or offset item into one row: a row of defaults is appended first,
 * then the values found in the JSON overwrite it. Writing goes the other way and rebuilds the
 * entries by joining neighbouring rows that carry the same position name. The two directions share
 * old_multi_turn_texts, a list addressed by teach-data row that keeps the "mt" digits as read, so
 * an unchanged value is saved with the same digits. Both directions throw on the first value they
 * cannot convert, which leaves the tables or the output partly filled.
 */
#include "teach/teach_old_layout.h"

#include "teach/kvp_exception.h"
#include "teach/number_text.h"
#include "teach/teach_json_access.h"
#include "teach/teach_labels.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace pendant::teach {
namespace {

// Old-layout "coord" values.
constexpr int COORD_POSITION = 1;
constexpr int COORD_JOINT = -1;
// Integer and real rows are both written under this code, and reading gives such an element the
// type DATATYPE_Flt, so an integer row comes back as a real one.
constexpr int COORD_NUMERIC = -2;
// Written for a row of a kind the older layout cannot describe (undefined, pulse, frame,
// tool): it reads back as an undefined record in the same place of its array.
constexpr int COORD_UNDEFINED = 0;

// Pads every written "ax" list to eight texts: six values and two fillers, one value and seven, or
// eight fillers. Reading looks at no more than the first six places, so the padding never reaches
// a table.
constexpr std::string_view FILLER = "0.0";

// The record a converted element starts from, in the key order converted records carry.
struct DefaultCell {
    // A view, not a copy: the label's characters must outlive the static tables below.
    std::string_view key;
    TeachCell value;
};
// The literal chooses the cell kind: 0 makes an integer cell, 0.0 a real one. The size in the type
// must match the list, because a shorter list would leave items with an empty key, and
// append_default_row would then add a column with an empty name.
const std::array<DefaultCell, 32>& teach_record_defaults() {
    static const std::array<DefaultCell, 32> defaults = {{
        {LBLSourceIndex, 0}, {LBLPositionName, ""}, {LBLArrayIndex, -1}, {LBLDataType, 0}, {LBLReplace, 0},
        {LBLDateTime, ""},   {LBLPosX, 0.0},        {LBLPosY, 0.0},      {LBLPosZ, 0.0},   {LBLPosRz, 0.0},
        {LBLPosRy, 0.0},     {LBLPosRx, 0.0},       {LBLPosPosture, 0},  {LBLPosMulti, 0}, {LBLJnt1, 0.0},
        {LBLJnt2, 0.0},      {LBLJnt3, 0.0},        {LBLJnt4, 0.0},      {LBLJnt5, 0.0},   {LBLJnt6, 0.0},
        {LBLPls1, 0},        {LBLPls2, 0},          {LBLPls3, 0},        {LBLPls4, 0},     {LBLPls5, 0},
        {LBLPls6, 0},        {LBLVarInt, 0},        {LBLVarFloat, 0.0},  {LBLFrameNo, 0},  {LBLToolNo, 0},
        {LBLRobotNo, 1},     {LBLDescription, ""},
    }};
    return defaults;
}

// read_offsets overwrites the index and the six offsets; the robot number 1 and the empty
// description stay as set here, since nothing is read for them.
const std::array<DefaultCell, 9>& offset_record_defaults() {
    static const std::array<DefaultCell, 9> defaults = {{
        {LBLSourceIndex, 0},
        {LBLOfsX, 0.0},
        {LBLOfsY, 0.0},
        {LBLOfsZ, 0.0},
        {LBLOfsRz, 0.0},
        {LBLOfsRy, 0.0},
        {LBLOfsRx, 0.0},
        {LBLRobotNo, 1},
        {LBLDescription, ""},
    }};
    return defaults;
}

// On an empty table the first call also creates the columns, in the order of `defaults`, because
// set() adds a column it does not know. Later calls find those columns and only fill the new row.
template <std::size_t N>
std::size_t append_default_row(TeachTable& table, const std::array<DefaultCell, N>& defaults) {
    const std::size_t row = table.append_row();
    for (const auto& cell : defaults) table.set(row, cell.key, cell.value);
    return row;
}

// Takes a JSON number or a decimal text. The size is checked first because RapidJSON does not
// report a place beyond the end as an error that could be caught here: a list of 1 value asked for
// place 5 gives "has 1 values; value 5 is needed".
double decimal_at(const rapidjson::Value& values, rapidjson::SizeType place, const std::string& where) {
    if (place >= values.Size()) {
        throw TeachFileError(where + " has " + std::to_string(values.Size()) + " values; value " +
                             std::to_string(place) + " is needed");
    }
    const rapidjson::Value& item = values[place];
    if (item.IsNumber()) return item.GetDouble();
    if (item.IsString()) {
        if (const auto value = parse_decimal_text({item.GetString(), item.GetStringLength()})) return *value;
    }
    throw TeachFileError(where + " value " + std::to_string(place) + " (" + TeachCell::from_json(item).describe() +
                         ") is not a decimal number");
}

// Only a text is accepted, read in base 16: "10" gives 16, while the JSON number 10 is refused.
// The caller relies on this when it copies the characters of `mt` afterwards.
std::int64_t multi_turn_from_text(const rapidjson::Value& mt, const std::string& where) {
    if (mt.IsString()) {
        if (const auto value = parse_integer_text({mt.GetString(), mt.GetStringLength()}, 16)) return *value;
    }
    throw TeachFileError(where + ": \"mt\" (" + TeachCell::from_json(mt).describe() +
                         ") is not a hexadecimal number of at most 16 digits");
}

// The element's "coord" as one of the known codes; any other value is undefined.
int coord_of(const rapidjson::Value& coord) {
    if (!coord.IsNumber()) return COORD_UNDEFINED;
    // Compared as a double, so 1 and 1.0 both mean a position, while 1.5 matches no code. A text
    // such as "1" has already been turned away above.
    const double value = coord.GetDouble();
    for (const int known : {COORD_POSITION, COORD_JOINT, COORD_NUMERIC}) {
        if (value == known) return known;
    }
    return COORD_UNDEFINED;
}

// The source index counts from 1 through all entries, while the array index restarts at 0 in each
// entry. Two entries with 2 and 1 elements give source indexes 1, 2, 3 and array indexes 0, 1, 0.
// An entry with an empty "data" list gives no row, so its name is not kept.
void read_teach_entries(const rapidjson::Value& entries, TeachTable& table, std::vector<std::string>& mt_texts) {
    std::int64_t counter = 1;
    rapidjson::SizeType entry_place = 0;
    for (const auto& entry : entries.GetArray()) {
        const std::string entry_where = "\"teachdata\" entry " + std::to_string(entry_place);
        const rapidjson::Value& name = require_member(entry, "name", entry_where);
        const rapidjson::Value& elements = require_array_member(entry, "data", entry_where);
        rapidjson::SizeType element_place = 0;
        for (const auto& element : elements.GetArray()) {
            const std::string where = entry_where + " element " + std::to_string(element_place);
            // The row is in the table before the element is checked, so an error further down
            // leaves a partly filled last row behind.
            const std::size_t row = append_default_row(table, teach_record_defaults());
            table.set(row, LBLSourceIndex, counter++);
            table.set(row, LBLPositionName, TeachCell::from_json(name));
            table.set(row, LBLArrayIndex, std::int64_t{element_place});
            // "hand", "comment" and "coord" are required of every element, even an undefined one;
            // the other members are asked for only in the cases that use them.
            table.set(row, LBLPosPosture, TeachCell::from_json(require_member(element, "hand", where)));
            table.set(row, LBLDescription, TeachCell::from_json(require_member(element, "comment", where)));
            switch (coord_of(require_member(element, "coord", where))) {
            case COORD_POSITION: {
                const rapidjson::Value& ax = require_array_member(element, "ax", where);
                table.set(row, LBLDataType, DATATYPE_Pos);
                const rapidjson::Value& mt = require_member(element, "mt", where);
                table.set(row, LBLPosMulti, multi_turn_from_text(mt, where));
                // The list grows only at position rows, so it can end up shorter than the table,
                // and rows of other kinds in between hold an empty text. multi_turn_text checks
                // for both.
                mt_texts.resize(row + 1);
                mt_texts[row].assign(mt.GetString(), mt.GetStringLength());
                table.set(row, LBLFrameNo, TeachCell::from_json(require_member(element, "base", where)));
                table.set(row, LBLToolNo, TeachCell::from_json(require_member(element, "tool", where)));
                // The order of POSITION_LABELS decides which column each place of "ax" goes to,
                // and write_element uses the same order. Changing it would swap coordinates in
                // files already saved.
                for (rapidjson::SizeType i = 0; i < 6; ++i) {
                    table.set(row, POSITION_LABELS[i], decimal_at(ax, i, where + " \"ax\""));
                }
                break;
            }
            case COORD_JOINT: {
                const rapidjson::Value& ax = require_array_member(element, "ax", where);
                table.set(row, LBLDataType, DATATYPE_Jnt);
                for (rapidjson::SizeType i = 0; i < 6; ++i) {
                    table.set(row, JOINT_LABELS[i], decimal_at(ax, i, where + " \"ax\""));
                }
                break;
            }
            case COORD_NUMERIC: {
                // One value is enough here: only place 0 is read, so a shorter list than the usual
                // eight is accepted.
                const double value = decimal_at(require_array_member(element, "ax", where), 0, where + " \"ax\"");
                table.set(row, LBLDataType, DATATYPE_Flt);
                table.set(row, LBLVarFloat, value);
                // The limit lies just under 2^63 (about 9.223e18), which keeps the cast to a
                // 64-bit integer defined. NaN and infinity must be refused for the same reason.
                if (!std::isfinite(value) || std::fabs(value) >= 9.2e18) {
                    throw TeachFileError(where + ": the numeric value " + fixed_point_text(value, 3) +
                                         " has no whole-number part");
                }
                // Cut towards zero: 12.75 is stored as 12 beside the real 12.75, and -2.5 as -2.
                table.set(row, LBLVarInt, static_cast<std::int64_t>(std::trunc(value)));
                break;
            }
            // Neither "ax" nor any other value is read, so the row keeps its defaults apart from
            // the members common to all elements.
            default: table.set(row, LBLDataType, DATATYPE_UDf); break;
            }
            ++element_place;
        }
        ++entry_place;
    }
}

// Unlike the teach data, the source index is taken from the item itself, in whatever JSON kind it
// has, and is written back unchanged by write_offsets.
void read_offsets(const rapidjson::Value& offsets, std::string_view member, TeachTable& table) {
    rapidjson::SizeType place = 0;
    for (const auto& offset : offsets.GetArray()) {
        std::string where = "\"";
        where.append(member).append("\" item ").append(std::to_string(place));
        const std::size_t row = append_default_row(table, offset_record_defaults());
        table.set(row, LBLSourceIndex, TeachCell::from_json(require_member(offset, "index", where)));
        const rapidjson::Value& data = require_array_member(offset, "data", where);
        for (rapidjson::SizeType i = 0; i < 6; ++i) {
            table.set(row, OFFSET_LABELS[i], decimal_at(data, i, where + " \"data\""));
        }
        ++place;
    }
}

// Reading a number cell for a fixed-point text; an empty cell is written as "nan".
std::string fixed_text_of(const TeachTable& table, std::size_t row, std::string_view column, int decimals) {
    const TeachCell& cell = table.at(row, column);
    if (cell.is_empty()) return fixed_point_text(NAN, decimals);
    // number() also covers integer cells and whole numbers beyond 64 bits, so only texts,
    // true/false, lists and objects reach the error below.
    if (const auto value = cell.number()) return fixed_point_text(*value, decimals);
    throw TeachTableError("column \"" + std::string(column) + "\" row " + std::to_string(row) + ": " + cell.describe() +
                          " is not a number");
}

// Uses the kept text only while it still stands for the cell's value. With "10" kept, a cell of 16
// is written as "10"; once the cell is changed to 17 the text no longer matches and "0000000011"
// is built instead. The same comparison covers rows that have moved: a text kept for another value
// is not used.
std::string multi_turn_text(const TeachTable& table, std::size_t row, const std::vector<std::string>& kept_texts) {
    const TeachCell& cell = table.at(row, LBLPosMulti);
    std::optional<std::int64_t> value;
    if (cell.is_integer()) value = cell.integer();
    // A real counts when it is whole, so 16.0 is accepted and 16.5 is not. The finite and size
    // checks come before the cast, which would be undefined without them.
    if (cell.is_real() && std::isfinite(*cell.number()) && std::trunc(*cell.number()) == *cell.number() &&
        std::fabs(*cell.number()) < 9.2e18) {
        value = static_cast<std::int64_t>(*cell.number());
    }
    if (!value || *value < 0) {
        throw TeachTableError("column \"PosMulti\" row " + std::to_string(row) + ": " + cell.describe() +
                              " is not a multi-turn value (a whole number, 0 or more)");
    }
    // The size check comes first because the kept list may end before this row.
    if (row < kept_texts.size() && !kept_texts[row].empty() && parse_integer_text(kept_texts[row], 16) == *value) {
        return kept_texts[row];
    }
    // Zero as ten zero digits: the older writers' "FF00000000" reads back as a different value.
    if (*value == 0) return "0000000000";
    char text[32];
    // The width of 8 pads but never cuts: a value above FFFFFFFF simply makes the text longer than
    // ten characters. The longest result, 2 zeros and 16 digits, fits the buffer.
    std::snprintf(text, sizeof text, "00%08llX", static_cast<unsigned long long>(*value));
    return text;
}

void write_element(PythonJsonWriter& writer, const TeachTable& table, std::size_t row,
                   const std::vector<std::string>& kept_mt_texts) {
    const TeachCell& type_cell = table.at(row, LBLDataType);
    // Read as a double so that an integer cell and a whole real cell select the same branch. A
    // cell that is no number gives an empty optional, which equals none of the types and ends in
    // the undefined branch.
    const std::optional<double> type = type_cell.number();
    writer.begin_object();
    writer.key("comment");
    writer.cell(table.at(row, LBLDescription));
    // "tool", "mt" and "base" are written for positions alone, matching read_teach_entries, which
    // asks for them only there.
    if (type == DATATYPE_Pos) {
        writer.key("tool");
        writer.cell(table.at(row, LBLToolNo));
        writer.key("coord");
        writer.integer(COORD_POSITION);
        writer.key("hand");
        writer.cell(table.at(row, LBLPosPosture));
        writer.key("mt");
        writer.text(multi_turn_text(table, row, kept_mt_texts));
        writer.key("base");
        writer.cell(table.at(row, LBLFrameNo));
        writer.key("ax");
        writer.begin_array();
        for (const auto label : POSITION_LABELS) writer.text(fixed_text_of(table, row, label, 2));
        for (int i = 0; i < 2; ++i) writer.text(FILLER);
        writer.end_array();
    } else if (type == DATATYPE_Jnt) {
        writer.key("coord");
        writer.integer(COORD_JOINT);
        writer.key("hand");
        writer.cell(table.at(row, LBLPosPosture));
        writer.key("ax");
        writer.begin_array();
        for (const auto label : JOINT_LABELS) writer.text(fixed_text_of(table, row, label, 3));
        for (int i = 0; i < 2; ++i) writer.text(FILLER);
        writer.end_array();
    } else if (type == DATATYPE_Int || type == DATATYPE_Flt) {
        writer.key("coord");
        writer.integer(COORD_NUMERIC);
        writer.key("hand");
        writer.cell(table.at(row, LBLPosPosture));
        writer.key("ax");
        writer.begin_array();
        writer.text(fixed_text_of(table, row, LBLVarFloat, 3));
        for (int i = 0; i < 7; ++i) writer.text(FILLER);
        writer.end_array();
    } else {
        writer.key("coord");
        writer.integer(COORD_UNDEFINED);
        writer.key("hand");
        writer.cell(table.at(row, LBLPosPosture));
        writer.key("ax");
        writer.begin_array();
        for (int i = 0; i < 8; ++i) writer.text(FILLER);
        writer.end_array();
    }
    writer.end_object();
}

// Only neighbouring rows are joined: the names A, A, B, A give three entries, with index 1 (two
// elements), 2 and 3. A name that returns later starts a new entry, which keeps the row order
// intact.
void write_teach_entries(PythonJsonWriter& writer, const TeachTable& table,
                         const std::vector<std::string>& kept_mt_texts) {
    writer.key(OLD_TEACH_DATA);
    writer.begin_array();
    // An entry is open from the start (index 0, no name), so a table without rows still
    // gives one empty entry and a first row with an empty name joins it.
    std::int64_t index = 0;
    TeachCell name("");
    // Nothing is written yet: index 0 is used only when the first row's name equals the empty text
    // or the table has no rows. A first row with any other name raises the index to 1 before its
    // entry opens.
    bool entry_open = false;
    auto open_entry = [&] {
        writer.begin_object();
        writer.key("index");
        writer.integer(index);
        writer.key("data");
        writer.begin_array();
        entry_open = true;
    };
    auto close_entry = [&] {
        // Happens only for a table without rows, where no element has opened the entry; the result
        // is index 0 with an empty list and an empty name.
        if (!entry_open) open_entry();
        writer.end_array();
        writer.key("name");
        writer.cell(name);
        writer.end_object();
        entry_open = false;
    };
    for (std::size_t row = 0; row < table.row_count(); ++row) {
        const TeachCell& row_name = table.at(row, LBLPositionName);
        // TeachCell equality looks at the kind too, so a cell holding no value differs from the
        // empty text and starts an entry of its own.
        if (!(row_name == name)) {
            // The open entry must be closed before `name` changes, because close_entry writes the
            // name after the elements and would otherwise give the old entry the new name.
            if (entry_open) close_entry();
            ++index;
            name = row_name;
        }
        if (!entry_open) open_entry();
        try {
            write_element(writer, table, row, kept_mt_texts);
        } catch (const TeachWriteError& error) {
            // The row is added here for TeachWriteError; the TeachTableError messages of
            // fixed_text_of and multi_turn_text already contain it.
            throw TeachWriteError("row " + std::to_string(row) + ": " + error.what());
        }
    }
    close_entry();
    writer.end_array();
}

// Each row becomes one item holding its index and offsets; the robot number and description
// columns have no member in this layout and are left out.
void write_offsets(PythonJsonWriter& writer, std::string_view member, const TeachTable& table) {
    writer.key(member);
    writer.begin_array();
    for (std::size_t row = 0; row < table.row_count(); ++row) {
        writer.begin_object();
        writer.key("index");
        writer.cell(table.at(row, LBLSourceIndex));
        writer.key("data");
        writer.begin_array();
        for (const auto label : OFFSET_LABELS) writer.text(fixed_text_of(table, row, label, 2));
        for (int i = 0; i < 2; ++i) writer.text(FILLER);
        writer.end_array();
        writer.end_object();
    }
    writer.end_array();
}

}  // namespace

// Rows are appended and nothing is cleared first, so `contents` should arrive with empty tables
// and no kept texts. If a later member fails, the tables read before it stay filled.
void read_old_layout(const rapidjson::Value& document, TeachFileContents& contents) {
    read_teach_entries(require_array_member(document, OLD_TEACH_DATA, "the document"), contents.teach_data,
                       contents.old_multi_turn_texts);
    read_offsets(require_array_member(document, OLD_BASE_OFFSET, "the document"), OLD_BASE_OFFSET,
                 contents.frame_offset);
    read_offsets(require_array_member(document, OLD_TOOL_OFFSET, "the document"), OLD_TOOL_OFFSET,
                 contents.tool_offset);
}

// Starts with a key, so the caller must already have an object open in `writer`. Each table has
// its own try block so that the message can name it; whatever was written before the error stays
// in the writer.
void write_old_layout(PythonJsonWriter& writer, const TeachFileContents& contents) {
    try {
        write_teach_entries(writer, contents.teach_data, contents.old_multi_turn_texts);
    } catch (const KVP_Error& error) {
        throw TeachWriteError(std::string("teach data table: ") + error.what());
    }
    try {
        write_offsets(writer, OLD_BASE_OFFSET, contents.frame_offset);
    } catch (const KVP_Error& error) {
        throw TeachWriteError(std::string("frame offset table: ") + error.what());
    }
    try {
        write_offsets(writer, OLD_TOOL_OFFSET, contents.tool_offset);
    } catch (const KVP_Error& error) {
        throw TeachWriteError(std::string("tool offset table: ") + error.what());
    }
}

}  // namespace pendant::teach
