/*
 * Samples kernel figures afresh on each call and formats them as text; nothing is kept between
 * calls. A missing temperature is reported as no value, while the other two functions return a
 * text in every case.
 */
#include "pendant_load.h"

#include <QFile>

#include <chrono>
#include <cmath>
#include <ctime>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace pendant {
namespace {

// Counts the CPU time of all threads of the process together.
double process_cpu_seconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

}  // namespace

std::optional<QString> temperature_text(const QString& thermal_file) {
    QFile file(thermal_file);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    bool ok = false;
    const double millidegrees = file.readAll().trimmed().toDouble(&ok);
    if (!ok) return std::nullopt;
    return QString::number(millidegrees / 1000.0, 'f', 2);
}

// Blocks the calling thread for the length of the measurement. Two threads busy throughout give
// about "200.0", since the result relates to one core.
QString process_cpu_percent() {
    const auto wall_start = std::chrono::steady_clock::now();
    const double cpu_start = process_cpu_seconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const double cpu = process_cpu_seconds() - cpu_start;
    // The elapsed time is measured because the sleep may last longer than asked; dividing by a
    // fixed 0.1 s would then overstate the load.
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
    return QString::number(wall > 0 ? 100.0 * cpu / wall : 0.0, 'f', 1);
}

QString process_memory_gib() {
    // /proc/self/statm: total and resident size in pages.
    std::ifstream statm("/proc/self/statm");
    // These stay 0 when the file cannot be read, and the result is then "0.00".
    long total_pages = 0;
    long resident_pages = 0;
    statm >> total_pages >> resident_pages;
    // With 4096-byte pages, 13107 resident pages are 53686272 bytes, shown as "0.05".
    const double bytes = double(resident_pages) * double(::sysconf(_SC_PAGESIZE));
    return QString::number(bytes / 1073741824.0, 'f', 2);
}

}  // namespace pendant
