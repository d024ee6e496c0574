// A simulator of the benchmark's own, started through the simulator's CTest fixture script on
// free ports (the script reads its ready line) and stopped when the object goes. While it lives
// the test support finds it as a test run's fixture (PENDANT_SIM_FIXTURE_DIR).
// Thread rules: make and destroy it in one thread.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <stdexcept>

namespace pendant::bench {

class OwnSimulator {
public:
    OwnSimulator() {
        if (!run(QStringLiteral("start"))) throw std::runtime_error("could not start the simulator");
        qputenv("PENDANT_SIM_FIXTURE_DIR", dir_.path().toLocal8Bit());
    }
    ~OwnSimulator() { run(QStringLiteral("stop")); }
    OwnSimulator(const OwnSimulator&) = delete;
    OwnSimulator& operator=(const OwnSimulator&) = delete;

    // The fixture's folder: its settings, its control port and its sandbox.
    [[nodiscard]] QString folder() const { return dir_.path(); }

private:
    bool run(const QString& action) {
        QProcess fixture;
        fixture.setProcessChannelMode(QProcess::ForwardedChannels);
        fixture.start(QStringLiteral(PENDANT_PYTHON), {QStringLiteral(PENDANT_SOURCE_DIR "/sim/ctest_fixture.py"),
                                                       action, QStringLiteral("--dir"), dir_.path()});
        return fixture.waitForFinished(120000) && fixture.exitStatus() == QProcess::NormalExit &&
               fixture.exitCode() == 0;
    }
    QTemporaryDir dir_;
};

}  // namespace pendant::bench
