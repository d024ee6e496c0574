// KovaTeachFile: the one reader and writer of teach data files. It offers the parsed
// document (for code that looks records up by name) and the version with three tables
// (for the pendant), for the current and the older layout. Saving replaces the file whole,
// so a failed save leaves the old file as it was. Not thread-safe; GUI thread only.
#pragma once

#include "teach/kvp_exception.h"
#include "teach/teach_document.h"
#include "teach/teach_table.h"

#include <rapidjson/document.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace pendant::teach {

// A teach file larger than this is refused before it is read: real files hold at most a
// few hundred records (well under 1 MB), and a runaway file must not exhaust the pendant.
inline constexpr std::int64_t MAX_TEACH_FILE_BYTES = 32 * 1024 * 1024;

// One Cartesian position as robot programs use it: x, y, z (mm), rz, ry, rx (deg), parent
// frame, posture, multi-turn value.
struct Position {
    static constexpr double BASE = 1;  // parent frame: the robot base
    std::array<double, 9> pos{0.0, 0.0, 0.0, 0.0, 0.0, 0.0, BASE, 0.0, 0.0};
};

// One joint position: j1 to j6 (deg).
struct Joint {
    std::array<double, 6> jnt{};
};

class KovaTeachFile {
public:
    // Both names are taken relative to the process's working folder; with no output name,
    // writes go to the input file.
    explicit KovaTeachFile(std::string input_file, std::optional<std::string> output_file = std::nullopt);

    [[nodiscard]] const std::string& input_file() const { return input_; }
    [[nodiscard]] const std::string& output_file() const { return output_; }

    // Parses the input file and keeps the document. Throws TeachFileError naming the file.
    rapidjson::Document& readDict();
    // Writes the kept document to the output file. Throws TeachWriteError naming the file.
    void writeDict() const;
    // The first teach record with this name and array index (-1 for a single variable), or
    // nullptr. Works on the kept document: readDict must have run.
    [[nodiscard]] rapidjson::Value* get_dictPosRec(std::string_view name, std::int64_t array);
    // Values of a record; a missing or non-numeric field throws TeachFileError.
    [[nodiscard]] static Position getPosition(const rapidjson::Value& record);
    [[nodiscard]] static Joint getJoint(const rapidjson::Value& record);

    // Reads the input file into the version and the three tables and keeps them (and the
    // document). Throws TeachFileError naming the file and the place of the problem.
    const TeachFileContents& readDataFrame();
    // Writes the kept version and tables in the layout the version selects. Throws
    // TeachWriteError naming the file; the file is then unchanged.
    void writeDataFrame() const;

    [[nodiscard]] const TeachCell& get_version() const { return contents_.version; }
    [[nodiscard]] TeachTable& get_dfTeachData() { return contents_.teach_data; }
    [[nodiscard]] TeachTable& get_dfFrameOffset() { return contents_.frame_offset; }
    [[nodiscard]] TeachTable& get_dfToolOffset() { return contents_.tool_offset; }
    [[nodiscard]] const TeachTable& get_dfTeachData() const { return contents_.teach_data; }
    [[nodiscard]] const TeachTable& get_dfFrameOffset() const { return contents_.frame_offset; }
    [[nodiscard]] const TeachTable& get_dfToolOffset() const { return contents_.tool_offset; }
    // Replaces the tool offset table that the next writeDataFrame saves.
    void set_dfToolOffset(TeachTable table) { contents_.tool_offset = std::move(table); }
    // Replaces the version and all tables, e.g. to save the contents of another file.
    void set_contents(TeachFileContents contents) { contents_ = std::move(contents); }
    [[nodiscard]] const TeachFileContents& contents() const { return contents_; }

private:
    std::string input_;
    std::string output_;
    // The file's text as last read: document_ was parsed in place and its strings point
    // into it, so the two are replaced together.
    std::unique_ptr<char[]> text_;
    rapidjson::Document document_;
    TeachFileContents contents_;
};

}  // namespace pendant::teach
