// JointConverter: places joint records and joint rows of the 3D view with the controller's own
// joint-to-Cartesian conversion (`j2r`), asked on the controller service's command lane, a few
// sets per request so jogging never waits long behind it. Answers, refusals included, are kept
// until the teach file changes.
// Thread rules: GUI thread only; the conversions run on the service's command worker.
#pragma once

#include "ui/view3d/view_scene.h"

#include <QObject>

#include <cstdint>
#include <deque>
#include <functional>
#include <set>
#include <vector>

namespace pendant {
class ControllerLink;
}

namespace pendant::view3d {

class JointConverter : public QObject {
    Q_OBJECT

public:
    // Sets converted per request to the controller service.
    static constexpr std::size_t kBatch = 16;

    JointConverter(ControllerLink& link, QObject* parent = nullptr);
    ~JointConverter() override;

    // Asks for every set not known and not yet asked for.
    void request(const std::vector<JointSet>& sets);
    // The teach file changed: answers and pending requests are dropped.
    void clear();
    [[nodiscard]] const JointPoses& poses() const { return poses_; }
    [[nodiscard]] bool busy() const { return in_flight_ || !queue_.empty(); }

    // Runs (GUI thread) after each answered batch.
    std::function<void()> answered;

private:
    void send_next();

    ControllerLink& link_;
    JointPoses poses_;
    std::deque<JointSet> queue_;
    std::set<JointSet> asked_;
    bool in_flight_ = false;
    std::uint64_t generation_ = 0;  // a batch of an earlier file is dropped when it returns
};

}  // namespace pendant::view3d
