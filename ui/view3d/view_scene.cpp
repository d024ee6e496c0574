/*
 * Turns the teach table and the target list into plain drawing data. build_scene runs add_records
 * and then add_path over one shared ConversionList, and both send joint sets through place_joints,
 * which only looks answers up and never asks for a conversion itself. A set without an answer is
 * listed as not drawable and also returned in to_convert, so the caller can put the answer into
 * JointPoses and build again. Nothing is kept here between builds.
 */
#include "ui/view3d/view_scene.h"

#include "teach/teach_labels.h"
#include "teach/temp_teach_data.h"

#include <cmath>
#include <set>

namespace pendant::view3d {
namespace {

// The LBLDataType values that add_records handles; a row with another value is passed over without
// an entry.
constexpr std::int64_t kPositionType = 1;
constexpr std::int64_t kJointType = 2;
constexpr std::int64_t kPulseType = 3;

// The six cells of `columns` as numbers, or the first one that is not a finite number.
struct SixNumbers {
    std::array<double, 6> values{};
    QString bad;  // "PosX holds text "x""
};

QString describe_cell(const teach::TeachCell& cell) { return QString::fromStdString(cell.describe()); }

// Stops at the first bad cell, so one message is reported per row. The values are complete only
// while `bad` is empty, which callers must test first.
SixNumbers read_six(const teach::TeachTable& table, std::size_t row, const std::string_view (&columns)[6]) {
    SixNumbers out;
    for (std::size_t k = 0; k < 6; ++k) {
        const teach::TeachCell& cell = table.at(row, columns[k]);
        const std::optional<double> value = cell.number();
        // A parsed value can still be infinite or NaN. NaN would also break the ordering of
        // JointSet as a key in the map and the set.
        if (!value || !std::isfinite(*value)) {
            out.bad = QStringLiteral("%1 holds %2, not a number")
                          .arg(QString::fromLatin1(columns[k].data(), static_cast<int>(columns[k].size())),
                               describe_cell(cell));
            return out;
        }
        out.values[k] = *value;
    }
    return out;
}

// A text cell of the target list read as a finite number.
std::optional<double> number_of(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Gathers joint sets without repeats: the set tests membership, the vector keeps the order of
// first meeting. Sets A, B, A give A, B.
class ConversionList {
public:
    void need(const JointSet& joints) {
        if (seen_.insert(joints).second) list_.push_back(joints);
    }
    // Call it once, after the last need(): seen_ stays filled, so a set met again later would not
    // be listed again.
    std::vector<JointSet> take() { return std::move(list_); }

private:
    std::set<JointSet> seen_;
    std::vector<JointSet> list_;
};

const QString kWaiting = QStringLiteral("waiting for the controller to convert its joints");

// Places a joint set through the controller's answers; the reason when it cannot be placed.
std::optional<ToolPose> place_joints(const JointSet& joints, const JointPoses& answers, ConversionList& missing,
                                     QString& why) {
    // The lookup compares the doubles exactly, so 90 and 90.0001 degrees are two separate
    // conversions.
    const JointPoses::Answer* answer = answers.find(joints);
    if (answer == nullptr) {
        missing.need(joints);
        why = kWaiting;
        return std::nullopt;
    }
    // A refusal is an answer too: the set is not added to `missing`, so it is not requested again
    // on each build.
    if (!answer->pose) {
        why =
            QStringLiteral("the controller cannot convert its joints: %1").arg(QString::fromStdString(answer->refusal));
    }
    return answer->pose;
}

void add_records(const teach::tempTeachData& td, const JointPoses& joints, ConversionList& missing,
                 SceneContent& scene) {
    const teach::TeachTable& table = td.get_dataFrame();
    for (std::size_t row = 0; row < table.row_count(); ++row) {
        const teach::TeachCell& type_cell = table.at(row, teach::LBLDataType);
        // A cell that is not an integer counts as 0, which matches none of the three types.
        const std::int64_t type = type_cell.is_integer() ? type_cell.integer() : 0;
        if (type != kPositionType && type != kJointType && type != kPulseType) continue;  // not a position
        const QString label = QString::fromStdString(td.display_name(row));
        if (type == kPulseType) {
            scene.not_drawable.push_back({label, QStringLiteral("a pulse record has no Cartesian place")});
            continue;
        }
        const bool joint = type == kJointType;
        const SixNumbers read = read_six(table, row, joint ? teach::JOINT_LABELS : teach::POSITION_LABELS);
        if (!read.bad.isEmpty()) {
            scene.not_drawable.push_back({label, read.bad});
            continue;
        }
        if (!joint) {
            scene.points.push_back({row, label, pose_of(read.values), false});
            continue;
        }
        QString why;
        if (const auto pose = place_joints(read.values, joints, missing, why)) {
            scene.points.push_back({row, label, *pose, true});
        } else {
            scene.not_drawable.push_back({label, why});
        }
    }
}

void add_path(const std::vector<TargetRow>& rows, const JointPoses& joints, ConversionList& missing,
              SceneContent& scene) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const TargetRow& cells = rows[i];
        PathTarget target;
        target.row = static_cast<int>(i);
        target.label = cells[0];
        target.linear = cells[2] == QLatin1String("Linear");
        std::array<double, 6> values{};
        QString why;
        // Cells 3 to 8 hold the coordinates and the loop ends at the first bad one. The message
        // counts columns from 1, so k = 0 reads cell 3 and reports column 4.
        for (std::size_t k = 0; k < 6 && why.isEmpty(); ++k) {
            const auto value = number_of(cells[3 + k]);
            if (value) {
                values[k] = *value;
            } else {
                why = QStringLiteral("column %1 reads \"%2\", not a number").arg(k + 4).arg(cells[3 + k]);
            }
        }
        if (why.isEmpty()) {
            if (cells[1] == QLatin1String("Position")) {
                target.pose = pose_of(values);
            } else if (cells[1] == QLatin1String("Joint")) {
                target.pose = place_joints(values, joints, missing, why);
            } else {
                why = QStringLiteral("its type \"%1\" is neither Position nor Joint").arg(cells[1]);
            }
        }
        if (!target.pose) {
            scene.not_drawable.push_back({QStringLiteral("target %1 (%2)").arg(i + 1).arg(cells[0]), why});
        }
        // Unplaced rows are pushed as well, with an empty pose, so path[i] stays the entry for
        // rows[i].
        scene.path.push_back(std::move(target));
    }
}

}  // namespace

const JointPoses::Answer* JointPoses::find(const JointSet& joints) const {
    // The pointer refers into the map: adding other sets leaves it valid, clear() does not.
    const auto found = answers_.find(joints);
    return found != answers_.end() ? &found->second : nullptr;
}

ToolPose pose_of(const std::array<double, 6>& v) {
    return {Vec3{v[0], v[1], v[2]}, axes_from_rz_ry_rx(v[3], v[4], v[5])};
}

SceneContent build_scene(const teach::tempTeachData* td, const std::vector<TargetRow>& rows, const JointPoses& joints) {
    SceneContent scene;
    ConversionList missing;
    // Without teach data the target list is still built.
    if (td != nullptr) add_records(*td, joints, missing, scene);
    add_path(rows, joints, missing, scene);
    scene.to_convert = missing.take();
    return scene;
}

}  // namespace pendant::view3d
