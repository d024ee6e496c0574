#include "teach/temp_teach_data.h"

#include "teach/number_text.h"
#include "teach/pendant_clock.h"
#include "teach/teach_labels.h"

#include <QDir>

#include <cmath>
#include <cstdint>
#include <optional>

namespace pendant::teach {
namespace {

const std::vector<std::string_view>& required_columns() {
    static const std::vector<std::string_view> columns = {
        LBLSourceIndex, LBLPositionName, LBLArrayIndex, LBLDataType, LBLReplace,    LBLDateTime, LBLPosPosture,
        LBLPosMulti,    LBLPls1,         LBLPls2,       LBLPls3,     LBLPls4,       LBLPls5,     LBLPls6,
        LBLVarInt,      LBLFrameNo,      LBLToolNo,     LBLRobotNo,  LBLDescription};
    return columns;
}

// A cell holding a whole number (an integer, an integral real, or the text of one).
std::optional<std::int64_t> whole_number(const TeachCell& cell) {
    if (cell.is_integer()) return cell.integer();
    if (cell.is_real()) {
        const double value = *cell.number();
        // 9.2e18 lies just below the int64 limit of about 9.22e18, so the cast cannot overflow. A
        // cell of 3.0 gives 3, while 3.5, NaN and infinity give nothing.
        if (std::isfinite(value) && std::trunc(value) == value && std::fabs(value) < 9.2e18) {
            return static_cast<std::int64_t>(value);
        }
        return std::nullopt;
    }
    if (cell.is_text()) return parse_integer_text(cell.text(), 10);
    return std::nullopt;
}

struct CodeText {
    std::int64_t code;
    std::string_view text;
};
// Pairs each data type code with its display word; _getDataFrameStrings searches it by either one.
constexpr CodeText DATATYPE_TEXTS[] = {
    {DATATYPE_UDf, "-"},       {DATATYPE_Pos, "Position"}, {DATATYPE_Jnt, "Joint"}, {DATATYPE_Pls, "Pulse"},
    {DATATYPE_Int, "Integer"}, {DATATYPE_Flt, "Float"},    {DATATYPE_Frm, "Frame"}, {DATATYPE_Tol, "Tool"},
};

// A blank cell is a legal value and comes back as NaN, so callers must expect it. An absent column
// or a cell that is not a number throws.
double real_of(const TeachRecord& record, std::string_view column) {
    const auto found = record.find(column);
    if (found == record.end()) throw TeachTableError("the record has no column \"" + std::string(column) + "\"");
    if (found->second.is_missing()) return NAN;
    if (const auto value = found->second.number()) return *value;
    throw TeachTableError("column \"" + std::string(column) + "\": " + found->second.describe() + " is not a number");
}

// Returns a reference into the record, valid only as long as the record itself is left unchanged.
const TeachCell& cell_of(const TeachRecord& record, std::string_view column) {
    const auto found = record.find(column);
    if (found == record.end()) throw TeachTableError("the record has no column \"" + std::string(column) + "\"");
    return found->second;
}

std::string text_or_blank(const TeachCell& cell) { return cell.is_missing() ? std::string() : cell.display_text(); }

}  // namespace

tempTeachData::tempTeachData(const std::string& file_name, StampClock clock)
    : ztf(QDir::current().filePath(QString::fromStdString(file_name)).toStdString()),
      clock_(clock ? std::move(clock) : StampClock(system_clock_text)),
      CurPositionList(std::make_shared<const RobotPosition>()) {
    ztf.readDataFrame();
    const TeachTable& table = ztf.get_dfTeachData();
    if (table.row_count() == 0 || table.column_count() == 0) {
        throw KVP_Error("Teaching file format is incorrect.\n  file : " + file_name);
    }
    for (const auto column : required_columns()) {
        if (!table.has_column(column)) {
            throw TeachFileError("teach file " + ztf.input_file() + " lacks the column \"" + std::string(column) +
                                 "\" that every teach record needs");
        }
    }
    TeachTable& data = ztf.get_dfTeachData();
    // The display name is kept in the file only where the file already carries it: a file
    // that comes without it is written back without it, so an unchanged record keeps its bytes.
    if (data.has_column(DSPLBLPositionName)) {
        for (std::size_t row = 0; row < data.row_count(); ++row) {
            data.at(row, DSPLBLPositionName) =
                _fn_PositionName(data.at(row, LBLPositionName), data.at(row, LBLArrayIndex));
        }
    }
    try {
        normalise_columns();
    } catch (const TeachTableError& error) {
        throw TeachFileError("teach file " + ztf.input_file() + ": " + error.what());
    }
    // Each record keeps the stamp of its last change as the file holds it: loading is not a
    // change, and a load-time stamp would erase when each position was taught.
    setCurIndex(0);
}

// Blanks are filled before each conversion, so a missing code becomes 0 and a missing array index
// becomes "not an array". The source index gets no default, since no value could stand in for a
// record's own number.
void tempTeachData::normalise_columns() {
    TeachTable& data = ztf.get_dfTeachData();
    data.fill_missing(LBLArrayIndex, ARYINDX_NotAry);
    data.convert_to_integers(LBLArrayIndex);
    for (const auto column : {LBLDataType, LBLReplace, LBLPosPosture, LBLPosMulti, LBLFrameNo, LBLToolNo, LBLRobotNo,
                              LBLPls1, LBLPls2, LBLPls3, LBLPls4, LBLPls5, LBLPls6, LBLVarInt}) {
        data.fill_missing(column, 0);
        data.convert_to_integers(column);
    }
    data.fill_missing(LBLDescription, "");
    data.convert_to_integers(LBLSourceIndex);
}

// The record is read before curIdx moves, so if reading it throws, the index still points at the
// previous row.
void tempTeachData::setCurIndex(std::size_t index) {
    curTD = ztf.get_dfTeachData().record(index);
    curIdx = index;
}

// These getters call integer() directly, which relies on normalise_columns having converted the
// columns. They read curTD, which replace does not refresh; call setCurIndex again to see replaced
// values.
std::int64_t tempTeachData::getCurTD_SourceIndex() const { return cell_of(curTD, LBLSourceIndex).integer(); }
std::int64_t tempTeachData::getCurTD_ArrayIndex() const { return cell_of(curTD, LBLArrayIndex).integer(); }
std::int64_t tempTeachData::getCurTD_DataType() const { return cell_of(curTD, LBLDataType).integer(); }
std::int64_t tempTeachData::getCurTD_Replace() const { return cell_of(curTD, LBLReplace).integer(); }
std::string tempTeachData::getCurTD_PositionName() const { return text_or_blank(cell_of(curTD, LBLPositionName)); }
std::string tempTeachData::getCurTD_DateTime() const { return text_or_blank(cell_of(curTD, LBLDateTime)); }

// Coordinates follow the order of POSITION_LABELS, the same order replace writes them in. A blank
// coordinate comes back as NaN.
CartesianPose tempTeachData::getCurTD_PositionList() const {
    CartesianPose pose;
    for (std::size_t i = 0; i < 6; ++i) pose.coords[i] = real_of(curTD, POSITION_LABELS[i]);
    pose.posture = cell_of(curTD, LBLPosPosture).integer();
    pose.multi_turn = cell_of(curTD, LBLPosMulti).integer();
    return pose;
}

JointAngles tempTeachData::getCurTD_JointList() const {
    JointAngles joints{};
    for (std::size_t i = 0; i < 6; ++i) joints[i] = real_of(curTD, JOINT_LABELS[i]);
    return joints;
}

// Builds a new constant object and swaps the pointer, so a reader that already loaded the old
// position keeps it complete and unchanged.
void tempTeachData::setCurPositionList(const RobotPosition& position) {
    CurPositionList.store(std::make_shared<const RobotPosition>(position));
}

RobotPosition tempTeachData::getCurPositionList_all() const { return *CurPositionList.load(); }
// The pose is copied out before the temporary pointer is released, so the result does not depend
// on later updates. Separate calls for pose and joints may see different positions; use
// getCurPositionList_all when they must match.
CartesianPose tempTeachData::getCurPositionList() const { return CurPositionList.load()->pose; }
JointAngles tempTeachData::getCurJointList() const { return CurPositionList.load()->joints; }

// Overwrites pose, joints, tool number and time in the row chosen by setCurIndex; the other
// columns are not touched here. The file is written once, after all fields are set.
void tempTeachData::replace(std::int64_t toolNo) {
    // One snapshot: every field written below comes from the same status line.
    const std::shared_ptr<const RobotPosition> position = CurPositionList.load();
    TeachTable& data = ztf.get_dfTeachData();
    for (std::size_t i = 0; i < 6; ++i) data.set(curIdx, POSITION_LABELS[i], position->pose.coords[i]);
    data.set(curIdx, LBLPosPosture, position->pose.posture);
    data.set(curIdx, LBLPosMulti, position->pose.multi_turn);
    for (std::size_t i = 0; i < 6; ++i) data.set(curIdx, JOINT_LABELS[i], position->joints[i]);
    data.set(curIdx, LBLToolNo, toolNo);
    data.set(curIdx, LBLDateTime, clock_());
    ztf.writeDataFrame();
}

const std::vector<std::string_view>& tempTeachData::get_dispLabels() {
    static const std::vector<std::string_view> labels = {LBLSourceIndex, DSPLBLPositionName,
                                                         LBLDescription, LBLDataType,
                                                         LBLDateTime,    LBLPosX,
                                                         LBLPosY,        LBLPosZ,
                                                         LBLPosRz,       LBLPosRy,
                                                         LBLPosRx,       LBLPosPosture,
                                                         LBLPosMulti,    LBLJnt1,
                                                         LBLJnt2,        LBLJnt3,
                                                         LBLJnt4,        LBLJnt5,
                                                         LBLJnt6};
    return labels;
}

const std::vector<bool>& tempTeachData::get_centering() {
    // Built from get_dispLabels, so the flags stay in step when columns are moved or added. With
    // the present order, positions 0, 3, 11 and 12 are true.
    static const std::vector<bool> centering = [] {
        std::vector<bool> flags;
        for (const auto label : get_dispLabels()) {
            flags.push_back(label == LBLSourceIndex || label == LBLDataType || label == LBLPosPosture ||
                            label == LBLPosMulti);
        }
        return flags;
    }();
    return centering;
}

TeachTable tempTeachData::get_dispDataFrame() const {
    const TeachTable& data = get_dataFrame();
    if (data.has_column(DSPLBLPositionName)) return data.select(get_dispLabels());
    TeachTable named = data;
    for (std::size_t row = 0; row < named.row_count(); ++row) named.set(row, DSPLBLPositionName, display_name(row));
    return named.select(get_dispLabels());
}

std::vector<std::vector<TeachCell>> tempTeachData::get_dispDataFrameList() const {
    std::vector<std::vector<TeachCell>> rows(get_dataFrame().row_count());
    visit_dispDataFrame([&](std::size_t row, std::size_t, const TeachCell& cell) { rows[row].push_back(cell); });
    return rows;
}

void tempTeachData::visit_dispDataFrame(
    const std::function<void(std::size_t, std::size_t, const TeachCell&)>& visit) const {
    const TeachTable& data = get_dataFrame();
    const auto& labels = get_dispLabels();
    std::vector<std::size_t> columns;
    columns.reserve(labels.size());
    for (const auto label : labels) {
        const auto index = data.column_index(label);
        if (!index && label != DSPLBLPositionName) {
            throw TeachTableError("the teach data has no column \"" + std::string(label) + "\"");
        }
        columns.push_back(index.value_or(SIZE_MAX));
    }
    for (std::size_t row = 0; row < data.row_count(); ++row) {
        for (std::size_t c = 0; c < columns.size(); ++c) {
            if (columns[c] == SIZE_MAX) {
                visit(row, c, TeachCell(display_name(row)));
            } else {
                visit(row, c, data.cell(row, columns[c]));
            }
        }
    }
}

std::string tempTeachData::display_name(std::size_t row) const {
    const TeachTable& data = get_dataFrame();
    return _fn_PositionName(data.at(row, LBLPositionName), data.at(row, LBLArrayIndex));
}

// Each list has one cell per table row in table order, so entry i belongs to the same record in
// all of them.
std::vector<TeachCell> tempTeachData::get_DataTypeList() const { return get_dataFrame().column(LBLDataType); }
std::vector<TeachCell> tempTeachData::get_ReplaceList() const { return get_dataFrame().column(LBLReplace); }
std::vector<TeachCell> tempTeachData::get_PosXList() const { return get_dataFrame().column(LBLPosX); }
std::vector<TeachCell> tempTeachData::get_PosYList() const { return get_dataFrame().column(LBLPosY); }
std::vector<TeachCell> tempTeachData::get_NameList() const { return get_dataFrame().column(LBLPositionName); }

// Name "P1" with index 3 gives "P1 [3]"; with ARYINDX_NotAry or a blank index it gives just "P1".
std::string tempTeachData::_fn_PositionName(const TeachCell& name, const TeachCell& index) {
    // A record without a name shows none, not the empty cell's "nan".
    const std::string name_text = text_or_blank(name);
    if (index.is_missing()) return name_text;
    const std::optional<std::int64_t> element = whole_number(index);
    if (element == ARYINDX_NotAry) return name_text;
    // An index of 2.7 gives "[2]". The bound keeps the cast in range, and NaN fails the comparison
    // and falls through to the cell's own text.
    if (!element && index.is_real() && std::fabs(*index.number()) < 9.2e18) {
        // A fractional element number still names its whole element, as int() would.
        return name_text + " [" + std::to_string(static_cast<std::int64_t>(std::trunc(*index.number()))) + "]";
    }
    return name_text + " [" + (element ? std::to_string(*element) : index.display_text()) + "]";
}

std::string tempTeachData::_getDataFrameStrings(std::string_view label, const TeachCell& value) {
    TeachCell::TextRoom room;
    return std::string(data_frame_text(label, value, room));
}

std::string_view tempTeachData::data_frame_text(std::string_view label, const TeachCell& value,
                                                TeachCell::TextRoom& room) {
    if (label == LBLArrayIndex) {
        const auto element = whole_number(value);
        if (element == ARYINDX_NotAry) return "";
        // The cell's own text may live in the room: copied out before the room is reused.
        const std::string inside = element ? std::to_string(*element) : std::string(value.display_text(room));
        room.spill.assign("[").append(inside).append("]");
        return room.spill;
    }
    if (label == LBLDataType) {
        const auto code = whole_number(value);
        for (const auto& entry : DATATYPE_TEXTS) {
            if (code == entry.code || (value.is_text() && value.text() == entry.text)) return entry.text;
        }
        return "?";
    }
    if (label == LBLReplace) {
        const auto code = whole_number(value);
        if (code == REPLACE_INI) return "-";
        if (code == REPLACE_FIN) return "Finish";
        return "?";
    }
    if (label == LBLDateTime && value.is_missing()) return "";
    return value.display_text(room);
}

}  // namespace pendant::teach
