// The press-and-release loop of the jog benchmarks and their common main: +X and -X of the
// real teaching page pressed and released in turn at 100 %, the times from each press to the
// first motion command and from each release to the abortm read from the simulator's
// time-stamped log, and the commands the press path sent before its first motion, for where
// the press's time goes.
// Thread rules: GUI thread only.
#pragma once

#include "bench/support/own_simulator.h"
#include "bench/support/teaching_rig.h"
#include "common/app_log.h"
#include "link/rblib3_commands.h"
#include "link/rblib3_ids.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QSlider>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pendant::bench {

struct Spread {
    double median_ms = 0;
    double p99_ms = 0;
    double max_ms = 0;
};

inline Spread spread_of(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    const auto at = [&](double q) {
        return samples[std::min(samples.size() - 1, std::size_t(q * double(samples.size())))];
    };
    return {at(0.5), at(0.99), samples.back()};
}

// The commands a press sent up to its first motion command, in the commonest order, each with
// the median time from the press to its arrival.
struct PressPath {
    std::vector<std::string> commands;
    std::vector<double> median_ms;
    int presses_in_this_order = 0;
    int presses = 0;
};

struct JogTimes {
    Spread press;
    Spread release;
    PressPath press_path;
};

namespace detail {

struct Arrival {
    std::string command;
    double ms;
};

// The commands of `log` from `from` up to the first one `until`, with their times from `from`.
inline std::vector<Arrival> arrivals(const QJsonArray& log, double from, int until) {
    std::vector<Arrival> out;
    for (const auto& entry : log) {
        const QJsonObject e = entry.toObject();
        const double t = e.value(QStringLiteral("t")).toDouble();
        const QJsonObject request = e.value(QStringLiteral("request")).toObject();
        if (t < from || !request.contains(QStringLiteral("cmd"))) continue;
        const int cmd = request.value(QStringLiteral("cmd")).toInt();
        std::string name = "#" + std::to_string(cmd);
        if (cmd >= 1 && cmd <= static_cast<int>(command_table().size())) name = std::string(command_spec(cmd).method);
        out.push_back({std::move(name), (t - from) * 1000.0});
        if (cmd == until) break;
    }
    return out;
}

inline PressPath commonest_path(const std::vector<std::vector<Arrival>>& paths) {
    std::map<std::string, std::vector<const std::vector<Arrival>*>> by_order;
    for (const auto& path : paths) {
        std::string order;
        for (const Arrival& a : path) order += a.command + " ";
        by_order[order].push_back(&path);
    }
    PressPath out;
    out.presses = static_cast<int>(paths.size());
    const std::vector<const std::vector<Arrival>*>* commonest = nullptr;
    for (const auto& [order, members] : by_order) {
        if (commonest == nullptr || members.size() > commonest->size()) commonest = &members;
    }
    if (commonest == nullptr || commonest->empty()) return out;
    out.presses_in_this_order = static_cast<int>(commonest->size());
    const std::vector<Arrival>& first = *commonest->front();
    for (std::size_t i = 0; i < first.size(); ++i) {
        std::vector<double> times;
        for (const auto* path : *commonest) times.push_back((*path)[i].ms);
        out.commands.push_back(first[i].command);
        out.median_ms.push_back(spread_of(times).median_ms);
    }
    return out;
}

}  // namespace detail

// Presses +X and -X in turn, `presses` times after three that warm up caches and the channel,
// each held for `hold`; `before_press(n)` runs before press n (may be empty). Empty when the
// robot did not come to rest or a press's commands are missing from the log (said on stderr).
inline std::optional<JogTimes> time_jog_presses(TeachingRig& rig, int presses, std::chrono::milliseconds hold,
                                                const std::function<void(int)>& before_press = {}) {
    using namespace std::chrono_literals;
    const auto idle = [&] { return rig.engine().state().loop.STOP.load() && rig.queue_depth() == 0; };
    std::vector<double> press_ms;
    std::vector<double> release_ms;
    std::vector<std::vector<detail::Arrival>> paths;
    for (int n = 0; n < presses + 3; ++n) {
        auto* button = rig.get<QPushButton>(n % 2 == 0 ? QStringLiteral("tchXHighBtn") : QStringLiteral("tchXLowBtn"));
        if (!pump_until(idle, 5s)) {
            std::fprintf(stderr, "the robot did not come to rest before press %d\n", n);
            return std::nullopt;
        }
        pump_until([] { return false; }, 30ms);  // the jog loop's abort pass of the last release is over
        rig.sim.clear_log();
        if (before_press) before_press(n);
        const double pressed = now_seconds();
        Q_EMIT button->pressed();
        pump_until([] { return false; }, hold);
        const double released = now_seconds();
        Q_EMIT button->released();
        pump_until(idle, 5s);
        const QJsonArray log = rig.sim.log(QStringLiteral("command"));
        const auto first_motion = first_at(log, _CPMOVE, pressed);
        const auto abort = first_at(log, _ABORTM, released);
        if (!first_motion || !abort) {
            std::fprintf(stderr, "press %d: no %s in the simulator's log\n", n, first_motion ? "abortm" : "cpmove");
            return std::nullopt;
        }
        if (n < 3) continue;
        press_ms.push_back((*first_motion - pressed) * 1000.0);
        release_ms.push_back((*abort - released) * 1000.0);
        paths.push_back(detail::arrivals(log, pressed, _CPMOVE));
    }
    return JogTimes{spread_of(press_ms), spread_of(release_ms), detail::commonest_path(paths)};
}

// "  press path (37 of 40 presses in this order), median arrival after the press: getpos 0.62,
// ..., cpmove 4.05 ms" on one line.
inline void print_press_path(const PressPath& path) {
    std::printf("  press path (%d of %d presses in this order), median arrival after the press:",
                path.presses_in_this_order, path.presses);
    for (std::size_t i = 0; i < path.commands.size(); ++i)
        std::printf(" %s %.2f%s", path.commands[i].c_str(), path.median_ms[i], i + 1 < path.commands.size() ? "," : "");
    std::printf(" ms\n");
}

// The main of a jog benchmark `name`: the application, the log at `level`, --presses N (at
// least 5, default 40) and --hold-ms MS (at least 20, default 120), a simulator of its own,
// then `bench`; its result is the program's.
inline int jog_bench_main(int argc, char** argv, const char* name, spdlog::level::level_enum level,
                          const std::function<int(int presses, std::chrono::milliseconds hold)>& bench) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    app_log().set_level(level);
    int presses = 40;
    int hold_ms = 120;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--presses")) presses = std::max(5, args[i + 1].toInt());
        if (args[i] == QLatin1String("--hold-ms")) hold_ms = std::max(20, args[i + 1].toInt());
    }
    // The form's pictures are found as "../image/..." from a folder beside them.
    QDir::setCurrent(QStringLiteral(PENDANT_SOURCE_DIR "/bench"));
    try {
        OwnSimulator simulator;
        return bench(presses, std::chrono::milliseconds(hold_ms));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", name, e.what());
        return 1;
    }
}

}  // namespace pendant::bench
