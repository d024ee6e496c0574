// The strip chart of the plots: the last 60 s kept, lines drawn where the samples are and left
// open across a silence, NO DATA while the feed is not live.
#include "ui/plots/strip_chart.h"

#include <gtest/gtest.h>

#include <array>

namespace pendant::plots {
namespace {

constexpr QRgb kLine = 0xffd03030;

TEST(StripChart, KeepsTheLastMinuteAndDrawsNoLineAcrossASilence) {
    StripChart chart(QStringLiteral("Joints"), QStringLiteral("deg"), {{QStringLiteral("J1"), QColor::fromRgb(kLine)}});
    chart.resize(500, 200);
    for (int t = 0; t <= 70; ++t) {
        if (t > 40 && t < 50) continue;  // the controller was silent for 10 s
        const std::array<double, 1> value{t < 45 ? 10.0 : 30.0};
        chart.add(t, value);
    }
    ASSERT_FALSE(chart.samples(0).empty());
    EXPECT_EQ(chart.samples(0).front().t, 10.0);  // older than 60 s before the last are gone
    EXPECT_EQ(chart.samples(0).back().t, 70.0);

    const QImage frame = chart.render_frame();
    // On the line while samples came every second...
    EXPECT_EQ(frame.pixel(chart.place_of(25.5, 10).toPoint()), kLine);
    EXPECT_EQ(frame.pixel(chart.place_of(60.5, 30).toPoint()), kLine);
    // ...and nothing across the silence between 40 s (10) and 50 s (30).
    for (double t = 41; t < 50; t += 1) {
        const QPointF at = chart.place_of(t, 10 + (t - 40) * 2);
        EXPECT_NE(frame.pixel(at.toPoint()), kLine) << t;
    }
    EXPECT_TRUE(chart.live());
    chart.set_live(false);
    EXPECT_FALSE(chart.live());
}

}  // namespace
}  // namespace pendant::plots
