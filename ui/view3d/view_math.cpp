/*
 * Turns orientation angles into axis vectors, grows bounding boxes and maps base-frame millimetres
 * to screen pixels. Each projection rebuilds the camera's axes from yaw and pitch, so changes to
 * those angles take effect at once; a Projector keeps the values it was made with. Fitting reads
 * the viewport, which must therefore hold the current size beforehand.
 */
#include "ui/view3d/view_math.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pendant::view3d {
namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

}  // namespace

double length(Vec3 v) { return std::sqrt(dot(v, v)); }

// With rz = 90 and the others 0, the tool's X axis becomes (0, 1, 0) and its Y axis (-1, 0, 0).
Axes axes_from_rz_ry_rx(double rz_deg, double ry_deg, double rx_deg) {
    const double cz = std::cos(rz_deg * kDegree), sz = std::sin(rz_deg * kDegree);
    const double cy = std::cos(ry_deg * kDegree), sy = std::sin(ry_deg * kDegree);
    const double cx = std::cos(rx_deg * kDegree), sx = std::sin(rx_deg * kDegree);
    // Columns of Rz * Ry * Rx.
    return {Vec3{cz * cy, sz * cy, -sy}, Vec3{cz * sy * sx - sz * cx, sz * sy * sx + cz * cx, cy * sx},
            Vec3{cz * sy * cx + sz * sx, sz * sy * cx - cz * sx, cy * cx}};
}

void Bounds::add(Vec3 p) {
    if (!low_) {
        low_ = p;
        high_ = p;
        return;
    }
    low_ = Vec3{std::min(low_->x, p.x), std::min(low_->y, p.y), std::min(low_->z, p.z)};
    high_ = Vec3{std::max(high_->x, p.x), std::max(high_->y, p.y), std::max(high_->z, p.z)};
}

OrbitCamera::Basis OrbitCamera::basis() const {
    const double yaw = yaw_deg * kDegree, pitch = pitch_deg * kDegree;
    // The viewer sits along `toward_viewer`, above the XY plane by the pitch angle.
    const Vec3 toward{std::cos(pitch) * std::cos(yaw), std::cos(pitch) * std::sin(yaw), std::sin(pitch)};
    // Built from yaw alone, so it stays level and of unit length even when the view is nearly
    // straight down.
    const Vec3 right{-std::sin(yaw), std::cos(yaw), 0.0};
    // up = toward x right: the base Z axis leans towards the top of the screen.
    const Vec3 up{toward.y * right.z - toward.z * right.y, toward.z * right.x - toward.x * right.z,
                  toward.x * right.y - toward.y * right.x};
    return {right, up, toward};
}

QPointF OrbitCamera::project(Vec3 p) const {
    const QPointF d = project_direction(p - centre);
    return {viewport.width() / 2.0 + d.x(), viewport.height() / 2.0 + d.y()};
}

QPointF OrbitCamera::project_direction(Vec3 d) const {
    const Basis b = basis();
    // Screen y grows downwards, hence the minus.
    return {dot(d, b.right) * scale, -dot(d, b.up) * scale};
}

Projector OrbitCamera::projector() const {
    const Basis b = basis();
    return {b.right, b.up, centre, scale, QPointF(viewport.width() / 2.0, viewport.height() / 2.0)};
}

double OrbitCamera::depth(Vec3 p) const { return dot(p - centre, basis().toward_viewer); }

void OrbitCamera::orbit(double dx_px, double dy_px) {
    // The remainder keeps yaw within -180 to 180: from -60, a 400 px drag gives -220, stored as
    // 140.
    yaw_deg = std::remainder(yaw_deg - dx_px * 0.4, 360.0);
    pitch_deg = std::clamp(pitch_deg + dy_px * 0.4, kMinPitch, kMaxPitch);
}

void OrbitCamera::zoom(double factor) {
    // Written as a negation so that NaN is refused too.
    if (!(factor > 0) || !std::isfinite(factor)) return;
    scale = std::clamp(scale * factor, kMinScale, kMaxScale);
}

void OrbitCamera::fit(const Bounds& bounds) {
    if (bounds.empty()) return;
    centre = bounds.centre();
    // A lone point, or points on one spot, still get a sensible 200 mm around them.
    const double radius = std::max(bounds.radius(), 100.0);
    // Leaves 56 px on each side: a 640 x 480 viewport has 368 px of room, so radius 100 gives 1.84
    // px per mm. The floor of 1 keeps the scale positive in tiny viewports.
    const double room = std::max(1, std::min(viewport.width(), viewport.height()) - 2 * 56);
    scale = std::clamp(room / (2.0 * radius), kMinScale, kMaxScale);
}

}  // namespace pendant::view3d
