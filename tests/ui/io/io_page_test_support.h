// The I/O page tests' fixture: the main form loaded from the staged run-time tree, an IOSet
// showing its refresh on the form's indicators, with its own address maps and a history in a
// temporary folder, and the I/O page's switches on it with a status label.
#pragma once

#include "device/history.h"
#include "io/IO_Control.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/ui_test_support.h"
#include "ui/widgets/form_loader.h"
#include "ui/io/io_page.h"
#include "ui/io/io_page_indicators.h"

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
        indicators = std::make_unique<IoPageIndicators>(form->root());
        io = std::make_unique<IOSet>(link, maps, indicators.get(), history.get(),
                                     [] { return QStringLiteral("2026-01-02 03:04:05"); });
        page = std::make_unique<IoPage>(*io, form->root(), [this](const QString& text) { status.setText(text); });
        io->set_model(QStringLiteral("HXK"));
    }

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
    io::IoMaps maps;
    std::unique_ptr<IoPageIndicators> indicators;
    std::unique_ptr<IOSet> io;
    std::unique_ptr<IoPage> page;
};

}  // namespace pendant::test
