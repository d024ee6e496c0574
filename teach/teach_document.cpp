#include "teach/teach_document.h"

#include "teach/kvp_exception.h"
#include "teach/number_text.h"
#include "teach/python_json_writer.h"
#include "teach/teach_json_access.h"
#include "teach/teach_labels.h"
#include "teach/teach_old_layout.h"

#include <algorithm>
#include <cmath>

namespace pendant::teach {
namespace {

// Builds one table from an array of objects, one row per item, with a column added when its key is
// first met. Records may list different keys or another key order; that only costs the name
// lookup.
TeachTable table_from_records(const rapidjson::Value& records, std::string_view member) {
    TeachTable table;
    // Records nearly always list the same keys in the same order: remember which column each
    // key place went to last time and skip the name lookup when it matches again.
    std::vector<std::size_t> column_of_place;
    table.reserve_rows(records.Size());
    std::size_t place = 0;
    for (const auto& record : records.GetArray()) {
        if (!record.IsObject()) {
            throw TeachFileError("\"" + std::string(member) + "\" item " + std::to_string(place) +
                                 " is not a JSON object");
        }
        const std::size_t row = table.append_row();
        std::size_t key_place = 0;
        for (const auto& field : record.GetObject()) {
            const std::string_view key(field.name.GetString(), field.name.GetStringLength());
            if (key_place >= column_of_place.size()) column_of_place.push_back(0);
            // The remembered column is only a guess, checked against the key before use. A new
            // place starts at 0, so the second key of the first record is compared with column 0,
            // does not match and gets its own column. The reference is taken after the push_back,
            // which could otherwise move the element it refers to.
            std::size_t& column = column_of_place[key_place];
            if (column >= table.column_count() || table.column_name(column) != key) column = table.add_column(key);
            // A key given twice keeps its last value, as the controller's Python tools read it.
            table.cell(row, column) = TeachCell::from_json(field.value);
            ++key_place;
        }
        ++place;
    }
    return table;
}

void write_records(PythonJsonWriter& writer, std::string_view member, const TeachTable& table) {
    writer.key(member);
    writer.begin_array();
    std::size_t row = 0;
    std::size_t column = 0;
    try {
        // Every record repeats the same keys at the same level (in the document's object and
        // this array): make the start of each member line once, the first without a comma.
        constexpr std::size_t RECORD_LEVELS = 3;
        std::vector<std::string> starts;
        std::vector<const TeachCell*> cells;
        starts.reserve(table.column_count());
        cells.reserve(table.column_count());
        for (column = 0; column < table.column_count(); ++column) {
            starts.push_back(PythonJsonWriter::member_start(table.column_name(column), RECORD_LEVELS, column == 0));
            cells.push_back(table.column(table.column_name(column)).data());
        }
        for (row = 0; row < table.row_count(); ++row) {
            writer.begin_object();
            for (column = 0; column < cells.size(); ++column) {
                writer.prepared_member(starts[column]);
                writer.cell(cells[column][row]);
            }
            writer.end_object();
        }
    } catch (const TeachWriteError& error) {
        throw TeachWriteError("\"" + std::string(member) + "\" row " + std::to_string(row) + " column \"" +
                              table.column_name(column) + "\": " + error.what());
    }
    writer.end_array();
}

}  // namespace

std::int64_t version_number(const TeachCell& version, std::string_view source) {
    std::optional<double> value;
    if (version.is_integer()) return version.integer();
    if (version.is_text()) {
        value = parse_decimal_text(version.text());
    } else {
        value = version.number();  // a real, or a whole number beyond 64 bits
    }
    if (!value || !std::isfinite(*value)) {
        throw TeachFileError(std::string(source) + ": the version " + version.describe() + " is not a decimal number");
    }
    // Only the side of the layout limit matters for huge values; clamping keeps the cast defined.
    return static_cast<std::int64_t>(std::trunc(std::clamp(*value, -1e18, 1e18)));
}

TeachFileContents contents_from_document(const rapidjson::Value& document, std::string_view source) {
    const std::string where = std::string(source);
    if (!document.IsObject()) throw TeachFileError(where + ": the document is not a JSON object");
    try {
        TeachFileContents contents;
        // The version is read first because it decides which members the rest of the document must
        // have.
        contents.version = TeachCell::from_json(require_member(document, LBL_VERSION, "the document"));
        // 99 or "99.9" takes the older reader, 100 the current one. Only the older reader fills
        // old_multi_turn_texts.
        if (version_number(contents.version, source) < intVerOld) {
            read_old_layout(document, contents);
            return contents;
        }
        contents.teach_data =
            table_from_records(require_array_member(document, LBL_TEACH_DATA, "the document"), LBL_TEACH_DATA);
        contents.frame_offset =
            table_from_records(require_array_member(document, LBL_FRAME_OFFSET, "the document"), LBL_FRAME_OFFSET);
        contents.tool_offset =
            table_from_records(require_array_member(document, LBL_TOOL_OFFSET, "the document"), LBL_TOOL_OFFSET);
        return contents;
    } catch (const TeachFileError& error) {
        const std::string message = error.what();
        // version_number already names the file.
        if (message.starts_with(where + ":")) throw;
        throw TeachFileError(where + ": " + message);
    } catch (const TeachTableError& error) {
        throw TeachFileError(where + ": " + error.what());
    }
}

void write_teach_file_text(PythonJsonWriter& writer, const TeachFileContents& contents, std::string_view target) {
    std::int64_t layout = 0;
    try {
        layout = version_number(contents.version, target);
    } catch (const TeachFileError& error) {
        throw TeachWriteError(std::string("cannot write ") + error.what());
    }
    try {
        writer.begin_object();
        writer.key(LBL_VERSION);
        writer.cell(contents.version);
        if (layout < intVerOld) {
            write_old_layout(writer, contents);
        } else {
            write_records(writer, LBL_TEACH_DATA, contents.teach_data);
            write_records(writer, LBL_FRAME_OFFSET, contents.frame_offset);
            write_records(writer, LBL_TOOL_OFFSET, contents.tool_offset);
        }
        writer.end_object();
    } catch (const KVP_Error& error) {
        throw TeachWriteError("cannot write " + std::string(target) + ": " + error.what());
    }
}

std::string teach_file_text(const TeachFileContents& contents, std::string_view target) {
    std::string text;
    PythonJsonWriter writer(text);
    // About 32 bytes per cell in the pretty layout, more for long texts: room enough that the
    // text is nearly always built in one allocation, never copied to a larger one.
    writer.reserve(1024 + 40 * (contents.teach_data.row_count() * contents.teach_data.column_count() +
                                9 * (contents.frame_offset.row_count() + contents.tool_offset.row_count())));
    write_teach_file_text(writer, contents, target);
    writer.finish();
    return text;
}

std::string document_text(const rapidjson::Value& document, std::string_view target) {
    std::string text;
    PythonJsonWriter writer(text);
    try {
        writer.value(document);
    } catch (const KVP_Error& error) {
        throw TeachWriteError("cannot write " + std::string(target) + ": " + error.what());
    }
    writer.finish();
    return text;
}

}  // namespace pendant::teach
