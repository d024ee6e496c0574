// plantctl against a broker of the test's own: the connection test with the configured login
// (accepted; a wrong password refused with the setting to check, never quoting it) and what
// would be published.
#include <gtest/gtest.h>

#include "tests/plant/plant_fixture.h"

#include <QFile>
#include <QProcess>

#include <sys/stat.h>

namespace pendant::test {
namespace {

struct ToolRun {
    int status = -1;
    QString out, err;
};

// Runs the executable whose path is in PENDANT_PLANTCTL and waits up to 30 seconds for it. The two
// output streams stay apart, so a test can require that a message came on stderr.
ToolRun plantctl(const QString& settings, const QStringList& args) {
    QProcess p;
    p.start(qEnvironmentVariable("PENDANT_PLANTCTL"), QStringList{QStringLiteral("--settings"), settings} + args);
    p.waitForFinished(30000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// Truncation makes each call replace the whole file, which the test relies on when it rewrites
// both ini files. A failed ASSERT leaves only this helper, and the caller runs on.
void write(const QString& path, const QString& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
    f.close();
    ::chmod(path.toLocal8Bit().constData(), 0600);
}

TEST(Plantctl, TestsTheConnectionAndShowsWhatWouldBePublished) {
    Broker broker;
    HostApp host(broker);
    TempDir dir;
    const QString ini = dir.file(QStringLiteral("pendant.ini"));
    write(ini, QStringLiteral("[plant]\nbroker=%1\ngroup_id=cell-2\nedge_node_id=tp-9\nusername=%2\n")
                   .arg(broker.url(), kBrokerUser));
    struct Row {
        const char* what;
        QString password;
        int status;
        const char* said;
    };
    // The exit status tells the outcomes apart: 0 for an accepted login, 1 for a refused one.
    for (const Row& row : {Row{"right password", broker.password(), 0, "connected to"},
                           Row{"wrong password", QStringLiteral("wrong-secret"), 1, "refused the login"}}) {
        SCOPED_TRACE(row.what);
        // Only the path of pendant.ini is passed to plantctl; the password reaches it through this
        // file in the same folder.
        write(dir.file(QStringLiteral("credentials.ini")), QStringLiteral("plant_password=%1\n").arg(row.password));
        const ToolRun run = plantctl(ini, {QStringLiteral("test")});
        EXPECT_EQ(run.status, row.status) << run.err.toStdString();
        EXPECT_TRUE((run.out + run.err).contains(QString::fromLatin1(row.said))) << (run.out + run.err).toStdString();
        // Holds for the accepted password as well as the refused one, on either stream.
        EXPECT_FALSE((run.out + run.err).contains(row.password));
    }
    // Leaves time for a late message to arrive before the check for none, which covers both runs
    // above.
    host.collect(300);
    EXPECT_TRUE(host.messages().empty()) << "the connection test published " << host.messages().size();

    // credentials.ini still holds the wrong password of the last row, so show has to succeed
    // without a valid login.
    const ToolRun shown = plantctl(ini, {QStringLiteral("show")});
    EXPECT_EQ(shown.status, 0) << shown.err.toStdString();
    // The topics are built from the ini values: group cell-2 and node tp-9 give
    // spBv1.0/cell-2/NBIRTH/tp-9.
    for (const char* line : {"spBv1.0/cell-2/NBIRTH/tp-9", "spBv1.0/cell-2/NDEATH/tp-9", "bdSeq", "Position/X",
                             "Emergency Stop", "spBv1.0/cell-2/DCMD/tp-9/#"}) {
        EXPECT_TRUE(shown.out.contains(QString::fromLatin1(line))) << line << "\n" << shown.out.toStdString();
    }
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("plant_outbox.db")))) << "show made a store";

    // An unsupported URL scheme is a settings error: status 2, unlike the 1 of a refused login,
    // with the section and key named on stderr.
    write(ini, QStringLiteral("[plant]\nbroker=ftp://somewhere\n"));
    const ToolRun bad = plantctl(ini, {QStringLiteral("show")});
    EXPECT_EQ(bad.status, 2);
    EXPECT_TRUE(bad.err.contains(QStringLiteral("plant/broker"))) << bad.err.toStdString();
}

}  // namespace
}  // namespace pendant::test
