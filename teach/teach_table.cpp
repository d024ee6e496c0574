/*
 * Holds the teach tables column by column, with a map from column name to place, and implements
 * the cells they are made of. Every column has exactly rows_ cells: append_row extends all of them
 * together, and add_column fills a new one up to the current count. Access by name first checks
 * the row, then looks the column up in the map. A cell is a variant whose kind steers its
 * conversions, its text and its comparison, and the error messages of both classes are built from
 * that text. References to cells are not stable, since adding a row or column may move them.
 */
#include "teach/teach_table.h"

#include "common/python_float.h"
#include "teach/json_big_integer.h"
#include "teach/kvp_exception.h"
#include "teach/number_text.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace pendant::teach {
namespace {

// RapidJSON's compact writer, with whole numbers beyond 64 bits written as their digits.
class CompactJsonWriter : public rapidjson::Writer<rapidjson::StringBuffer> {
public:
    using Writer::Writer;
    // A big integer is stored as a string that starts with BIG_INTEGER_MARK; the mark is dropped
    // and the digits go out without quotes. A string of the mark alone has no digits and is
    // written as an ordinary string.
    bool String(const Ch* text, rapidjson::SizeType length, bool copy = false) {
        if (length > 1 && text[0] == BIG_INTEGER_MARK) return RawValue(text + 1, length - 1, rapidjson::kNumberType);
        return Writer::String(text, length, copy);
    }
};

std::string compact_json(const rapidjson::Value& value) {
    rapidjson::StringBuffer buffer;
    CompactJsonWriter writer(buffer);
    // Accept calls the methods of the handler's static type and String is not virtual, so the
    // writer has to be declared as CompactJsonWriter for the override above to take effect.
    value.Accept(writer);
    return {buffer.GetString(), buffer.GetSize()};
}

// A copy that owns every string: RapidJSON's own copy keeps pointing at strings of a
// document parsed in place, which live in the file's text, not in the cell.
void copy_owning(rapidjson::Value& to, const rapidjson::Value& from, rapidjson::Document::AllocatorType& allocator) {
    // Recurses through lists and objects until it reaches strings and plain values; strings and
    // member names are copied into `allocator`.
    switch (from.GetType()) {
    case rapidjson::kStringType: to.SetString(from.GetString(), from.GetStringLength(), allocator); return;
    case rapidjson::kArrayType:
        to.SetArray();
        to.Reserve(from.Size(), allocator);
        for (const auto& item : from.GetArray()) {
            rapidjson::Value copy;
            copy_owning(copy, item, allocator);
            // PushBack, like AddMember below, moves the value out of `copy`, so nothing is copied
            // twice.
            to.PushBack(copy, allocator);
        }
        return;
    case rapidjson::kObjectType:
        to.SetObject();
        for (const auto& member : from.GetObject()) {
            rapidjson::Value name(member.name.GetString(), member.name.GetStringLength(), allocator);
            rapidjson::Value copy;
            copy_owning(copy, member.value, allocator);
            to.AddMember(name, copy, allocator);
        }
        return;
    default: to.CopyFrom(from, allocator); return;  // numbers, true, false, null
    }
}

// The value is built with the document's own allocator, so the shared pointer keeps the value and
// its memory alive together until the last cell using it is gone.
TeachCell::JsonValue copy_json(const rapidjson::Value& value) {
    auto document = std::make_shared<rapidjson::Document>();
    copy_owning(*document, value, document->GetAllocator());
    return document;
}

}  // namespace

// The order of the tests decides the kind. A big integer is a string to RapidJSON and must be kept
// out of the text branch, or its mark would become part of a text. 5 gives an integer and 5.0 a
// real; 9223372036854775808 is one above the signed range, fits neither and is kept as JSON.
TeachCell TeachCell::from_json(const rapidjson::Value& value) {
    if (value.IsNull()) return {};
    if (value.IsString() && !is_big_integer(value)) {
        return TeachCell(std::string(value.GetString(), value.GetStringLength()));
    }
    if (value.IsInt64()) return TeachCell(value.GetInt64());
    if (value.IsDouble()) return TeachCell(value.GetDouble());
    return TeachCell(copy_json(value));
}

bool TeachCell::is_missing() const { return is_empty() || (is_real() && std::isnan(std::get<double>(value_))); }

void TeachCell::wrong_kind(const char* expected) const {
    throw TeachTableError(std::string("expected ") + expected + ", found " + describe());
}

// Refers into the shared document, so the reference lasts only as long as some cell still holds
// it.
const rapidjson::Value& TeachCell::json() const {
    if (kind() != Kind::Json) wrong_kind("a JSON value");
    return *std::get<JsonValue>(value_);
}

// The conversion can round: above 2^53 a double no longer holds every whole number, so
// 9007199254740993 comes back as 9007199254740992. Use integer() where the exact value matters.
std::optional<double> TeachCell::number() const {
    if (is_integer()) return static_cast<double>(std::get<std::int64_t>(value_));
    if (is_real()) return std::get<double>(value_);
    if (kind() != Kind::Json) return std::nullopt;
    // A whole number beyond the signed 64-bit range counts as the nearest double, as
    // Python's float() of it.
    if (json().IsUint64()) return static_cast<double>(json().GetUint64());
    // The digits are copied into a string because strtod needs a terminating zero, which a view
    // does not promise.
    if (is_big_integer(json())) return std::strtod(std::string(big_integer_digits(json())).c_str(), nullptr);
    return std::nullopt;
}

std::string TeachCell::display_text() const {
    TextRoom room;
    // The view may point into the local `room`, so it has to be copied before returning.
    return std::string(display_text(room));
}

// The room is shared by successive calls: a second call with the same room may overwrite the
// characters behind an earlier view, so use or copy each view first.
std::string_view TeachCell::display_text(TextRoom& room) const {
    const auto written = [&](const char* end) { return std::string_view(room.digits.data(), end); };
    switch (kind()) {
    case Kind::Empty: return "nan";
    case Kind::Integer:
        // The longest 64-bit integer takes 20 characters with its sign, so the 32 in the room
        // suffice and the error code of to_chars need not be looked at.
        return written(
            std::to_chars(room.digits.data(), room.digits.data() + room.digits.size(), std::get<std::int64_t>(value_))
                .ptr);
    case Kind::Real: {
        const double value = std::get<double>(value_);
        // NaN and the infinities get fixed texts here, so python_float_repr_to is called with
        // finite values only.
        if (std::isnan(value)) return "nan";
        if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
        static_assert(PYTHON_FLOAT_REPR_MAX <= std::tuple_size_v<decltype(room.digits)>);
        return written(python_float_repr_to(room.digits.data(), value));
    }
    // Points at the cell's own characters and leaves the room untouched.
    case Kind::Text: return std::get<std::string>(value_);
    case Kind::Json: room.spill = compact_json(*std::get<JsonValue>(value_)); return room.spill;
    }
    return {};
}

std::string TeachCell::describe() const {
    switch (kind()) {
    case Kind::Empty: return "an empty cell";
    case Kind::Integer: return "integer " + display_text();
    case Kind::Real: return "real " + display_text();
    case Kind::Text: return "text \"" + display_text() + "\"";
    case Kind::Json: return "JSON value " + display_text();
    }
    return {};
}

// Kinds must match, so integer 5 differs from real 5.0. Two NaN cells count as equal, unlike plain
// doubles; otherwise a table with a NaN cell would differ from its own copy. JSON values are
// compared by text, so two objects with the same members in another order are unequal.
bool TeachCell::operator==(const TeachCell& other) const {
    if (kind() != other.kind()) return false;
    switch (kind()) {
    case Kind::Empty: return true;
    case Kind::Integer: return integer() == other.integer();
    case Kind::Real: {
        const double a = std::get<double>(value_);
        const double b = std::get<double>(other.value_);
        return a == b || (std::isnan(a) && std::isnan(b));
    }
    case Kind::Text: return text() == other.text();
    // Compared as written: RapidJSON would find a list holding NaN unequal to itself.
    case Kind::Json: return display_text() == other.display_text();
    }
    return false;
}

std::vector<std::string> TeachTable::column_names() const {
    std::vector<std::string> names;
    names.reserve(columns_.size());
    for (const auto& column : columns_) names.push_back(column.name);
    return names;
}

std::optional<std::size_t> TeachTable::column_index(std::string_view name) const {
    const auto found = index_.find(name);
    if (found == index_.end()) return std::nullopt;
    return found->second;
}

// The throwing counterpart of column_index, used where a missing column is an error. The map's
// transparent comparison lets a view be looked up without building a string.
std::size_t TeachTable::require_column(std::string_view name) const {
    const auto found = index_.find(name);
    if (found == index_.end()) throw TeachTableError("the table has no column \"" + std::string(name) + "\"");
    return found->second;
}

void TeachTable::require_row(std::size_t row) const {
    if (row >= rows_) {
        throw TeachTableError("the table has no row " + std::to_string(row) + " (it has " + std::to_string(rows_) +
                              " rows)");
    }
}

const TeachCell& TeachTable::at(std::size_t row, std::string_view column) const {
    // Checked before the column, so when both are missing the message names the row.
    require_row(row);
    return columns_[require_column(column)].cells[row];
}

TeachCell& TeachTable::at(std::size_t row, std::string_view column) {
    require_row(row);
    return columns_[require_column(column)].cells[row];
}

const TeachCell& TeachTable::cell(std::size_t row, std::size_t column_index) const {
    require_row(row);
    // The place is checked by the vector, so a wrong column index throws std::out_of_range rather
    // than TeachTableError.
    return columns_.at(column_index).cells[row];
}

TeachCell& TeachTable::cell(std::size_t row, std::size_t column_index) {
    require_row(row);
    return columns_.at(column_index).cells[row];
}

const std::vector<TeachCell>& TeachTable::column(std::string_view name) const {
    return columns_[require_column(name)].cells;
}

// The copy is ordered by column name, not by the table's column order.
TeachRecord TeachTable::record(std::size_t row) const {
    require_row(row);
    TeachRecord copy;
    for (const auto& column : columns_) copy.emplace(column.name, column.cells[row]);
    return copy;
}

// The row is checked before the column is added, so a failed call leaves the table as it was.
// `value` is taken by copy, so a cell of this same table may be passed even if adding a column
// moves the others.
void TeachTable::set(std::size_t row, std::string_view column, TeachCell value) {
    require_row(row);
    columns_[add_column(column)].cells[row] = std::move(value);
}

std::size_t TeachTable::add_column(std::string_view name) {
    if (const auto existing = column_index(name)) return *existing;
    columns_.push_back(Column{std::string(name), {}});
    // With 3 rows and 100 reserved, the new column gets room for 100 cells and then 3 empty ones,
    // bringing it level with the others.
    columns_.back().cells.reserve(std::max(rows_, reserved_rows_));
    columns_.back().cells.resize(rows_);
    index_.emplace(std::string(name), columns_.size() - 1);
    return columns_.size() - 1;
}

// Changes no row count. The number is remembered so that columns added later get the same room.
void TeachTable::reserve_rows(std::size_t rows) {
    reserved_rows_ = rows;
    for (auto& column : columns_) column.cells.reserve(rows);
}

// Works without any columns as well: the row is still counted, and add_column later creates its
// cells. The returned place is the count before the increase.
std::size_t TeachTable::append_row() {
    for (auto& column : columns_) column.cells.emplace_back();
    return rows_++;
}

// Besides empty cells this also replaces NaN reals; an empty text or a zero counts as a value and
// stays.
void TeachTable::fill_missing(std::string_view column, const TeachCell& value) {
    for (auto& cell_value : columns_[require_column(column)].cells) {
        if (cell_value.is_missing()) cell_value = value;
    }
}

namespace {

// A JSON integer above the signed 64-bit range, or a real that is such a whole number.
bool is_whole_beyond_int64(const TeachCell& cell) {
    // Chooses the wording of an error and does not test the range itself: 5.0 gives true as well.
    // It is meant to be asked only after a conversion has failed, which 5.0 never does.
    if (cell.kind() == TeachCell::Kind::Json) {
        return cell.json().IsUint64() || cell.json().IsInt64() || is_big_integer(cell.json());
    }
    if (!cell.is_real()) return false;
    const double value = *cell.number();
    return std::isfinite(value) && std::trunc(value) == value;
}

}  // namespace

// Works in place from the first row down. 3.9 becomes 3, -3.9 becomes -3, the text "12" becomes 12
// and true becomes 1.
void TeachTable::convert_to_integers(std::string_view column) {
    auto& cells = columns_[require_column(column)].cells;
    for (std::size_t row = 0; row < cells.size(); ++row) {
        TeachCell& current = cells[row];
        std::optional<std::int64_t> converted;
        switch (current.kind()) {
        // Goes on to the next row; a break would leave `converted` empty and report a valid
        // integer as an error.
        case TeachCell::Kind::Integer: continue;
        case TeachCell::Kind::Real: {
            const double value = *current.number();
            // The range check keeps the cast defined; 2^63 itself is out of range.
            if (std::isfinite(value) && value > -9223372036854775808.0 && value < 9223372036854775808.0) {
                converted = static_cast<std::int64_t>(std::trunc(value));
            }
            break;
        }
        case TeachCell::Kind::Text: converted = parse_integer_text(current.text(), 10); break;
        case TeachCell::Kind::Json:
            // Other JSON values, including whole numbers beyond the signed range, leave
            // `converted` empty and fail below.
            if (current.json().IsBool()) converted = current.json().GetBool() ? 1 : 0;
            break;
        case TeachCell::Kind::Empty: break;
        }
        // All failures meet here before the cell is overwritten, so the message can still describe
        // the value it held.
        if (!converted) {
            throw TeachTableError(
                "column \"" + std::string(column) + "\" row " + std::to_string(row) + ": " + current.describe() +
                (is_whole_beyond_int64(current) ? " is a whole number outside the range -9223372036854775808 to "
                                                  "9223372036854775807 that the pendant holds"
                                                : " is not a whole number"));
        }
        current = TeachCell(*converted);
    }
}

TeachTable TeachTable::select(std::span<const std::string_view> columns) const {
    TeachTable selected;
    // Set directly, because the copied columns already have this many cells; a selection of no
    // columns therefore still keeps the row count.
    selected.rows_ = rows_;
    for (const auto name : columns) {
        const std::size_t index = require_column(name);
        selected.columns_.push_back(columns_[index]);
        // A name listed twice gives two columns, but emplace keeps the first entry, so lookups by
        // name find the first of them.
        selected.index_.emplace(std::string(name), selected.columns_.size() - 1);
    }
    return selected;
}

// Column names and their order count as well as the cells. The lookup map follows from the
// columns, and the reserved room does not affect the content, so neither is compared.
bool TeachTable::operator==(const TeachTable& other) const {
    return rows_ == other.rows_ && columns_ == other.columns_;
}

}  // namespace pendant::teach
