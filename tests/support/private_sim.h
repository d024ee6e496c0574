// A simulator of the test's own, started beside the CTest fixture's one in a private folder;
// the test may stop it. It stops when the object goes.
#pragma once

#include "common/settings.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>

namespace pendant::test {

class PrivateSim {
public:
    PrivateSim() { EXPECT_EQ(fixture("start"), 0); }
    ~PrivateSim() { fixture("stop"); }
    PrivateSim(const PrivateSim&) = delete;
    PrivateSim& operator=(const PrivateSim&) = delete;

    // Runs the fixture script's `command` ("start", "stop") on this simulator; its exit status.
    int fixture(const char* command) {
        return QProcess::execute(QStringLiteral("/usr/bin/python3"),
                                 {qEnvironmentVariable("PENDANT_SOURCE_DIR") + QStringLiteral("/sim/ctest_fixture.py"),
                                  QString::fromLatin1(command), QStringLiteral("--dir"), dir_.path()});
    }
    [[nodiscard]] PendantSettings settings() const { return load_settings(dir_.file(QStringLiteral("pendant.ini"))); }
    [[nodiscard]] QString folder() const { return dir_.path(); }

private:
    TempDir dir_;
};

}  // namespace pendant::test
