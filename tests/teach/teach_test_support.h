// Helpers shared by the teach tests: fixture paths, whole-file reads and writes, and the
// controller's own Python json module as the reference for the teach file text form.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstdlib>
#include <string>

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

}  // namespace pendant::test
