// Helpers shared by the teach tests: fixture paths, whole-file reads and writes, and the
// controller's own Python json module as the reference for the teach file text form.
#pragma once

#include <QByteArray>
#include <QList>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace pendant::test {

inline std::string teach_fixture(const std::string& name) {
    const char* source = std::getenv("PENDANT_SOURCE_DIR");
    return std::string(source ? source : ".") + "/tests/teach/fixtures/" + name;
}

inline QByteArray read_bytes(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

inline void write_bytes(const std::string& path, const QByteArray& content) {
    QFile file(QString::fromStdString(path));
    if (file.open(QIODevice::WriteOnly)) file.write(content);
}

// Runs /usr/bin/python3 with a script that reads its standard input; returns its standard
// output, or "python failed: ..." so that a comparison shows what went wrong.
inline QByteArray run_python(const QString& script, const QByteArray& input, const QStringList& arguments = {}) {
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + arguments);
    python.write(input);
    python.closeWriteChannel();
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        return "python failed: " + python.readAllStandardError();
    }
    return python.readAllStandardOutput();
}

// What Python's json.load followed by json.dumps(indent=4) makes of a teach file text.
inline QByteArray python_redump(const QByteArray& text) {
    return run_python(QStringLiteral("import json,sys\n"
                                     "sys.stdout.write(json.dumps(json.loads(sys.stdin.buffer.read().decode('utf-8')),"
                                     " indent=4))"),
                      text);
}

// The items of the file's record arrays (records, or the older layout's entries), each as its
// text, and the text around them.
struct FileBlocks {
    std::vector<QByteArray> items;
    QByteArray rest;
};

inline FileBlocks blocks_of(const QByteArray& text) {
    FileBlocks blocks;
    QByteArray* open = nullptr;
    for (const QByteArray& line : text.split('\n')) {
        if (open == nullptr && line == "        {") {
            blocks.items.emplace_back();
            open = &blocks.items.back();
        }
        (open != nullptr ? *open : blocks.rest) += line + '\n';
        if (open != nullptr && line.startsWith("        }")) open = nullptr;
    }
    return blocks;
}

// "" when the texts are equal, else the first line that differs, as written and as expected.
inline std::string first_difference(const QByteArray& written, const QByteArray& expected) {
    const QList<QByteArray> a = written.split('\n');
    const QList<QByteArray> b = expected.split('\n');
    for (int i = 0; i < std::max(a.size(), b.size()); ++i) {
        const QByteArray left = i < a.size() ? a[i] : QByteArray("(end)");
        const QByteArray right = i < b.size() ? b[i] : QByteArray("(end)");
        if (left != right)
            return "line " + std::to_string(i + 1) + ": " + left.toStdString() + " | " + right.toStdString();
    }
    return "";
}

}  // namespace pendant::test
