// The I/O tests' fixture: the main form loaded from the staged run-time tree, an IOSet on it
// with a status label and a history in a temporary folder, and the address maps reset.
#pragma once

#include "device/history.h"
#include "io/IO_Control.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/ui_test_support.h"
#include "ui/form_loader.h"

#include <QAbstractButton>
#include <QFile>
#include <QLabel>

#include <memory>

namespace pendant::test {

class IoFormTest : public StageTest {
protected:
    void SetUp() override {
        StageTest::SetUp();
        form = std::make_unique<ui::Form>(ui::Form::load(QStringLiteral("TP_9.ui")));
        history = std::make_unique<History>(nullptr, dir.path());
        io = std::make_unique<IOSet>(link, form->root(), &status, history.get(), [] { return QStringLiteral("2026-01-02 03:04:05"); });
        for (auto& s : io::DO_Status) s.store(0);
        for (auto& s : io::AO_Status) s.store(0);
        io->set_model(QStringLiteral("HXK"));
    }
    void TearDown() override { io::apply_model_maps(""); }

    [[nodiscard]] QAbstractButton* button(const QString& name) const {
        return form->root()->findChild<QAbstractButton*>(name);
    }
    [[nodiscard]] QString history_text() const {
        QFile file(QDir(dir.path()).filePath(History::file_name(1)));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    ControllerLink link;
    TempDir dir;
    QLabel status;
    std::unique_ptr<ui::Form> form;
    std::unique_ptr<History> history;
    std::unique_ptr<IOSet> io;
};

}  // namespace pendant::test
