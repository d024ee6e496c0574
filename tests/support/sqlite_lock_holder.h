// Another process holding a write lock on an SQLite database until the test lets go: a Python
// sqlite3 connection in an exclusive transaction, as a backup or a service tool would hold it.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace pendant::test {

class SqliteLockHolder {
public:
    // Locks `path` (creating it when missing); false when the lock could not be taken.
    bool lock(const QString& path) {
        process_.start(QStringLiteral("/usr/bin/python3"),
                       QStringList{QStringLiteral("-c"),
                                   QStringLiteral("import sqlite3, sys\n"
                                                  "c = sqlite3.connect(sys.argv[1], isolation_level=None, timeout=30)\n"
                                                  "c.execute('BEGIN EXCLUSIVE')\n"
                                                  "print('locked', flush=True)\n"
                                                  "sys.stdin.readline()\n"
                                                  "c.execute('ROLLBACK')\n"),
                                   path});
        if (!process_.waitForStarted(10000)) return false;
        while (!process_.canReadLine()) {
            if (!process_.waitForReadyRead(20000)) return false;
        }
        return process_.readLine().trimmed() == "locked";
    }
    // Ends the transaction and the process.
    void release() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.write("\n");
        process_.closeWriteChannel();
        if (!process_.waitForFinished(10000)) process_.kill();
        process_.waitForFinished(5000);
    }
    ~SqliteLockHolder() { release(); }

private:
    QProcess process_;
};

}  // namespace pendant::test
