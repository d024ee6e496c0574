// Figures of the 3D view: open (scene built from a 10,000-record teach file and a 1,000-row
// target list, then the first frame), the frame median while orbiting at the teaching tab's and
// the viewer page's size, a frame of the live marker alone, and the CPU the idle view takes
// while the marker moves at the status rate. The baseline is the same frame of an empty scene
// (grid and base frame only). The process keeps to one core.
#include "bench/support/synthetic_teach_file.h"
#include "ui/view3d/robot_view.h"
#include "ui/view3d/view_scene.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

namespace {

using namespace pendant;
using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Figures {
    double median = 0, p95 = 0;
};
Figures figures(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return {samples[samples.size() / 2], samples[std::min(samples.size() - 1, samples.size() * 95 / 100)]};
}

// Spreads the records over a working volume (the synthetic file's own values lie on a line).
void spread(teach::tempTeachData& td) {
    teach::TeachTable& table = td.get_dataFrame();
    for (std::size_t row = 0; row < table.row_count(); ++row) {
        const double t = static_cast<double>(row);
        table.set(row, teach::LBLPosX, 300 + 500 * std::fmod(t * 0.618034, 1.0));
        table.set(row, teach::LBLPosY, -600 + 1200 * std::fmod(t * 0.414214, 1.0));
        table.set(row, teach::LBLPosZ, 100 + 700 * std::fmod(t * 0.732051, 1.0));
    }
}

// The controller's answers for the joint records: in this benchmark, the records' own
// Cartesian values (what is measured is the drawing, not the conversion).
view3d::JointPoses joint_answers(const teach::tempTeachData& td) {
    view3d::JointPoses poses;
    const teach::TeachTable& table = td.get_dataFrame();
    for (std::size_t row = 0; row < table.row_count(); ++row) {
        view3d::JointSet joints{};
        std::array<double, 6> xyz{};
        for (std::size_t k = 0; k < 6; ++k) {
            joints[k] = table.at(row, teach::JOINT_LABELS[k]).number().value_or(0);
            xyz[k] = table.at(row, teach::POSITION_LABELS[k]).number().value_or(0);
        }
        poses.put(joints, {view3d::pose_of(xyz), ""});
    }
    return poses;
}

std::vector<view3d::TargetRow> target_rows(int count) {
    std::vector<view3d::TargetRow> rows;
    for (int i = 0; i < count; ++i) {
        const double a = i * 2 * std::numbers::pi / 97.0;
        const auto number = [](double v) { return QString::number(v, 'f', 3); };
        rows.push_back({QStringLiteral("Target%1").arg(i + 1), QStringLiteral("Position"),
                        i % 2 == 0 ? QStringLiteral("Linear") : QStringLiteral("PTP"), number(550 + 200 * std::cos(a)),
                        number(300 * std::sin(a)), number(400 + i * 0.3), number(180), number(0), number(180),
                        QStringLiteral("0"), QStringLiteral("0x000000")});
    }
    return rows;
}

Figures orbit_frames(view3d::RobotView& view, int frames) {
    std::vector<double> samples;
    for (int i = 0; i < frames; ++i) {
        view.camera().orbit(3, 0.5 * ((i % 20) < 10 ? 1 : -1));
        view.invalidate_layer();
        const auto start = Clock::now();
        const QImage frame = view.render_frame();
        samples.push_back(ms_since(start));
        if (frame.isNull()) std::abort();
    }
    return figures(samples);
}

double cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int idle_seconds = 10;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--idle-seconds") == 0) idle_seconds = std::max(1, std::atoi(argv[i + 1]));
    }
    // One core: the one this process started on.
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(std::max(0, sched_getcpu()), &one);
    sched_setaffinity(0, sizeof one, &one);
    QApplication app(argc, argv);

    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("bench"));
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly)) return 1;
        out.write(QByteArray::fromStdString(bench::synthetic_teach_file(10000)));
    }
    auto load_start = Clock::now();
    teach::tempTeachData td(file.toStdString());
    const double load_ms = ms_since(load_start);
    spread(td);
    const view3d::JointPoses answers = joint_answers(td);
    const std::vector<view3d::TargetRow> rows = target_rows(1000);

    // Open: scene, then the first frame, as the tab shows it after a teach file opened.
    std::vector<double> opens;
    std::size_t points = 0;
    for (int i = 0; i < 9; ++i) {
        view3d::RobotView view;
        view.resize(560, 330);
        const auto start = Clock::now();
        view.set_scene(view3d::build_scene(&td, rows, answers));
        const QImage frame = view.render_frame();
        opens.push_back(ms_since(start));
        points = view.scene().points.size();
        if (frame.isNull()) return 1;
    }
    std::printf(
        "open: %zu points, %zu targets: median %.1f ms (goal under 500 ms); the teach file's load alone %.1f ms\n",
        points, rows.size(), figures(opens).median, load_ms);

    for (const QSize size : {QSize(560, 330), QSize(1162, 630)}) {
        view3d::RobotView empty;
        empty.resize(size);
        empty.set_scene({});
        const Figures base = orbit_frames(empty, 60);
        view3d::RobotView view;
        view.resize(size);
        view.set_scene(view3d::build_scene(&td, rows, answers));
        view.set_live(view3d::LiveSample{view3d::pose_of({550, 0, 500, 180, 0, 180}), false});
        const Figures full = orbit_frames(view, 120);
        std::printf(
            "frame while orbiting, %dx%d: median %.2f ms, 95th percentile %.2f ms (goal: median under 33 ms); "
            "empty scene %.2f ms, ratio %.1f\n",
            size.width(), size.height(), full.median, full.p95, base.median, full.median / base.median);
    }

    // A frame of the live marker alone: the layer of points stays.
    {
        view3d::RobotView view;
        view.resize(560, 330);
        view.set_scene(view3d::build_scene(&td, rows, answers));
        std::vector<double> samples;
        for (int i = 0; i < 200; ++i) {
            view.set_live(view3d::LiveSample{view3d::pose_of({550.0 + i, 0, 500, 180, 0, 180}), false});
            const auto start = Clock::now();
            const QImage frame = view.render_frame();
            samples.push_back(ms_since(start));
            if (frame.isNull()) return 1;
        }
        const Figures live = figures(samples);
        std::printf("frame of the live marker alone, 560x330: median %.2f ms, 95th percentile %.2f ms\n", live.median,
                    live.p95);
    }

    // The idle view on screen: the marker moves at the status rate (every 200 ms).
    {
        view3d::RobotView view;
        view.resize(560, 330);
        view.set_scene(view3d::build_scene(&td, rows, answers));
        view.show();
        int step = 0;
        QTimer status;
        QObject::connect(&status, &QTimer::timeout, [&] {
            ++step;
            view.set_live(view3d::LiveSample{view3d::pose_of({550.0 + step % 50, 0, 500, 180, 0, 180}), false});
        });
        status.start(200);
        QTimer::singleShot(1000, &app, [] {});  // settle the first paints before measuring
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 1000) app.processEvents(QEventLoop::WaitForMoreEvents, 50);
        const double cpu_start = cpu_seconds();
        const auto wall_start = Clock::now();
        QTimer::singleShot(idle_seconds * 1000, &app, &QApplication::quit);
        app.exec();
        const double wall = ms_since(wall_start) / 1000;
        std::printf("idle view, marker moving every 200 ms, %d s: CPU %.1f %% of one core (goal under 10 %%)\n",
                    idle_seconds, 100 * (cpu_seconds() - cpu_start) / wall);
    }
    return 0;
}
