// The pendant's link probe with a stand-in for sudo: a sudo that wants a password is reported
// once and the command-port probe takes over; a quick answer still paces the probe.
#include "app/link_probe.h"

#include <gtest/gtest.h>

#include <QFile>

#include <atomic>
#include <chrono>

#include "tests/support/temp_dir.h"

namespace pendant {
namespace {

using namespace std::chrono_literals;

// Returns the full path of a shell script made of the shebang line plus body, so body has to bring
// its own newlines. The file is closed before anything runs it, because Linux refuses to execute a
// file still open for writing, and the owner's execute bit is what lets the path be started as a
// program.
QString write_script(const test::TempDir& dir, const QString& name, const QByteArray& body) {
    const QString path = dir.file(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n" + body);
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

TEST(LinkProbe, ASudoThatWantsAPasswordHandsOverToTheFallbackAndIsAskedOnce) {
    test::TempDir dir;
    const QString calls = dir.file(QStringLiteral("calls"));
    // Each run appends one line to the calls file before failing, so counting newlines there
    // counts how often this sudo was started.
    const QString sudo = write_script(dir, QStringLiteral("sudo"),
                                      "echo x >> '" + calls.toLocal8Bit() +
                                          "'\n"
                                          "echo 'sudo: a password is required' >&2\nexit 1\n");
    std::atomic<int> fallback_calls{0};
    const LinkProbe probe = ping_probe(
        QStringLiteral("127.0.0.1"),
        [&fallback_calls](const std::stop_token&) {
            ++fallback_calls;
            return true;
        },
        PingProbeOptions{sudo, 1ms});
    const std::stop_source stop;
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(probe(stop.get_token())) << "a configuration error is not a lost link";
    // Three probes give three fallback calls but one logged sudo run, so the first probe already
    // falls back within the same call and the later two skip sudo.
    EXPECT_EQ(fallback_calls.load(), 3);
    QFile log(calls);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(log.readAll().count('\n'), 1);
}

TEST(LinkProbe, AQuickAnswerIsPacedAndAFailureIsAFailure) {
    test::TempDir dir;
    const std::stop_source stop;
    const LinkProbe answering = ping_probe(
        QStringLiteral("127.0.0.1"), {}, PingProbeOptions{write_script(dir, QStringLiteral("ok"), "exit 0\n"), 300ms});
    // The script exits at once, so nearly all of the measured 300 ms has to be the probe's own
    // wait.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(answering(stop.get_token()));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);

    // Exit status 1 again, but without the password message and with an empty fallback, so the
    // probe itself has to answer false.
    const LinkProbe failing = ping_probe(
        QStringLiteral("127.0.0.1"), {},
        PingProbeOptions{write_script(dir, QStringLiteral("no"), "echo 'ping: unreachable' >&2\nexit 1\n"), 1ms});
    EXPECT_FALSE(failing(stop.get_token()));
}

}  // namespace
}  // namespace pendant
