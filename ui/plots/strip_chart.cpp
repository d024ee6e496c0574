/*
 * Keeps a sliding window of samples per series and paints it with the newest sample's time at the
 * right edge. add and set_live change the state and request a repaint; the scale and positions are
 * not stored but worked out from samples_ through value_range, plot_area and place_of. series_ and
 * samples_ run in parallel, index for index. paintEvent and render_frame share draw, so the image
 * matches the widget.
 */
#include "ui/plots/strip_chart.h"

#include "common/guarded.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <limits>

namespace pendant::plots {
namespace {

constexpr QRgb kBackground = 0xffffffff;
constexpr QRgb kFrame = 0xffaab6c8;
constexpr QRgb kGrid = 0xffe3e8ef;
constexpr QRgb kText = 0xff303840;
constexpr double kLeft = 52, kRight = 86, kTop = 22, kBottom = 20;

// A step of 1, 2 or 5 times a power of ten giving about four lines over `span`.
double nice_step(double span) {
    // The span must be above zero because its logarithm is taken; value_range sees to that. For a
    // span of 14, rough is 3.5 and power 1, and 5 is the first candidate not below 3.5.
    const double rough = span / 4;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double m : {1.0, 2.0, 5.0, 10.0}) {
        if (m * power >= rough) return m * power;
    }
    return 10 * power;
}

}  // namespace

StripChart::StripChart(QString title, QString unit, std::vector<Series> series, QWidget* parent)
    : QWidget(parent), title_(std::move(title)), unit_(std::move(unit)), series_(std::move(series)) {
    // Sized from the member, since the parameter of nearly the same name has been moved from.
    samples_.resize(series_.size());
    // Qt no longer clears the background before painting, which is right only as long as draw
    // fills the whole widget first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(200, 100);
}

void StripChart::add(double t, std::span<const double> values) {
    for (std::size_t i = 0; i < samples_.size() && i < values.size(); ++i) {
        // A NaN or infinity would spoil the range shared by all series. Skipping it leaves a hole,
        // which draw shows as a break once it is longer than kGapSeconds.
        if (!std::isfinite(values[i])) continue;
        auto& list = samples_[i];
        // Trimming follows the append: a sample at t = 100 drops those before 40 and keeps one at
        // exactly 40. The new sample itself ends the loop.
        list.push_back({t, values[i]});
        while (!list.empty() && list.front().t < t - kSpanSeconds) list.pop_front();
    }
    update();
}

void StripChart::set_live(bool live) {
    if (live == live_) return;
    live_ = live;
    update();
}

StripChart::Range StripChart::value_range() const {
    double low = std::numeric_limits<double>::infinity(), high = -low;
    for (const auto& list : samples_) {
        for (const Sample& s : list) {
            low = std::min(low, s.value);
            high = std::max(high, s.value);
        }
    }
    // Without samples low is still infinite, and a fixed range gives the empty grid something to
    // scale by.
    if (!std::isfinite(low)) return {0, 1};
    // Equal values would leave a span of zero and a division by zero in place_of. A constant 5 is
    // shown on 4 to 6.
    if (high - low < 1e-6) {
        low -= 1;
        high += 1;
    }
    const double step = nice_step(high - low);
    // Both ends move outward to whole steps: values from 3 to 17 have step 5 and get the range 0
    // to 20.
    return {std::floor(low / step) * step, std::ceil(high / step) * step};
}

QRectF StripChart::plot_area() const {
    // The floor of 10 keeps the area's size positive on a very small widget. At the minimum size
    // of 200 by 100 it is 62 by 58.
    return {kLeft, kTop, std::max(10.0, width() - kLeft - kRight), std::max(10.0, height() - kTop - kBottom)};
}

QPointF StripChart::place_of(double t, double value) const {
    // The newest time over all series is used, so they share one time axis and a series that has
    // fallen behind ends short of the right edge.
    double latest = 0;
    for (const auto& list : samples_) {
        if (!list.empty()) latest = std::max(latest, list.back().t);
    }
    const QRectF area = plot_area();
    const Range range = value_range();
    // With the latest sample at 100, one at 70 lies 30 / 60, half the area's width, left of the
    // right edge. Below, y is subtracted from the bottom because widget coordinates grow downward.
    const double x = area.right() - (latest - t) / kSpanSeconds * area.width();
    const double y = area.bottom() - (value - range.low) / (range.high - range.low) * area.height();
    return {x, y};
}

void StripChart::draw(QPainter& painter) const {
    painter.fillRect(rect(), QColor::fromRgb(kBackground));
    const QRectF area = plot_area();
    const Range range = value_range();
    QFont font = this->font();
    font.setPixelSize(11);
    painter.setFont(font);

    // Value lines with their labels, and the time marks.
    const double step = nice_step(range.high - range.low);
    // The extra half step keeps the top line when repeated addition has pushed v slightly past
    // range.high.
    for (double v = range.low; v <= range.high + step / 2; v += step) {
        const double y = area.bottom() - (v - range.low) / (range.high - range.low) * area.height();
        painter.setPen(QColor::fromRgb(kGrid));
        painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
        painter.setPen(QColor::fromRgb(kText));
        painter.drawText(QRectF(0, y - 7, kLeft - 4, 14), Qt::AlignRight | Qt::AlignVCenter,
                         QString::number(v, 'g', 6));
    }
    // The marks end at a literal 60, so a change of kSpanSeconds needs this loop changed with it.
    for (int s = 0; s <= 60; s += 15) {
        const double x = area.right() - s / kSpanSeconds * area.width();
        painter.setPen(QColor::fromRgb(kGrid));
        painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
        painter.setPen(QColor::fromRgb(kText));
        painter.drawText(QRectF(x - 24, area.bottom() + 2, 48, 16), Qt::AlignCenter,
                         s == 0 ? QStringLiteral("now") : QStringLiteral("-%1 s").arg(s));
    }
    painter.setPen(QColor::fromRgb(kFrame));
    painter.drawRect(area);
    font.setBold(true);
    font.setPixelSize(12);
    painter.setFont(font);
    painter.setPen(QColor::fromRgb(kText));
    painter.drawText(QRectF(4, 2, width() - 8, 18), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("%1 (%2)").arg(title_, unit_));

    // The series, each a line broken where the feed was silent.
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Samples older than the span are placed left of the area and are cut off here. The one-pixel
    // margin leaves room for the line's width at the edges.
    painter.setClipRect(area.adjusted(-1, -1, 1, 1));
    for (std::size_t i = 0; i < samples_.size(); ++i) {
        QPainterPath path;
        const Sample* previous = nullptr;
        for (const Sample& s : samples_[i]) {
            const QPointF at = place_of(s.t, s.value);
            // Samples at 10, 11 and 14 join the first two and start anew at 14; a distance of
            // exactly 2 s is still joined.
            if (previous == nullptr || s.t - previous->t > kGapSeconds) {
                path.moveTo(at);
            } else {
                path.lineTo(at);
            }
            previous = &s;
        }
        painter.setPen(QPen(series_[i].colour, 2));
        painter.drawPath(path);
    }
    // The legend lies to the right of the area and would be clipped away otherwise.
    painter.setClipping(false);

    // The legend on the right, with each series' latest value.
    font.setBold(false);
    font.setPixelSize(11);
    painter.setFont(font);
    for (std::size_t i = 0; i < series_.size(); ++i) {
        const double y = area.top() + 4 + 15.0 * static_cast<double>(i);
        painter.setPen(QPen(series_[i].colour, 3));
        painter.drawLine(QPointF(area.right() + 6, y + 6), QPointF(area.right() + 18, y + 6));
        painter.setPen(QColor::fromRgb(kText));
        const QString value =
            samples_[i].empty() ? QStringLiteral("-") : QString::number(samples_[i].back().value, 'f', 1);
        painter.drawText(QRectF(area.right() + 22, y, kRight - 24, 13), Qt::AlignLeft | Qt::AlignVCenter,
                         series_[i].name + QLatin1Char(' ') + value);
    }
    // Drawn last so that it lies over the lines, which stay visible because set_live leaves the
    // samples in place.
    if (!live_) {
        font.setBold(true);
        font.setPixelSize(16);
        painter.setFont(font);
        painter.setPen(QColor(0x9a, 0x9a, 0x9a));
        painter.drawText(area, Qt::AlignCenter, QStringLiteral("NO DATA"));
    }
}

QImage StripChart::render_frame() const {
    // The image starts with undefined pixels; the background fill at the start of draw covers
    // them.
    QImage image(size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    draw(painter);
    return image;
}

void StripChart::paintEvent(QPaintEvent*) {
    run_guarded("strip chart paint", [this] {
        QPainter painter(this);
        draw(painter);
    });
}

}  // namespace pendant::plots
