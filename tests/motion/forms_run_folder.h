// A private working folder for tests of dialogs that load their forms from "../_uiFiles" (the
// run-time layout): <tmp>/_uiFiles and <tmp>/image link to the source forms and pictures, and
// <tmp>/dist is the current folder while the object lives.
#pragma once

#include "tests/support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <cstdlib>

namespace pendant::test {

inline QString source_dir() { return QString::fromLocal8Bit(std::getenv("PENDANT_SOURCE_DIR")); }
inline QString source_forms_dir() { return source_dir() + QStringLiteral("/_uiFiles"); }

class FormsRunFolder {
public:
    FormsRunFolder() : previous_(QDir::currentPath()) {
        QFile::link(source_forms_dir(), dir_.file(QStringLiteral("_uiFiles")));
        QFile::link(source_dir() + QStringLiteral("/image"), dir_.file(QStringLiteral("image")));
        QDir(dir_.path()).mkdir(QStringLiteral("dist"));
        QDir::setCurrent(working_folder());
    }
    ~FormsRunFolder() { QDir::setCurrent(previous_); }
    FormsRunFolder(const FormsRunFolder&) = delete;
    FormsRunFolder& operator=(const FormsRunFolder&) = delete;

    [[nodiscard]] QString working_folder() const { return dir_.file(QStringLiteral("dist")); }

private:
    TempDir dir_;
    QString previous_;
};

}  // namespace pendant::test
