// StripChart: values over the last 60 s as lines, one per series, drawn with QPainter. The
// vertical range follows the values shown; a gap of more than 2 s between samples is left
// open rather than bridged, and "NO DATA" is written over the chart while the feed says the
// values are not live.
// Thread rules: GUI thread only.
#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

#include <deque>
#include <span>
#include <vector>

namespace pendant::plots {

class StripChart : public QWidget {
    Q_OBJECT

public:
    static constexpr double kSpanSeconds = 60;
    static constexpr double kGapSeconds = 2;

    struct Series {
        QString name;
        QColor colour;
    };
    struct Sample {
        double t = 0;  // seconds on the feed's clock
        double value = 0;
    };

    StripChart(QString title, QString unit, std::vector<Series> series, QWidget* parent = nullptr);

    // One sample per series at time `t` (seconds, rising); samples older than the span go.
    void add(double t, std::span<const double> values);
    // False: the values are not live (the chart says NO DATA over what it still shows).
    void set_live(bool live);

    [[nodiscard]] const std::deque<Sample>& samples(std::size_t series) const { return samples_.at(series); }
    [[nodiscard]] bool live() const { return live_; }
    // The chart as paintEvent draws it, at the widget's size.
    [[nodiscard]] QImage render_frame() const;
    // Where a sample of `value` at `t` is drawn on the frame (for the tests' look at a picture).
    [[nodiscard]] QPointF place_of(double t, double value) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Range {
        double low = 0, high = 1;
    };
    [[nodiscard]] Range value_range() const;
    [[nodiscard]] QRectF plot_area() const;
    void draw(QPainter& painter) const;

    QString title_;
    QString unit_;
    std::vector<Series> series_;
    std::vector<std::deque<Sample>> samples_;
    bool live_ = true;
};

}  // namespace pendant::plots
