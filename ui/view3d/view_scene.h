// What the 3D view shows of the open teach file and the target list: each taught record as a
// labelled point, the target list as a path in its order with Linear and PTP legs told apart,
// and every record or row that cannot be placed, with the reason. Joint records and joint rows
// are placed only where the controller's own joint-to-Cartesian conversion is known; the view
// never works out a robot pose of its own.
// Pure values and functions; GUI thread (they read the teach data).
#pragma once

#include "ui/view3d/view_math.h"

#include <QString>

#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pendant::teach {
class tempTeachData;
}

namespace pendant::view3d {

// J1 to J6 in degrees, exactly as the record or the row holds them.
using JointSet = std::array<double, 6>;

// A Cartesian pose: where the tool point is and where its axes point.
struct ToolPose {
    Vec3 at;
    Axes axes{Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, 0, 1}};
    bool operator==(const ToolPose&) const = default;
};

// The controller's answers to joint-to-Cartesian conversions, kept until the file changes.
class JointPoses {
public:
    struct Answer {
        std::optional<ToolPose> pose;  // empty: the controller refused, `refusal` says why
        std::string refusal;
    };
    [[nodiscard]] const Answer* find(const JointSet& joints) const;
    void put(const JointSet& joints, Answer answer) { answers_[joints] = std::move(answer); }
    void clear() { answers_.clear(); }
    [[nodiscard]] std::size_t size() const { return answers_.size(); }

private:
    std::map<JointSet, Answer> answers_;
};

struct TaughtPoint {
    std::size_t record = 0;  // place in the teach data table
    QString label;           // display name, "grid [2]"
    ToolPose pose;
    bool joint = false;  // a Joint record, placed by the controller's conversion
};

// One row of the target list, in list order.
struct PathTarget {
    int row = 0;
    QString label;
    bool linear = false;           // "Linear"; otherwise PTP (or no path chosen)
    std::optional<ToolPose> pose;  // empty: not drawable (listed with the reason)
};

struct NotDrawable {
    QString label;  // "pick [3]", or "target 4 (Target4)" for a row of the target list
    QString why;
};

struct SceneContent {
    std::vector<TaughtPoint> points;
    std::vector<PathTarget> path;
    std::vector<NotDrawable> not_drawable;
    // Joint sets met that the controller has not converted yet, each once.
    std::vector<JointSet> to_convert;
};

// The eleven text cells of a target list row (name, type, path, six coordinates, posture,
// multi-turn), as the table holds them.
using TargetRow = std::array<QString, 11>;

// The taught records of `td` and the target list `rows`, placed with `joints`.
[[nodiscard]] SceneContent build_scene(const teach::tempTeachData* td, const std::vector<TargetRow>& rows,
                                       const JointPoses& joints);

// The tool pose of a Cartesian position: X, Y, Z in mm, Rz, Ry, Rx in degrees.
[[nodiscard]] ToolPose pose_of(const std::array<double, 6>& xyz_rz_ry_rx);

}  // namespace pendant::view3d
