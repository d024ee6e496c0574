// The teaching page's "Plots" tab: J1..J6 and the tool's speed over the last 60 s, a sample
// with each status record. The speed is worked out from two successive records (distance over
// the time between their arrivals): the status record carries no speed of its own.
// Thread rules: GUI thread only.
#pragma once

#include "ui/plots/strip_chart.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <optional>

namespace pendant {
class WindowFrame;
}

namespace pendant::plots {

class PlotPanels : public QObject {
    Q_OBJECT

public:
    static constexpr int kPollMs = 50;
    static constexpr const char* kTabText = "Plots";

    // Adds the tab; throws ui::FormError when the tab widget is missing.
    explicit PlotPanels(WindowFrame& window);

    [[nodiscard]] StripChart& joints() const { return *joints_; }
    [[nodiscard]] StripChart& speed() const { return *speed_; }
    // Takes the latest status record now (the timer does it every kPollMs).
    void refresh();

private:
    WindowFrame& window_;
    StripChart* joints_ = nullptr;
    StripChart* speed_ = nullptr;
    QTimer timer_;
    std::chrono::steady_clock::time_point epoch_ = std::chrono::steady_clock::now();
    std::optional<std::chrono::steady_clock::time_point> last_record_;
    std::optional<std::array<double, 3>> last_xyz_;
};

}  // namespace pendant::plots
