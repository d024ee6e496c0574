// Times loading and saving a teach file of 1,000 and 10,000 records through KovaTeachFile
// and tempTeachData, against Python's json.load + json.dump(indent=4) of the same file and
// against a bare RapidJSON parse and pretty write, and prints both ratios.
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

namespace {

using namespace pendant::teach;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 5;

std::string teach_file_of(int records) {
    TeachFileContents contents;
    contents.version = 100;
    TeachTable& table = contents.teach_data;
    for (int i = 0; i < records; ++i) {
        const std::size_t row = table.append_row();
        const double f = i * 0.731;
        table.set(row, LBLSourceIndex, i + 1);
        table.set(row, LBLPositionName, "point_" + std::to_string(i / 10));
        table.set(row, LBLArrayIndex, i % 10);
        table.set(row, LBLDataType, 1 + i % 2);
        table.set(row, LBLReplace, i % 3 == 0 ? 1 : 0);
        table.set(row, LBLDateTime, "2024-03-05 09:07:30");
        for (std::size_t k = 0; k < 6; ++k) table.set(row, POSITION_LABELS[k], f * static_cast<double>(k + 1) - 250.125);
        table.set(row, LBLPosPosture, i % 8);
        table.set(row, LBLPosMulti, 0x1F0);
        for (std::size_t k = 0; k < 6; ++k) table.set(row, JOINT_LABELS[k], f / static_cast<double>(k + 3));
        for (const auto label : PULSE_LABELS) table.set(row, label, 1000 * i);
        table.set(row, LBLVarInt, 0);
        table.set(row, LBLVarFloat, 0.0);
        table.set(row, LBLFrameNo, 0);
        table.set(row, LBLToolNo, i % 9);
        table.set(row, LBLRobotNo, 1);
        table.set(row, LBLDescription, i % 5 == 0 ? "pick caf\xC3\xA9" : "");
        table.set(row, DSPLBLPositionName, "point_" + std::to_string(i / 10) + " [" + std::to_string(i % 10) + "]");
    }
    return teach_file_text(contents, "bench");
}

double best_seconds(const std::function<void()>& run) {
    double best = 1e9;
    for (int i = 0; i < kRuns; ++i) {
        const auto start = Clock::now();
        run();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

double python_seconds(const QString& input, const QString& output) {
    const QString script = QStringLiteral(
        "import json, sys, time\n"
        "best = 1e9\n"
        "for _ in range(%1):\n"
        "    t = time.perf_counter()\n"
        "    with open(sys.argv[1]) as f: d = json.load(f)\n"
        "    with open(sys.argv[2], 'w') as f: json.dump(d, f, indent=4)\n"
        "    best = min(best, time.perf_counter() - t)\n"
        "print(best)\n").arg(kRuns);
    QProcess python;
    python.start(QStringLiteral(PENDANT_PYTHON), {QStringLiteral("-c"), script, input, output});
    if (!python.waitForFinished(600000) || python.exitCode() != 0) {
        std::fprintf(stderr, "python failed: %s\n", python.readAllStandardError().constData());
        return 0.0;
    }
    return python.readAllStandardOutput().trimmed().toDouble();
}

void bare_rapidjson(const QString& input, const QString& output) {
    QFile in(input);
    if (!in.open(QIODevice::ReadOnly)) return;
    const QByteArray text = in.readAll();
    rapidjson::Document document;
    document.Parse<rapidjson::kParseNanAndInfFlag | rapidjson::kParseFullPrecisionFlag>(text.constData(),
                                                                                       static_cast<std::size_t>(text.size()));
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    writer.SetIndent(' ', 4);
    document.Accept(writer);
    QFile out(output);
    if (out.open(QIODevice::WriteOnly)) out.write(buffer.GetString(), static_cast<qint64>(buffer.GetSize()));
}

}  // namespace

int main() {
    QTemporaryDir dir;
    const QDir folder(dir.path());
    std::printf("%-8s %12s %12s %12s %16s %16s\n", "records", "pendant ms", "python ms", "rapidjson ms",
                "python/pendant", "pendant/rapidjson");
    for (const int records : {1000, 10000}) {
        const QString input = folder.filePath(QStringLiteral("teach_%1").arg(records));
        const std::string text = teach_file_of(records);
        QFile file(input);
        if (!file.open(QIODevice::WriteOnly)) return 1;
        file.write(text.data(), static_cast<qint64>(text.size()));
        file.close();

        const std::string path = input.toStdString();
        const double pendant = best_seconds([&] {
            tempTeachData model(path);
            model.get_ztf().writeDataFrame();
            // Saving rewrote the input; put the original back for the next run.
            QFile restore(input);
            if (restore.open(QIODevice::WriteOnly)) restore.write(text.data(), static_cast<qint64>(text.size()));
        });
        const QString output = folder.filePath(QStringLiteral("out_%1").arg(records));
        const double python = python_seconds(input, output);
        const double bare = best_seconds([&] { bare_rapidjson(input, output); });
        std::printf("%-8d %12.2f %12.2f %12.2f %15.1fx %15.2fx\n", records, pendant * 1e3, python * 1e3, bare * 1e3,
                    python / pendant, pendant / bare);
    }
    std::printf("goals: python/pendant >= 5, pendant/rapidjson <= 3 (file size %.1f MB at 10,000 records)\n",
                static_cast<double>(QFile(folder.filePath(QStringLiteral("teach_10000"))).size()) / 1e6);
    return 0;
}
