// Small file and error helpers shared by the tests of remote copies: whole-file reads and
// writes, file times, and the message of an expected exception.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>

#include <ctime>
#include <functional>
#include <string>

namespace pendant::test {

// A fixed old file time (2020-01-02 03:04:05 UTC), far from any copy's own time.
inline constexpr time_t kOldTime = 1577934245;

// Writes `content` as the whole file, making its folder first.
inline void write_file(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(content);
}

// The whole file; "<missing>" when it cannot be read, so a comparison names the cause.
inline QByteArray read_file(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

inline void set_old_time(const QString& path) {
    const timeval old[2] = {{kOldTime, 0}, {kOldTime, 0}};
    ::utimes(QFile::encodeName(path).constData(), old);
}

inline time_t mtime_of(const QString& path) {
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mtim.tv_sec;
}

// The message of the `Error` that `action` raises; a test failure when it raises none.
template <typename Error>
std::string message_of(const std::function<void()>& action) {
    try {
        action();
    } catch (const Error& e) {
        return e.what();
    }
    ADD_FAILURE() << "no error raised";
    return {};
}

inline bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace pendant::test
