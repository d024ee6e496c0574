// Two figures, each the best of several runs in the real main window against a simulator:
//  1. the teaching page opening a 10,000-record teach file (read, teach data built, position
//     table filled and painted) against building the teach data from the same file alone
//     (goal: at most 3 times);
//  2. a Replace in a 10 MB teach file (teach the position, save with fsync) with and without
//     keeping the previous version and recording what changed (goal: under 50 ms added), and
//     the steps of keeping a version one by one.
#include "bench/support/teaching_rig.h"
#include "bench/support/synthetic_teach_file.h"
#include "common/atomic_file.h"
#include "teach/teach_document.h"
#include "teach/teach_labels.h"
#include "teach/teach_versions.h"
#include "teach/teaching.h"
#include "teach/temp_teach_data.h"
#include "tests/support/shared_objects.h"
#include "ui/widgets/fonts.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/widgets/resource_paths.h"
#include "ui/teaching/teaching_page_store.h"

#include <QApplication>
#include <QStackedWidget>
#include <QTableWidget>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

using namespace pendant;
using namespace pendant::teach;

double best_ms(int runs, const std::function<void()>& prepare, const std::function<void()>& work) {
    double best = 1e300;
    for (int run = 0; run < runs; ++run) {
        prepare();
        const auto start = bench::Clock::now();
        work();
        best = std::min(best, std::chrono::duration<double, std::milli>(bench::Clock::now() - start).count());
    }
    return best;
}

int run() {
    bench::OwnSimulator simulator;
    test::SimControl sim;
    QDir stage(QStringLiteral(PENDANT_STAGE_DIR));
    stage.mkpath(QStringLiteral("dist"));
    QDir::setCurrent(stage.filePath(QStringLiteral("dist")));
    static_cast<void>(ui::register_pendant_fonts(ui::font_dir()));
    QTemporaryDir working;
    QFile::copy(QStringLiteral("org"), QDir(working.path()).filePath(QStringLiteral("org")));

    const PendantSettings settings = sim.settings();
    test::SharedObjects shared;
    auto robot = std::make_shared<Robot>(settings.controller_host.toStdString(), settings.command_port);
    // Opened off the GUI thread, as the program's start-up opens it.
    if (!test::off_gui_thread([&robot] { return robot->open(); }))
        throw std::runtime_error("no command channel to the simulator");
    shared.link.rb.store(robot);
    shared.link.rb_opened.store(true);
    MainWindow window(MainWindowSetup{shared.state(), settings, working.path(), {}, {}});
    if (!window.construction_error().isEmpty()) throw std::runtime_error(window.construction_error().toStdString());
    window.show();
    window.widget<QStackedWidget>(QStringLiteral("pageList"))
        ->setCurrentWidget(window.widget<QWidget>(QStringLiteral("teachingPage")));
    window.widget<QStackedWidget>(QStringLiteral("tchPosBox"))->setCurrentIndex(0);
    auto* table = window.widget<QTableWidget>(QStringLiteral("tchFileTblWgt"));

    const std::string name = "bench_big";
    const QString local = window.TeachData()->local_path(name);
    const std::string text = pendant::bench::synthetic_teach_file(10000);
    write_file_atomically(local, QByteArray::fromStdString(text));
    const std::string path = local.toStdString();
    const int runs = 5;

    const double load = best_ms(
        runs, [] {}, [&] { tempTeachData data(path); });
    const double page = best_ms(
        runs, [&] { window.td.reset(); },
        [&] {
            window.td = std::make_unique<tempTeachData>(path);
            window.hooks().redraw_position_table();
            table->repaint();
            QApplication::processEvents();
        });
    std::printf("Opening a 10,000-record teach file (%.1f MB)\n", static_cast<double>(text.size()) / 1e6);
    std::printf("  teach data alone             %9.1f ms\n", load);
    std::printf("  teaching page, table shown   %9.1f ms   ratio %.2f (goal <= 3)\n", page, page / load);

    // A Replace: the teach of the current row and the save (fsync included), as Replace_select
    // does before the upload; the upload is the same with or without versions and left out.
    window.td = std::make_unique<tempTeachData>(path);
    window.td->setCurIndex(5000);
    const auto reset_file = [&] { write_file_atomically(local, QByteArray::fromStdString(text)); };
    const double plain = best_ms(runs, reset_file, [&] { window.td->replace(0); });
    const double kept = best_ms(runs, reset_file, [&] {
        const KeptVersion version = keep_previous_version(window, name, "Replace");
        window.td->replace(0);
        record_outcome(window, version, StoreOutcome::Stored);
    });
    // Where the added time goes.
    {
        TeachVersions* store = window.teach_versions();
        const double link = best_ms(
            runs, [] {}, [&] { store->keep_file(name, local, {}); });
        TeachFileContents copy;
        const double copying = best_ms(
            runs, [] {}, [&] { copy = window.td->get_ztf().contents(); });
        std::vector<FieldChange> changes;
        const double diffing = best_ms(
            runs, [] {}, [&] { changes = teach_changes(copy, window.td->get_ztf().contents()); });
        const double outcome = best_ms(
            runs, [] {}, [&] { store->set_outcome(name, 1, changes, UploadResult::Sent); });
        std::printf("Keeping a version of the same file, by step\n");
        std::printf("  previous content kept        %9.1f ms\n", link);
        std::printf("  teach data copied            %9.1f ms\n", copying);
        std::printf("  changed fields found         %9.1f ms\n", diffing);
        std::printf("  outcome recorded             %9.1f ms\n", outcome);
    }
    std::printf("Replace in the same file\n");
    std::printf("  without keeping a version    %9.1f ms\n", plain);
    std::printf("  keeping the previous version %9.1f ms   added %.1f ms (goal < 50)\n", kept, kept - plain);
    window.td.reset();
    shared.link.rb.store(nullptr);
    shared.link.rb_opened.store(false);
    robot->close();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    try {
        return run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "teach_versions_bench: %s\n", e.what());
        return 1;
    }
}
