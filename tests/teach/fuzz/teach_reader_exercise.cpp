#include "tests/teach/fuzz/teach_reader_exercise.h"

#include "teach/kvp_exception.h"
#include "teach/teach_document.h"

#include <string>
#include <string_view>

namespace pendant::teach {

void exercise_teach_reader(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    TeachFileContents contents;
    try {
        contents = contents_from_document(parse_teach_json(text, "input"), "input");
    } catch (const KVP_Error&) {
        return;  // a clear refusal is a correct answer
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
