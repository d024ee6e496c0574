// RobotView: the 3D view widget. Shows the base frame with a millimetre grid, the taught
// records as labelled points, the target list as a path (Linear legs solid, PTP legs dashed,
// the next target ringed), the live tool position with its orientation and a trail that fades
// over 30 s, greyed while the controller's status is not live. One finger orbits, two fingers
// (or the + and - buttons, or the wheel) zoom, Fit frames everything; a tap on a point tells
// which record it is. What cannot be placed is listed under the view.
// Thread rules: GUI thread only.
#pragma once

#include "ui/view3d/view_math.h"
#include "ui/view3d/view_scene.h"

#include <QElapsedTimer>
#include <QImage>
#include <QWidget>

#include <chrono>
#include <deque>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;

namespace pendant::view3d {

// The live tool position as the view knows it.
struct LiveSample {
    ToolPose pose;
    bool stale = false;  // the status is not live ("NO DATA"): the marker stays, greyed
    bool operator==(const LiveSample&) const = default;
};

class RobotView : public QWidget {
    Q_OBJECT

public:
    static constexpr int kButtonSize = 48;
    static constexpr int kTapSlopPx = 12;   // a touch that moves less is a tap
    static constexpr int kTapReachPx = 28;  // a tap chooses the nearest point this close
    static constexpr std::chrono::seconds kTrailLength{30};
    static constexpr int kMaxLabels = 150;
    // Colours the tests look for on screen.
    static constexpr QRgb kPositionColour = 0xff203864;
    static constexpr QRgb kJointColour = 0xff7030a0;
    static constexpr QRgb kLiveColour = 0xff00a850;
    static constexpr QRgb kStaleColour = 0xff9a9a9a;

    explicit RobotView(QWidget* parent = nullptr);

    // The scene: replaces the points and the path; the camera is fitted the first time points
    // arrive (and on Fit), not on every change, so the operator's view stays put.
    void set_scene(SceneContent scene);
    // The live tool position (empty: none known yet).
    void set_live(std::optional<LiveSample> live);
    // The record to ring (the position table's current record), or none.
    void set_chosen_record(std::optional<std::size_t> record);
    // The target list row to ring as the next target, or none.
    void set_next_target(std::optional<int> row);
    // The reached-versus-taught line shown after an arrival of the path check ("" hides it).
    void set_arrival(const QString& text);
    [[nodiscard]] QString arrival_text() const;
    // Frames every point, the path and the live marker.
    void fit();

    [[nodiscard]] OrbitCamera& camera() { return camera_; }
    [[nodiscard]] const SceneContent& scene() const { return scene_; }
    [[nodiscard]] const std::optional<LiveSample>& live() const { return live_; }
    [[nodiscard]] std::optional<std::size_t> chosen_record() const { return chosen_; }
    [[nodiscard]] std::optional<int> next_target() const { return next_target_; }
    [[nodiscard]] std::size_t trail_size() const { return trail_.size(); }
    // The text of the not-drawable list ("" when every record could be placed).
    [[nodiscard]] QString not_drawable_text() const;
    // The record of the point nearest to `at` within the tap reach.
    [[nodiscard]] std::optional<std::size_t> record_at(QPointF at) const;
    // Renders the view (what paintEvent shows) into an image of the widget's size.
    [[nodiscard]] QImage render_frame();
    // Drops the cached layer of grid, points and path, so the next frame draws them again.
    void invalidate_layer() { layer_valid_ = false; }

signals:
    // The operator tapped the point of `record`.
    void record_tapped(std::size_t record);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct TrailPoint {
        Vec3 at;
        std::chrono::steady_clock::time_point when;
    };
    void camera_changed();
    void place_buttons();
    void show_not_drawable();
    void draw_frame(QPainter& painter);
    void draw_layer();
    void draw_live(QPainter& painter, std::chrono::steady_clock::time_point now);
    void drop_old_trail(std::chrono::steady_clock::time_point now);
    void press_at(QPointF at);
    void move_to(QPointF at);
    void release_at(QPointF at);

    OrbitCamera camera_;
    SceneContent scene_;
    std::optional<LiveSample> live_;
    std::deque<TrailPoint> trail_;
    std::optional<std::size_t> chosen_;
    std::optional<int> next_target_;
    bool fitted_ = false;

    QImage layer_;  // grid, frame, points, path and labels for the current camera
    bool layer_valid_ = false;
    QElapsedTimer last_fade_;  // the trail fades: repaint now and then while it lasts

    // A drag in progress: where it started and where it is now; two fingers: their distance.
    std::optional<QPointF> press_, last_;
    bool dragged_ = false;
    std::optional<double> pinch_distance_;

    QPushButton* zoom_in_ = nullptr;
    QPushButton* zoom_out_ = nullptr;
    QPushButton* fit_ = nullptr;
    QLabel* not_drawable_ = nullptr;
    QLabel* arrival_ = nullptr;
};

}  // namespace pendant::view3d
