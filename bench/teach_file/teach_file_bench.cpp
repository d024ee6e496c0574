// Times loading and saving a teach file of 1,000 and 10,000 records through KovaTeachFile
// and tempTeachData, against Python's json.load + json.dump(indent=4) of the same file and
// against a bare RapidJSON parse and pretty write, and prints both ratios.
//
// Two rounds, because the pendant's save always ends with fsync (a teach file must be on disk
// before it replaces the old one) and fsync of a 10 MB file costs about as much as all the
// rest of the save:
//   synced     pendant: the real load and the real save (temporary file, fsync, rename);
//              Python and RapidJSON: their load and write, saved the same way (temporary
//              file, flush, fsync, rename), so all three pay for the same disk work.
//   not synced pendant: the real load and the real text of the save, written with a plain
//              write; Python and RapidJSON: their load and a plain write of their text.
// Every figure is the best of several runs; the input file is restored outside the timing.
#include "bench/support/synthetic_teach_file.h"
#include "common/atomic_file.h"
#include "teach/teach_document.h"
#include "teach/teach_labels.h"
#include "teach/temp_teach_data.h"

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <tuple>

namespace {

using namespace pendant::teach;
using Clock = std::chrono::steady_clock;

// Best of many runs: the figures are wall-clock times, and other work on the machine only
// ever makes a run slower.
int runs_for(int records) { return records <= 1000 ? 30 : 10; }

void write_plain(const QString& path, const char* data, std::size_t size) {
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(data, static_cast<qint64>(size)) != static_cast<qint64>(size)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    }
}

// Best time of `runs` runs of `timed`; `untimed` runs after each, outside the timing.
double best_seconds(
    int runs, const std::function<void()>& timed, const std::function<void()>& untimed = [] {}) {
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        timed();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
        untimed();
    }
    return best;
}

// Python's best times for load + dump: {plain write, synced atomic save}.
std::pair<double, double> python_seconds(const QString& input, const QString& output, int runs) {
    const QString script = QStringLiteral(
                               "import json, os, sys, time\n"
                               "def load_dump(synced):\n"
                               "    with open(sys.argv[1]) as f: d = json.load(f)\n"
                               "    target = sys.argv[2] + ('.tmp' if synced else '')\n"
                               "    with open(target, 'w') as f:\n"
                               "        json.dump(d, f, indent=4)\n"
                               "        if synced:\n"
                               "            f.flush()\n"
                               "            os.fsync(f.fileno())\n"
                               "    if synced: os.replace(target, sys.argv[2])\n"
                               "for synced in (False, True):\n"
                               "    best = 1e9\n"
                               "    for _ in range(%1):\n"
                               "        t = time.perf_counter()\n"
                               "        load_dump(synced)\n"
                               "        best = min(best, time.perf_counter() - t)\n"
                               "    print(best)\n")
                               .arg(runs);
    QProcess python;
    python.start(QStringLiteral(PENDANT_PYTHON), {QStringLiteral("-c"), script, input, output});
    if (!python.waitForFinished(600000) || python.exitCode() != 0) {
        std::fprintf(stderr, "python failed: %s\n", python.readAllStandardError().constData());
        return {0.0, 0.0};
    }
    const QList<QByteArray> lines = python.readAllStandardOutput().trimmed().split('\n');
    if (lines.size() != 2) return {0.0, 0.0};
    return {lines[0].toDouble(), lines[1].toDouble()};
}

void bare_rapidjson(const QString& input, const QString& output, bool synced) {
    QFile in(input);
    if (!in.open(QIODevice::ReadOnly)) return;
    const QByteArray text = in.readAll();
    rapidjson::Document document;
    document.Parse<rapidjson::kParseNanAndInfFlag | rapidjson::kParseFullPrecisionFlag>(
        text.constData(), static_cast<std::size_t>(text.size()));
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    writer.SetIndent(' ', 4);
    document.Accept(writer);
    if (synced) {
        pendant::write_file_atomically(
            output, QByteArray::fromRawData(buffer.GetString(), static_cast<qsizetype>(buffer.GetSize())));
    } else {
        write_plain(output, buffer.GetString(), buffer.GetSize());
    }
}

struct Times {
    double pendant;
    double python;
    double bare;
};

void print_row(int records, const char* round, const Times& t) {
    std::printf("%-8d %-11s %11.2f %11.2f %13.2f %15.1fx %18.2fx\n", records, round, t.pendant * 1e3, t.python * 1e3,
                t.bare * 1e3, t.python / t.pendant, t.pendant / t.bare);
}

}  // namespace

int main() {
    QTemporaryDir dir;
    const QDir folder(dir.path());
    std::printf("%-8s %-11s %11s %11s %13s %16s %19s\n", "records", "round", "pendant ms", "python ms", "rapidjson ms",
                "python/pendant", "pendant/rapidjson");
    for (const int records : {1000, 10000}) {
        const int runs = runs_for(records);
        const QString input = folder.filePath(QStringLiteral("teach_%1").arg(records));
        const QString output = folder.filePath(QStringLiteral("out_%1").arg(records));
        const std::string text = pendant::bench::synthetic_teach_file(records);
        write_plain(input, text.data(), text.size());
        const std::string path = input.toStdString();
        // Saving rewrites the input; the original goes back after each run, untimed.
        const auto restore = [&] { write_plain(input, text.data(), text.size()); };

        Times synced{};
        synced.pendant = best_seconds(
            runs,
            [&] {
                tempTeachData model(path);
                model.get_ztf().writeDataFrame();
            },
            restore);
        Times plain{};
        plain.pendant = best_seconds(runs, [&] {
            tempTeachData model(path);
            const std::string saved = teach_file_text(model.get_ztf().contents(), path);
            write_plain(output, saved.data(), saved.size());
        });
        std::tie(plain.python, synced.python) = python_seconds(input, output, runs);
        plain.bare = best_seconds(runs, [&] { bare_rapidjson(input, output, false); });
        synced.bare = best_seconds(runs, [&] { bare_rapidjson(input, output, true); });
        print_row(records, "synced", synced);
        print_row(records, "not synced", plain);
    }
    std::printf("goals (10,000 records, synced): python/pendant >= 5, pendant/rapidjson <= 1.5 (file size %.1f MB)\n",
                static_cast<double>(QFile(folder.filePath(QStringLiteral("teach_10000"))).size()) / 1e6);
    std::printf(
        "pendant:   tempTeachData load (read, parse, tables, display names, normalisation) and save of its tables\n"
        "           (synced: the real save, which hands the text to the file as it is made; not synced: the\n"
        "           whole text made first, as for a kept version, then written)\n"
        "python:    json.load and json.dump(indent=4), timed inside one python3 process (no start-up)\n"
        "rapidjson: read, Document::Parse, PrettyWriter into a StringBuffer, write\n"
        "synced:     every save goes to a temporary file, fsync, rename (the pendant's real save)\n"
        "not synced: the same load and text, written with a plain write (no fsync)\n"
        "Each figure is the best of %d (1,000 records) or %d (10,000 records) runs.\n",
        runs_for(1000), runs_for(10000));
    return 0;
}
