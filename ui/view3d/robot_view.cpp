/*
 * Holds what the 3D view shows and turns mouse, wheel, touch and button input into camera moves or
 * a tap on a record. Setters store new content and ask for a repaint. Changes to the camera, scene
 * or selection also invalidate the drawn layer, whereas a mere move of the live pose does not.
 * Mouse and single-finger touch share one press, move and release path, which tells a tap from a
 * drag.
 */
#include "ui/view3d/robot_view.h"

#include "common/guarded.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTouchEvent>
#include <QWheelEvent>

#include <cmath>
#include <limits>

namespace pendant::view3d {
namespace {

// Zooming out divides by the same factor, so one press of each button returns to the earlier
// scale.
constexpr double kZoomStep = 1.25;
// How often a fading trail is drawn again while nothing else changes.
constexpr qint64 kFadeRepaintMs = 500;
constexpr double kTrailStepMm = 0.5;  // a sample this close to the last one adds no trail point

const char* const kButtonStyle =
    "QPushButton { background: #203864; color: #FFFFFF; font: bold 20px; border-radius: 6px; }"
    "QPushButton:pressed { background: #4472C4; }";

QPushButton* make_button(QWidget* parent, const char* name, const QString& text) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(RobotView::kButtonSize, RobotView::kButtonSize);
    button->setStyleSheet(QLatin1String(kButtonStyle));
    // Without focus, a press on a view button leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

}  // namespace

RobotView::RobotView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("robotView3d"));
    // Qt delivers touch events to a widget only with this attribute; without it the touch branch
    // of event() would not be reached.
    setAttribute(Qt::WA_AcceptTouchEvents);
    // Tells Qt not to clear the background first, so each paint has to cover the whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(240, 200);
    zoom_in_ = make_button(this, "view3dZoomIn", QStringLiteral("+"));
    zoom_out_ = make_button(this, "view3dZoomOut", QStringLiteral("-"));
    fit_ = make_button(this, "view3dFit", QStringLiteral("Fit"));
    fit_->setStyleSheet(QLatin1String(kButtonStyle) + QStringLiteral("QPushButton { font: bold 16px; }"));
    connect(zoom_in_, &QPushButton::clicked, this, guarded("view3d zoom in", [this] {
                camera_.zoom(kZoomStep);
                camera_changed();
            }));
    connect(zoom_out_, &QPushButton::clicked, this, guarded("view3d zoom out", [this] {
                camera_.zoom(1 / kZoomStep);
                camera_changed();
            }));
    connect(fit_, &QPushButton::clicked, this, guarded("view3d fit", [this] { fit(); }));
    not_drawable_ = new QLabel(this);
    not_drawable_->setObjectName(QStringLiteral("view3dNotDrawable"));
    not_drawable_->setWordWrap(true);
    not_drawable_->setStyleSheet(
        QStringLiteral("QLabel { background: rgba(255,255,255,210); color: #A00000; font: 12px; padding: 2px; }"));
    not_drawable_->hide();
    arrival_ = new QLabel(this);
    arrival_->setObjectName(QStringLiteral("view3dArrival"));
    arrival_->setStyleSheet(
        QStringLiteral("QLabel { background: rgba(255,255,255,220); color: #203864; font: bold 13px; padding: 2px; }"));
    arrival_->hide();
    camera_.viewport = size();
    // The timer must be running before set_live asks for its elapsed time.
    last_fade_.start();
}

// Fits the camera only for the first scene that has points. Later scenes keep the view the user
// has set up, and just redraw.
void RobotView::set_scene(SceneContent scene) {
    scene_ = std::move(scene);
    show_not_drawable();
    if (!fitted_ && !scene_.points.empty()) {
        fit();
    } else {
        invalidate_layer();
        update();
    }
}

// Takes the newest pose, extends the trail and repaints only if something visible changed. The
// comparisons with live_ and the trail update come first, because the sample is moved into live_
// afterwards.
void RobotView::set_live(std::optional<LiveSample> live) {
    const auto now = std::chrono::steady_clock::now();
    const bool changed = live != live_;
    const bool grid_grows = live.has_value() != live_.has_value();
    // Stale samples never join the trail, and a resting robot adds no points, since a new one must
    // lie at least kTrailStepMm from the last.
    if (live && !live->stale && (trail_.empty() || length(trail_.back().at - live->pose.at) >= kTrailStepMm)) {
        trail_.push_back({live->pose.at, now});
    }
    // Counted after the new point is added, so a difference below means that old points were
    // dropped.
    const std::size_t before = trail_.size();
    drop_old_trail(now);
    live_ = std::move(live);
    if (grid_grows) invalidate_layer();
    // A fading trail needs repaints even when the pose stands still, but at most one per
    // kFadeRepaintMs. Every repaint asked for here restarts the timer.
    const bool fading = !trail_.empty() && last_fade_.elapsed() >= kFadeRepaintMs;
    if (changed || fading || before != trail_.size()) {
        last_fade_.restart();
        update();
    }
}

void RobotView::drop_old_trail(std::chrono::steady_clock::time_point now) {
    while (!trail_.empty() && now - trail_.front().when > kTrailLength) trail_.pop_front();
}

void RobotView::set_chosen_record(std::optional<std::size_t> record) {
    if (record == chosen_) return;
    chosen_ = record;
    invalidate_layer();
    update();
}

void RobotView::set_next_target(std::optional<int> row) {
    if (row == next_target_) return;
    next_target_ = row;
    invalidate_layer();
    update();
}

// Frames the taught points, the path targets that have a pose and the live pose. With none of them
// the origin is used, so the camera never gets empty bounds.
void RobotView::fit() {
    Bounds bounds;
    for (const TaughtPoint& point : scene_.points) bounds.add(point.pose.at);
    for (const PathTarget& target : scene_.path) {
        if (target.pose) bounds.add(target.pose->at);
    }
    if (live_) bounds.add(live_->pose.at);
    if (bounds.empty()) bounds.add({0, 0, 0});
    camera_.viewport = size();
    camera_.fit(bounds);
    // A fit without taught points does not count, so the first scene that brings some is still
    // fitted by set_scene.
    fitted_ = !scene_.points.empty();
    camera_changed();
}

void RobotView::camera_changed() {
    invalidate_layer();
    update();
}

void RobotView::set_arrival(const QString& text) {
    arrival_->setText(text);
    arrival_->setVisible(!text.isEmpty());
    place_buttons();
}

// isHidden reports the label's own state. isVisible would also be false while the whole view is
// not on screen, and the text would be lost to the caller.
QString RobotView::arrival_text() const { return arrival_->isHidden() ? QString() : arrival_->text(); }

QString RobotView::not_drawable_text() const { return not_drawable_->isHidden() ? QString() : not_drawable_->text(); }

void RobotView::show_not_drawable() {
    const auto& list = scene_.not_drawable;
    if (list.empty()) {
        not_drawable_->hide();
        return;
    }
    // Lists four entries at most and counts the rest: six entries end in "; and 2 more", while the
    // number in front stays 6.
    constexpr std::size_t kShown = 4;
    QStringList parts;
    for (std::size_t i = 0; i < list.size() && i < kShown; ++i) {
        // Both values go in with one call, so a percent sign in the label is not taken for a
        // placeholder.
        parts << QStringLiteral("%1: %2").arg(list[i].label, list[i].why);
    }
    QString text = QStringLiteral("Not drawable (%1): ").arg(list.size()) + parts.join(QStringLiteral("; "));
    if (list.size() > kShown) text += QStringLiteral("; and %1 more").arg(list.size() - kShown);
    not_drawable_->setText(text);
    not_drawable_->show();
    place_buttons();
}

// Lays out the button column on the right, the refusal text at the bottom left and the arrival
// text at the top centre. It has to run after a resize and after either text changes.
void RobotView::place_buttons() {
    const int x = width() - kButtonSize - 6;
    zoom_in_->move(x, 6);
    zoom_out_->move(x, 6 + kButtonSize + 6);
    fit_->move(x, 6 + 2 * (kButtonSize + 6));
    const int label_width = std::max(100, width() - kButtonSize - 24);
    // The text wraps, so its height depends on its width. The width must be fixed before
    // adjustSize, and the height known before the label is moved up from the lower edge.
    not_drawable_->setFixedWidth(label_width);
    not_drawable_->adjustSize();
    not_drawable_->move(6, height() - not_drawable_->height() - 6);
    arrival_->adjustSize();
    arrival_->move(std::max(6, (width() - arrival_->width()) / 2), 6);
}

// Finds the taught point nearest to the tap on screen, not in space, within kTapReachPx. The
// result is the point's record number, not its place in the scene list.
std::optional<std::size_t> RobotView::record_at(QPointF at) const {
    std::optional<std::size_t> best;
    double best_distance = kTapReachPx;
    for (const TaughtPoint& point : scene_.points) {
        const QPointF p = camera_.project(point.pose.at);
        const double distance = std::hypot(p.x() - at.x(), p.y() - at.y());
        // Equal distances count as better, so of two points at the same spot the later one in the
        // list wins.
        if (distance <= best_distance) {
            best_distance = distance;
            best = point.record;
        }
    }
    return best;
}

QImage RobotView::render_frame() {
    camera_.viewport = size();
    // A new image has undefined pixels, so the frame drawn into it has to cover the full area.
    QImage image(size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    draw_frame(painter);
    return image;
}

void RobotView::paintEvent(QPaintEvent*) {
    run_guarded("view3d paint", [this] {
        QPainter painter(this);
        // A repaint can come without a new sample, so expired points are removed here too.
        drop_old_trail(std::chrono::steady_clock::now());
        draw_frame(painter);
    });
}

void RobotView::resizeEvent(QResizeEvent*) {
    camera_.viewport = size();
    place_buttons();
    invalidate_layer();
}

void RobotView::press_at(QPointF at) {
    press_ = at;
    last_ = at;
    dragged_ = false;
}

void RobotView::move_to(QPointF at) {
    if (!press_ || !last_) return;
    // Small movements of a finger do not turn a tap into a drag. Until the limit is passed last_
    // stays at the press point, so the first orbit step covers the whole distance; after that,
    // dragged_ keeps even small steps turning the view.
    if (!dragged_ && std::hypot(at.x() - press_->x(), at.y() - press_->y()) < kTapSlopPx) return;
    dragged_ = true;
    camera_.orbit(at.x() - last_->x(), at.y() - last_->y());
    last_ = at;
    camera_changed();
}

void RobotView::release_at(QPointF at) {
    // Decided before the press is reset. After a pinch there is no press left, so lifting the last
    // finger selects nothing.
    const bool tap = press_ && !dragged_;
    press_.reset();
    last_.reset();
    if (!tap) return;
    if (const auto record = record_at(at)) emit record_tapped(*record);
}

void RobotView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) press_at(event->localPos());
}

void RobotView::mouseMoveEvent(QMouseEvent* event) {
    run_guarded("view3d orbit", [&] { move_to(event->localPos()); });
}

void RobotView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    run_guarded("view3d tap", [&] { release_at(event->localPos()); });
}

void RobotView::wheelEvent(QWheelEvent* event) {
    // One wheel notch is 120 units. A notch forward zooms by 1.25, a notch back by 0.8, and a half
    // notch of 60 by about 1.12.
    const double notches = event->angleDelta().y() / 120.0;
    camera_.zoom(std::pow(kZoomStep, notches));
    camera_changed();
}

bool RobotView::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: {
        auto* touch = static_cast<QTouchEvent*>(event);
        const auto& points = touch->touchPoints();
        run_guarded("view3d touch", [&] {
            if (points.size() >= 2) {
                // Two fingers zoom by how much their distance changed; no tap comes of it.
                const QPointF a = points[0].pos(), b = points[1].pos();
                const double distance = std::hypot(a.x() - b.x(), a.y() - b.y());
                // Needs an earlier distance to compare with, and skips distances of a pixel or
                // less, where the ratio would jump. Fingers going from 100 to 150 pixels apart
                // zoom by 1.5.
                if (pinch_distance_ && *pinch_distance_ > 1 && distance > 1) {
                    camera_.zoom(distance / *pinch_distance_);
                    camera_changed();
                }
                pinch_distance_ = distance;
                // Without a press, the finger that stays down after a pinch neither turns the view
                // nor taps until a new touch begins.
                press_.reset();
                last_.reset();
            } else if (points.size() == 1) {
                const QPointF at = points[0].pos();
                if (event->type() == QEvent::TouchBegin) {
                    pinch_distance_.reset();
                    press_at(at);
                } else if (event->type() == QEvent::TouchUpdate) {
                    move_to(at);
                } else {
                    release_at(at);
                }
            }
            if (event->type() == QEvent::TouchEnd) pinch_distance_.reset();
        });
        // Accepting the touch makes Qt send the updates that follow and keeps it from repeating
        // the same gesture as mouse events.
        event->accept();
        return true;
    }
    default: return QWidget::event(event);
    }
}

}  // namespace pendant::view3d
