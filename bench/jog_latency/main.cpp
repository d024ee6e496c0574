// Benchmark: latency of a continuous jog as the operator feels it. The jog engine is wired to
// the real teaching page form and its +X / -X buttons are pressed and released in turn; the
// simulator stamps every command it receives with the monotonic clock (the same clock as
// std::chrono::steady_clock), so the time from the press to the first motion command and from
// the release to the abortm come straight from its log. Reports median, 99th percentile and
// maximum of each over the presses, and the commands the press sent before its first motion.
//
// It starts its own simulator on free ports (through the simulator's CTest fixture script,
// which reads its ready line) and stops it at the end.
#include "bench/support/jog_presses.h"

#include <QSlider>

#include <cstdio>

namespace {

int bench(int presses, std::chrono::milliseconds hold) {
    pendant::bench::TeachingRig rig;
    rig.get<QSlider>(QStringLiteral("tchPosSpd"))->setValue(100);
    const auto times = pendant::bench::time_jog_presses(rig, presses, hold);
    if (!times) return 1;
    std::printf("%d presses of +X / -X at 100 %%, held %lld ms each\n", presses, static_cast<long long>(hold.count()));
    std::printf("  %-32s median %7.2f ms   p99 %7.2f ms   max %7.2f ms   (goal: median < 5 ms)\n",
                "press to first motion command", times->press.median_ms, times->press.p99_ms, times->press.max_ms);
    std::printf("  %-32s median %7.2f ms   p99 %7.2f ms   max %7.2f ms   (goal: median < 2 ms, max < 10 ms)\n",
                "release to abortm", times->release.median_ms, times->release.p99_ms, times->release.max_ms);
    pendant::bench::print_press_path(times->press_path);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The jog engine logs a history line per press and release; only problems are of interest here.
    return pendant::bench::jog_bench_main(argc, argv, "jog_latency_bench", spdlog::level::warn, bench);
}
