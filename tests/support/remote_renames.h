// A file put on the controller goes to a hidden temporary name beside its target and is then
// renamed onto it over the shell (mv, then ls to see it there). These helpers let a test state
// the puts and commands it expects by their real names, and check that each rename was made.
#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace pendant::test {

// "/d/.name.<hex>.part" -> "/d/name"; any other path as it is.
inline QString put_target(const QString& path) {
    static const QRegularExpression temporary(QStringLiteral("^(.*/)?\\.(.+)\\.[0-9a-f]+\\.part$"));
    const QRegularExpressionMatch m = temporary.match(path);
    return m.hasMatch() ? m.captured(1) + m.captured(2) : path;
}

// The remote commands without the renames of temporary names; a test failure for a temporary
// name in `puts` that was not renamed onto its target.
inline QStringList without_renames(const QStringList& commands, const QStringList& puts = {}) {
    for (const QString& put : puts) {
        if (put_target(put) == put) continue;
        const QString rename = QStringLiteral("mv -f -- '%1' '%2'").arg(put, put_target(put));
        EXPECT_TRUE(commands.contains(rename)) << put.toStdString() << " was not renamed onto its target";
    }
    static const QRegularExpression rename(QStringLiteral("^mv -f -- '(.*/)?\\..+\\.[0-9a-f]+\\.part' '.*'$"));
    QStringList kept;
    for (int i = 0; i < commands.size(); ++i) {
        if (rename.match(commands[i]).hasMatch()) {
            if (i + 1 < commands.size() && commands[i + 1].startsWith(QLatin1String("ls '"))) ++i;  // its check
            continue;
        }
        kept << commands[i];
    }
    return kept;
}

}  // namespace pendant::test
