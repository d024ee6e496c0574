// Drawing of the 3D view. The grid, the base frame, the points, the path and the labels change
// only with the scene or the camera, so they are drawn once into a layer; a frame of the live
// marker moving at the status rate copies that layer and draws the marker and its trail.
#include "ui/view3d/robot_view.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace pendant::view3d {
namespace {

constexpr QRgb kBackground = 0xfff4f7fb;
constexpr QRgb kGridLine = 0xffd5dde8;
constexpr QRgb kGridAxis = 0xffaab6c8;
constexpr QRgb kLinearLeg = 0xffe07000;
constexpr QRgb kPtpLeg = 0xff008c8c;
constexpr QRgb kChosen = 0xfff5a623;
constexpr QRgb kNextTarget = 0xffe00000;
constexpr QRgb kLabel = 0xff303840;
constexpr QRgb kAxisColour[3] = {0xffd03030, 0xff30a030, 0xff3050d0};
constexpr double kBaseAxisPx = 60;
constexpr double kToolAxisPx = 34;

// Grid spacing in mm: 1, 2 or 5 times a power of ten, at least `min_px` pixels apart on screen.
double grid_spacing(double scale, double min_px) {
    for (double power = 0.1;; power *= 10) {
        for (const double step : {1.0, 2.0, 5.0}) {
            if (step * power * scale >= min_px) return step * power;
        }
        if (power > 1e7) return power;
    }
}

// A marker drawn once and stamped for every point: much cheaper than 10,000 ellipses.
QImage make_sprite(QRgb colour, bool diamond) {
    QImage sprite(11, 11, QImage::Format_ARGB32_Premultiplied);
    sprite.fill(Qt::transparent);
    QPainter p(&sprite);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 255, 255), 1.2));
    p.setBrush(QColor::fromRgb(colour));
    if (diamond) {
        const QPointF corners[4] = {{5.5, 0.5}, {10.5, 5.5}, {5.5, 10.5}, {0.5, 5.5}};
        p.drawPolygon(corners, 4);
    } else {
        p.drawEllipse(QPointF(5.5, 5.5), 4.6, 4.6);
    }
    return sprite;
}

// Keeps labels from covering each other: a coarse grid of cells, each taken by one label.
class LabelSpace {
public:
    LabelSpace(QSize size) : columns_(size.width() / kCellW + 2), rows_(size.height() / kCellH + 2) {
        taken_.assign(static_cast<std::size_t>(columns_ * rows_), false);
    }
    // True (and the cells taken) when `rect` lies on screen and on free cells only.
    bool claim(const QRectF& rect) {
        const int c0 = static_cast<int>(std::floor(rect.left() / kCellW));
        const int c1 = static_cast<int>(std::floor(rect.right() / kCellW));
        const int r0 = static_cast<int>(std::floor(rect.top() / kCellH));
        const int r1 = static_cast<int>(std::floor(rect.bottom() / kCellH));
        if (c0 < 0 || r0 < 0 || c1 >= columns_ || r1 >= rows_) return false;
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c) {
                if (taken_[static_cast<std::size_t>(r * columns_ + c)]) return false;
            }
        }
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c) taken_[static_cast<std::size_t>(r * columns_ + c)] = true;
        }
        return true;
    }

private:
    static constexpr int kCellW = 24;
    static constexpr int kCellH = 16;
    int columns_, rows_;
    std::vector<bool> taken_;
};

void draw_axes(QPainter& painter, const OrbitCamera& camera, const ToolPose& pose, double length_px, bool grey,
               double width) {
    const QPointF origin = camera.project(pose.at);
    for (int k = 0; k < 3; ++k) {
        const QPointF d = camera.project_direction(pose.axes[static_cast<std::size_t>(k)]);
        const double n = std::hypot(d.x(), d.y());
        // An axis pointing at the viewer shows as a dot, which is what it is.
        const QPointF tip = n > 1e-9 ? origin + d * (length_px / camera.scale) : origin;
        painter.setPen(QPen(grey ? QColor::fromRgb(RobotView::kStaleColour) : QColor::fromRgb(kAxisColour[k]), width,
                            Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(origin, tip);
    }
}

}  // namespace

void RobotView::draw_layer() {
    const QSize size = this->size();
    if (layer_.size() != size) layer_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
    layer_.fill(QColor::fromRgb(kBackground));
    QPainter painter(&layer_);
    painter.setRenderHint(QPainter::Antialiasing, false);

    // The grid on the base XY plane, around everything shown and the base itself.
    Bounds bounds;
    bounds.add({0, 0, 0});
    for (const TaughtPoint& point : scene_.points) bounds.add(point.pose.at);
    for (const PathTarget& target : scene_.path) {
        if (target.pose) bounds.add(target.pose->at);
    }
    if (live_) bounds.add(live_->pose.at);
    double spacing = grid_spacing(camera_.scale, 24);
    const auto lines = [&] {
        return std::max((bounds.high().x - bounds.low().x), (bounds.high().y - bounds.low().y)) / spacing;
    };
    while (lines() > 80) spacing *= 2;
    const double x0 = std::floor(bounds.low().x / spacing - 1) * spacing;
    const double x1 = std::ceil(bounds.high().x / spacing + 1) * spacing;
    const double y0 = std::floor(bounds.low().y / spacing - 1) * spacing;
    const double y1 = std::ceil(bounds.high().y / spacing + 1) * spacing;
    for (double x = x0; x <= x1 + spacing / 2; x += spacing) {
        painter.setPen(QPen(QColor::fromRgb(std::abs(x) < spacing / 2 ? kGridAxis : kGridLine), 1));
        painter.drawLine(camera_.project({x, y0, 0}), camera_.project({x, y1, 0}));
    }
    for (double y = y0; y <= y1 + spacing / 2; y += spacing) {
        painter.setPen(QPen(QColor::fromRgb(std::abs(y) < spacing / 2 ? kGridAxis : kGridLine), 1));
        painter.drawLine(camera_.project({x0, y, 0}), camera_.project({x1, y, 0}));
    }

    painter.setRenderHint(QPainter::Antialiasing, true);
    // The base frame.
    draw_axes(painter, camera_, ToolPose{}, kBaseAxisPx, false, 3);
    QFont font = this->font();
    font.setPixelSize(12);
    painter.setFont(font);
    static const char* const kAxisNames[3] = {"X", "Y", "Z"};
    for (int k = 0; k < 3; ++k) {
        const Axes base = ToolPose{}.axes;
        const QPointF tip = camera_.project(base[static_cast<std::size_t>(k)] * ((kBaseAxisPx + 10) / camera_.scale));
        painter.setPen(QColor::fromRgb(kAxisColour[k]));
        painter.drawText(QRectF(tip.x() - 8, tip.y() - 8, 16, 16), Qt::AlignCenter, QLatin1String(kAxisNames[k]));
    }

    // The path, leg by leg in list order; a leg is run with its destination row's motion.
    std::optional<QPointF> previous;
    for (const PathTarget& target : scene_.path) {
        if (!target.pose) {
            previous.reset();  // the path is broken where a row cannot be placed
            continue;
        }
        const QPointF here = camera_.project(target.pose->at);
        if (previous) {
            painter.setPen(target.linear ? QPen(QColor::fromRgb(kLinearLeg), 2.5)
                                         : QPen(QColor::fromRgb(kPtpLeg), 2.5, Qt::DashLine));
            painter.drawLine(*previous, here);
        }
        previous = here;
    }

    const Projector project = camera_.projector();
    // The taught points.
    static const QImage position_sprite = make_sprite(kPositionColour, false);
    static const QImage joint_sprite = make_sprite(kJointColour, true);
    const QPointF half(5.5, 5.5);
    for (const TaughtPoint& point : scene_.points) {
        const QPointF at = project(point.pose.at);
        if (at.x() < -10 || at.y() < -10 || at.x() > size.width() + 10 || at.y() > size.height() + 10) continue;
        painter.drawImage(at - half, point.joint ? joint_sprite : position_sprite);
    }

    // The path's targets, numbered in list order.
    font.setPixelSize(11);
    font.setBold(true);
    painter.setFont(font);
    for (const PathTarget& target : scene_.path) {
        if (!target.pose) continue;
        const QPointF at = camera_.project(target.pose->at);
        const bool next = next_target_ == target.row;
        painter.setPen(
            QPen(QColor::fromRgb(next ? kNextTarget : (target.linear ? kLinearLeg : kPtpLeg)), next ? 3 : 2));
        painter.setBrush(Qt::NoBrush);
        const double r = next ? 9 : 6;
        painter.drawRect(QRectF(at.x() - r, at.y() - r, 2 * r, 2 * r));
        painter.drawText(QRectF(at.x() - 20, at.y() - r - 15, 40, 14), Qt::AlignCenter,
                         QString::number(target.row + 1));
    }

    // The chosen record's ring, then the labels: the chosen one first, the rest where they fit.
    const TaughtPoint* chosen = nullptr;
    for (const TaughtPoint& point : scene_.points) {
        if (chosen_ && point.record == *chosen_) {
            chosen = &point;
            break;
        }
    }
    if (chosen != nullptr) {
        painter.setPen(QPen(QColor::fromRgb(kChosen), 3));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(camera_.project(chosen->pose.at), 10, 10);
    }
    font.setPixelSize(12);
    font.setBold(false);
    painter.setFont(font);
    LabelSpace space(size);
    int labels = 0;
    const auto label = [&](const TaughtPoint& point, bool bold) {
        const QPointF at = project(point.pose.at);
        // Room for the text at about 7 px a character: measuring ten thousand texts would cost
        // more than drawing the points.
        const QRectF rect(at.x() + 8, at.y() - 16, 7.0 * static_cast<double>(point.label.size()) + 6, 16);
        if (!space.claim(rect) && !bold) return;
        QFont f = font;
        f.setBold(bold);
        painter.setFont(f);
        painter.setPen(QColor::fromRgb(kLabel));
        painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, point.label);
        ++labels;
    };
    if (chosen != nullptr) label(*chosen, true);
    for (const TaughtPoint& point : scene_.points) {
        if (labels >= kMaxLabels) break;
        if (&point != chosen) label(point, false);
    }

    // The legend and the grid's spacing.
    font.setPixelSize(12);
    painter.setFont(font);
    painter.setPen(QColor::fromRgb(kLabel));
    const QString spacing_text =
        spacing >= 1 ? QStringLiteral("grid %1 mm").arg(spacing) : QStringLiteral("grid %1 mm").arg(spacing, 0, 'g', 2);
    painter.drawText(QPointF(8, 18), spacing_text);
    painter.drawImage(QPointF(8, 26), position_sprite);
    painter.drawText(QPointF(24, 36), QStringLiteral("Position"));
    painter.drawImage(QPointF(90, 26), joint_sprite);
    painter.drawText(QPointF(106, 36), QStringLiteral("Joint"));
    painter.setPen(QPen(QColor::fromRgb(kLinearLeg), 2.5));
    painter.drawLine(QPointF(8, 50), QPointF(30, 50));
    painter.setPen(QColor::fromRgb(kLabel));
    painter.drawText(QPointF(36, 54), QStringLiteral("Linear"));
    painter.setPen(QPen(QColor::fromRgb(kPtpLeg), 2.5, Qt::DashLine));
    painter.drawLine(QPointF(90, 50), QPointF(112, 50));
    painter.setPen(QColor::fromRgb(kLabel));
    painter.drawText(QPointF(118, 54), QStringLiteral("PTP"));
    layer_valid_ = true;
}

void RobotView::draw_live(QPainter& painter, std::chrono::steady_clock::time_point now) {
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The trail: older segments paler, gone after kTrailLength.
    const double span = std::chrono::duration<double>(kTrailLength).count();
    const QColor colour = QColor::fromRgb(live_ && live_->stale ? kStaleColour : kLiveColour);
    for (std::size_t i = 1; i < trail_.size(); ++i) {
        const double age = std::chrono::duration<double>(now - trail_[i].when).count();
        QColor c = colour;
        c.setAlphaF(std::clamp(1.0 - age / span, 0.0, 1.0) * 0.9);
        painter.setPen(QPen(c, 2.5, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(camera_.project(trail_[i - 1].at), camera_.project(trail_[i].at));
    }
    if (!live_) return;
    const QPointF at = camera_.project(live_->pose.at);
    draw_axes(painter, camera_, live_->pose, kToolAxisPx, live_->stale, 3);
    painter.setPen(QPen(QColor(255, 255, 255), 2));
    painter.setBrush(colour);
    painter.drawEllipse(at, 7, 7);
    if (live_->stale) {
        QFont font = this->font();
        font.setPixelSize(13);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(colour);
        painter.drawText(QPointF(at.x() + 12, at.y() + 20), QStringLiteral("NO DATA"));
    }
}

void RobotView::draw_frame(QPainter& painter) {
    if (!layer_valid_ || layer_.size() != size()) draw_layer();
    painter.drawImage(QPointF(0, 0), layer_);
    draw_live(painter, std::chrono::steady_clock::now());
}

}  // namespace pendant::view3d
