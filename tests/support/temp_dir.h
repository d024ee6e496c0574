// A temporary folder for one test, removed with its content when the test ends.
#pragma once

#include <QDir>
#include <QTemporaryDir>
#include <QString>

namespace pendant::test {

class TempDir {
public:
    TempDir() { dir_.setAutoRemove(true); }
    [[nodiscard]] QString path() const { return dir_.path(); }
    [[nodiscard]] QString file(const QString& name) const { return QDir(dir_.path()).filePath(name); }
    [[nodiscard]] std::string file_std(const QString& name) const { return file(name).toStdString(); }

private:
    QTemporaryDir dir_;
};

}  // namespace pendant::test
