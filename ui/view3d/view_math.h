// Geometry of the 3D view: points and orientations in the robot's base frame (mm, degrees) and
// the orbit camera that maps them to the screen. Orthographic, so a millimetre is the same
// number of pixels everywhere on screen and a tap finds a point where it is drawn.
// Pure values; any thread.
#pragma once

#include <QPointF>
#include <QSize>

#include <array>
#include <optional>

namespace pendant::view3d {

struct Vec3 {
    double x = 0, y = 0, z = 0;
    bool operator==(const Vec3&) const = default;
};

[[nodiscard]] inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
[[nodiscard]] inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
[[nodiscard]] inline Vec3 operator*(Vec3 a, double k) { return {a.x * k, a.y * k, a.z * k}; }
[[nodiscard]] double length(Vec3 v);

// The columns of a rotation matrix: where the tool's own X, Y and Z axes point.
using Axes = std::array<Vec3, 3>;

// The controller's orientation angles, R = Rz(rz) * Ry(ry) * Rx(rx), angles in degrees.
[[nodiscard]] Axes axes_from_rz_ry_rx(double rz_deg, double ry_deg, double rx_deg);

// The smallest box holding a set of points; empty until the first point.
class Bounds {
public:
    void add(Vec3 p);
    [[nodiscard]] bool empty() const { return !low_.has_value(); }
    [[nodiscard]] Vec3 low() const { return low_.value_or(Vec3{}); }
    [[nodiscard]] Vec3 high() const { return high_.value_or(Vec3{}); }
    [[nodiscard]] Vec3 centre() const { return (low() + high()) * 0.5; }
    // Half the box's diagonal (the radius of the sphere around it).
    [[nodiscard]] double radius() const { return length(high() - low()) * 0.5; }

private:
    std::optional<Vec3> low_, high_;
};

// A camera's mapping frozen for one frame: the same projection without working out the
// camera's axes again for each of ten thousand points.
class Projector {
public:
    Projector(Vec3 right, Vec3 up, Vec3 centre, double scale, QPointF middle)
        : right_(right * scale), up_(up * -scale), centre_(centre), middle_(middle) {}
    [[nodiscard]] QPointF operator()(Vec3 p) const {
        const Vec3 d = p - centre_;
        return {middle_.x() + d.x * right_.x + d.y * right_.y + d.z * right_.z,
                middle_.y() + d.x * up_.x + d.y * up_.y + d.z * up_.z};
    }

private:
    Vec3 right_, up_, centre_;
    QPointF middle_;
};

// Orbits a centre: yaw turns about the base Z axis, pitch tilts towards looking straight down
// (90) or level (0). Scale is pixels per millimetre.
class OrbitCamera {
public:
    static constexpr double kMinScale = 0.005;  // 200 mm per pixel: a whole cell fits
    static constexpr double kMaxScale = 50.0;   // 1/50 mm per pixel
    static constexpr double kMinPitch = -89.0;
    static constexpr double kMaxPitch = 89.9;

    double yaw_deg = -60.0;
    double pitch_deg = 30.0;
    double scale = 0.3;
    Vec3 centre{};
    QSize viewport{640, 480};

    // Where `p` lands on screen (pixels, y down) and how far it lies towards the viewer.
    [[nodiscard]] QPointF project(Vec3 p) const;
    [[nodiscard]] double depth(Vec3 p) const;
    // The screen direction of a world direction, for arrows and frames (pixels per mm).
    [[nodiscard]] QPointF project_direction(Vec3 d) const;
    // The projection of the camera as it stands now.
    [[nodiscard]] Projector projector() const;

    // A finger moved by (dx, dy) pixels: 0.4 degrees per pixel, pitch kept short of the poles.
    void orbit(double dx_px, double dy_px);
    // Zooms by `factor` (above 1: closer), kept within the scale limits.
    void zoom(double factor);
    // Centres `bounds` and scales it to fill the viewport, with a margin for labels and buttons.
    void fit(const Bounds& bounds);

private:
    struct Basis {
        Vec3 right, up, toward_viewer;
    };
    [[nodiscard]] Basis basis() const;
};

}  // namespace pendant::view3d
