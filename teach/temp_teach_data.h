// tempTeachData: the pendant's working copy of one teach file (its tables, the operator's
// current record and the robot's latest position), and the act of teaching a position.
// GUI thread only, except the current robot position, which the status poller's thread
// replaces whole and any thread may read.
#pragma once

#include "teach/kovateach_KVP.h"
#include "teach/kvp_exception.h"
#include "teach/pendant_clock.h"
#include "teach/teach_table.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pendant::teach {

// X, Y, Z (mm), Rz, Ry, Rx (deg), posture number and multi-turn value.
struct CartesianPose {
    std::array<double, 6> coords{};
    std::int64_t posture = 0;
    std::int64_t multi_turn = 0;
    bool operator==(const CartesianPose&) const = default;
};

// J1 to J6 (deg).
using JointAngles = std::array<double, 6>;

// The 14 values of the robot's current position as the status line reports them.
struct RobotPosition {
    CartesianPose pose;
    JointAngles joints{};
    bool operator==(const RobotPosition&) const = default;
};

class tempTeachData {
public:
    // Reads the teach file `file_name` (relative to the working folder). Throws
    // TeachFileError for an unreadable or malformed file or one lacking a required column,
    // KVP_Error when it holds no teach records.
    // Each record keeps the stamp the file gives it; `clock` stamps taught records (the
    // system clock when empty).
    explicit tempTeachData(const std::string& file_name, StampClock clock = {});
    tempTeachData(const tempTeachData&) = delete;
    tempTeachData& operator=(const tempTeachData&) = delete;

    [[nodiscard]] std::size_t getCurIndex() const { return curIdx; }
    // Makes row `index` current and takes a new snapshot of it; throws TeachTableError for
    // a row that does not exist.
    void setCurIndex(std::size_t index);
    [[nodiscard]] const TeachRecord& getCurTeachData() const { return curTD; }
    [[nodiscard]] std::int64_t getCurTD_SourceIndex() const;
    [[nodiscard]] std::int64_t getCurTD_ArrayIndex() const;
    [[nodiscard]] std::int64_t getCurTD_DataType() const;
    [[nodiscard]] std::int64_t getCurTD_Replace() const;
    [[nodiscard]] std::string getCurTD_PositionName() const;
    [[nodiscard]] std::string getCurTD_DateTime() const;
    [[nodiscard]] CartesianPose getCurTD_PositionList() const;
    [[nodiscard]] JointAngles getCurTD_JointList() const;

    // The robot's current position: written by the status poller, read anywhere. Each call
    // sees one whole status line.
    void setCurPositionList(const RobotPosition& position);
    [[nodiscard]] RobotPosition getCurPositionList_all() const;
    [[nodiscard]] CartesianPose getCurPositionList() const;
    [[nodiscard]] JointAngles getCurJointList() const;

    // Teaches the robot's current position into the current row, stamps it with the
    // stamp clock and saves the file. A failed save throws TeachWriteError; the row keeps
    // the new values.
    void replace(std::int64_t toolNo);

    [[nodiscard]] KovaTeachFile& get_ztf() { return ztf; }
    [[nodiscard]] TeachTable& get_dataFrame() { return ztf.get_dfTeachData(); }
    [[nodiscard]] const TeachTable& get_dataFrame() const { return ztf.get_dfTeachData(); }
    [[nodiscard]] const TeachCell& get_sVer() const { return ztf.get_version(); }
    [[nodiscard]] TeachTable& get_dfFrm() { return ztf.get_dfFrameOffset(); }
    [[nodiscard]] TeachTable& get_dfTool() { return ztf.get_dfToolOffset(); }
    void set_dfTool(TeachTable table) { ztf.set_dfToolOffset(std::move(table)); }

    // The teach data table reduced to the display columns; throws TeachTableError when the
    // file lacks one of them.
    [[nodiscard]] TeachTable get_dispDataFrame() const;
    [[nodiscard]] std::vector<std::vector<TeachCell>> get_dispDataFrameList() const;
    // The same cells read in place, row by row: `visit(row, display column, cell)`; throws as
    // get_dispDataFrame does.
    void visit_dispDataFrame(const std::function<void(std::size_t, std::size_t, const TeachCell&)>& visit) const;
    [[nodiscard]] static const std::vector<std::string_view>& get_dispLabels();
    // The display name of row `row` ("pick [2]"), worked out from its name and element.
    [[nodiscard]] std::string display_name(std::size_t row) const;
    // Per display column: shown centred?
    [[nodiscard]] static const std::vector<bool>& get_centering();
    [[nodiscard]] std::vector<TeachCell> get_DataTypeList() const;
    [[nodiscard]] std::vector<TeachCell> get_ReplaceList() const;
    [[nodiscard]] std::vector<TeachCell> get_PosXList() const;
    [[nodiscard]] std::vector<TeachCell> get_PosYList() const;
    [[nodiscard]] std::vector<TeachCell> get_NameList() const;

    // "pick" for a single variable (index empty or -1), "pick [2]" for an array element.
    [[nodiscard]] static std::string _fn_PositionName(const TeachCell& name, const TeachCell& index);
    // The text a screen shows for a cell of the named column.
    [[nodiscard]] static std::string _getDataFrameStrings(std::string_view label, const TeachCell& value);
    // The same text without a copy, written into `room` where it has to be built (see
    // TeachCell::display_text).
    [[nodiscard]] static std::string_view data_frame_text(std::string_view label, const TeachCell& value,
                                                          TeachCell::TextRoom& room);

private:
    void normalise_columns();

    KovaTeachFile ztf;
    StampClock clock_;
    std::atomic<std::shared_ptr<const RobotPosition>> CurPositionList;
    std::size_t curIdx = 0;
    TeachRecord curTD;
};

}  // namespace pendant::teach
