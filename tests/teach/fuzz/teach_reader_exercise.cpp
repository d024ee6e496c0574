#include "tests/teach/fuzz/teach_reader_exercise.h"

#include "teach/kvp_exception.h"
#include "teach/teach_document.h"

#include <optional>
#include <string>
#include <string_view>

namespace pendant::teach {
namespace {

bool same_contents(const TeachFileContents& a, const TeachFileContents& b) {
    return a.version == b.version && a.teach_data == b.teach_data && a.frame_offset == b.frame_offset &&
           a.tool_offset == b.tool_offset;
}

}  // namespace

void exercise_teach_reader(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::optional<rapidjson::Document> parsed;
    try {
        parsed.emplace(parse_teach_json(text, "input"));
    } catch (const KVP_Error&) {
        // a clear refusal is a correct answer
    }
    // The pendant's files are parsed in place first; what that accepts, the careful parse of a
    // copy accepts and reads the same (the reverse need not hold: an overflowing exponent is
    // read only by the careful parse).
    std::string buffer(text);
    rapidjson::Document in_place;
    const bool in_place_read = parse_teach_json_in_place(buffer.data(), buffer.size(), in_place);
    if (in_place_read && !parsed) {
        throw ReaderInvariantBroken("parsing in place accepted a text that parsing a copy refuses");
    }
    if (!parsed) return;

    TeachFileContents contents;
    try {
        contents = contents_from_document(*parsed, "input");
    } catch (const KVP_Error&) {
        return;
    }
    try {
        if (in_place_read && !same_contents(contents_from_document(in_place, "input"), contents)) {
            throw ReaderInvariantBroken("parsing in place read other tables than parsing a copy");
        }
    } catch (const KVP_Error& error) {
        throw ReaderInvariantBroken(std::string("only the document parsed in place was refused: ") + error.what());
    }

    std::string written;
    try {
        written = teach_file_text(contents, "output");
    } catch (const TeachWriteError&) {
        return;  // e.g. an older-layout value that has no fixed-point text
    }
    // What the writer wrote, the reader must take back, and writing it again changes nothing.
    std::string rewritten;
    try {
        rewritten = teach_file_text(contents_from_document(parse_teach_json(written, "written"), "written"), "again");
    } catch (const KVP_Error& error) {
        throw ReaderInvariantBroken(std::string("the reader refused the writer's own text: ") + error.what());
    }
    if (rewritten != written) throw ReaderInvariantBroken("writing a written file again changed its text");
}

}  // namespace pendant::teach
