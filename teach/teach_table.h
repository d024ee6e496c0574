// The teach file's tables: rows addressed by place, columns by name, cells that are empty,
// an integer, a real, a text, or any other JSON value kept as read. Small and specific to
// teach files; not a general data-frame. Used from the GUI thread only.
#pragma once

#include <rapidjson/document.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace pendant::teach {

class TeachCell {
public:
    enum class Kind { Empty, Integer, Real, Text, Json };
    // A JSON value that is none of the plain kinds (true/false, a list, an object, an integer
    // beyond the 64-bit signed range). Shared and never changed, so copies are cheap.
    using JsonValue = std::shared_ptr<const rapidjson::Document>;

    TeachCell() = default;
    TeachCell(std::int64_t value) : value_(value) {}              // NOLINT(google-explicit-constructor)
    TeachCell(int value) : value_(std::int64_t{value}) {}         // NOLINT(google-explicit-constructor)
    TeachCell(double value) : value_(value) {}                    // NOLINT(google-explicit-constructor)
    TeachCell(std::string value) : value_(std::move(value)) {}    // NOLINT(google-explicit-constructor)
    TeachCell(const char* value) : value_(std::string(value)) {}  // NOLINT(google-explicit-constructor)
    explicit TeachCell(JsonValue value) : value_(std::move(value)) {}

    // The cell for a parsed JSON value: null is an empty cell.
    [[nodiscard]] static TeachCell from_json(const rapidjson::Value& value);

    [[nodiscard]] Kind kind() const { return static_cast<Kind>(value_.index()); }
    [[nodiscard]] bool is_empty() const { return kind() == Kind::Empty; }
    // Empty, or a real that is not a number: what a fill of empty cells replaces.
    [[nodiscard]] bool is_missing() const;
    [[nodiscard]] bool is_integer() const { return kind() == Kind::Integer; }
    [[nodiscard]] bool is_real() const { return kind() == Kind::Real; }
    [[nodiscard]] bool is_text() const { return kind() == Kind::Text; }

    // Each throws TeachTableError when the cell holds another kind. Inline: a save reads
    // every cell of a table.
    [[nodiscard]] std::int64_t integer() const {
        if (const auto* value = std::get_if<std::int64_t>(&value_)) return *value;
        wrong_kind("an integer");
    }
    [[nodiscard]] double real() const {
        if (const auto* value = std::get_if<double>(&value_)) return *value;
        wrong_kind("a real");
    }
    [[nodiscard]] const std::string& text() const {
        if (const auto* value = std::get_if<std::string>(&value_)) return *value;
        wrong_kind("a text");
    }
    [[nodiscard]] const rapidjson::Value& json() const;
    // An integer or a real as a double (a whole number beyond 64 bits: the nearest double);
    // nothing for other kinds.
    [[nodiscard]] std::optional<double> number() const;

    // The cell as Python's str() shows it: 5, 12.5, 3.0, nan, the text itself.
    [[nodiscard]] std::string display_text() const;
    // Room for the text of one cell while it is read: a number is written into `digits`,
    // a text that has to be built into `spill`. A reader that keeps one room for a whole
    // table allocates nothing per cell.
    struct TextRoom {
        std::array<char, 32> digits{};
        std::string spill;
    };
    // The same text without a copy: a text cell's own characters, anything else written
    // into `room`. The view lasts while the cell and the room are unchanged.
    [[nodiscard]] std::string_view display_text(TextRoom& room) const;
    // A short description for error messages: integer 5, text "abc", empty cell.
    [[nodiscard]] std::string describe() const;

    bool operator==(const TeachCell& other) const;

private:
    [[noreturn]] void wrong_kind(const char* expected) const;

    std::variant<std::monostate, std::int64_t, double, std::string, JsonValue> value_;
};

// One row of a table, cells by column name.
using TeachRecord = std::map<std::string, TeachCell, std::less<>>;

class TeachTable {
public:
    [[nodiscard]] std::size_t row_count() const { return rows_; }
    [[nodiscard]] std::size_t column_count() const { return columns_.size(); }
    [[nodiscard]] const std::string& column_name(std::size_t index) const { return columns_.at(index).name; }
    [[nodiscard]] std::vector<std::string> column_names() const;
    [[nodiscard]] bool has_column(std::string_view name) const { return index_.find(name) != index_.end(); }
    [[nodiscard]] std::optional<std::size_t> column_index(std::string_view name) const;

    // Cells by row place and column name; a missing row or column throws TeachTableError.
    [[nodiscard]] const TeachCell& at(std::size_t row, std::string_view column) const;
    [[nodiscard]] TeachCell& at(std::size_t row, std::string_view column);
    [[nodiscard]] const TeachCell& cell(std::size_t row, std::size_t column_index) const;
    [[nodiscard]] TeachCell& cell(std::size_t row, std::size_t column_index);
    [[nodiscard]] const std::vector<TeachCell>& column(std::string_view name) const;
    // A copy of one row.
    [[nodiscard]] TeachRecord record(std::size_t row) const;

    // Sets a cell, adding the column (empty in every other row) when it is new.
    void set(std::size_t row, std::string_view column, TeachCell value);
    // Adds an empty column unless it exists; returns its index.
    std::size_t add_column(std::string_view name);
    // Adds a row of empty cells; returns its place.
    std::size_t append_row();
    // Makes room for `rows` rows in every present and future column.
    void reserve_rows(std::size_t rows);

    // Column conversions. Each throws TeachTableError naming the column, the row and the
    // value when a cell cannot be converted; the column may then be partly converted.
    void fill_missing(std::string_view column, const TeachCell& value);
    // Every cell becomes an integer: reals are cut to their whole part, texts of whole
    // numbers are read, true/false give 1/0. Empty cells and other values fail.
    void convert_to_integers(std::string_view column);

    // A table of the named columns only, in the given order.
    [[nodiscard]] TeachTable select(std::span<const std::string_view> columns) const;

    bool operator==(const TeachTable& other) const;

private:
    struct Column {
        std::string name;
        std::vector<TeachCell> cells;
        bool operator==(const Column&) const = default;
    };
    [[nodiscard]] std::size_t require_column(std::string_view name) const;
    void require_row(std::size_t row) const;

    std::vector<Column> columns_;
    std::map<std::string, std::size_t, std::less<>> index_;
    std::size_t rows_ = 0;
    std::size_t reserved_rows_ = 0;
};

}  // namespace pendant::teach
