/*
 * Covers the two outlets of a History: save_historyFile appends an entry to a ring of three files,
 * and set_historyFile shows it in a view. historyNum.txt names the file in use; once that file is
 * full, the next save moves the number on and starts the next file afresh. The outlets work
 * independently, so file tests pass a null view and view tests expect no file. Views belong to the
 * GUI thread, and lines from other threads reach them through the event loop.
 */
#include "device/history.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextEdit>
#include <QThread>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

using pendant::History;
using pendant::HistoryError;
using pendant::HistoryView;
using pendant::test::TempDir;

QByteArray read_file(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void write_file(const QString& path, const QByteArray& content) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// Every line ends in a newline, so the number of newlines equals the number of lines, which is how
// the tests measure a file.
QByteArray lines(int count, const char* text = "old") {
    QByteArray out;
    for (int i = 0; i < count; ++i) out += QByteArray(text) + ' ' + QByteArray::number(i) + '\n';
    return out;
}

// Keeps what the view was shown, and whether it was always touched in the GUI thread.
class RecordingView final : public HistoryView {
public:
    void append_line(const QString& line) override {
        check_thread();
        shown.append(line);
    }
    void clear() override {
        check_thread();
        shown.clear();
    }
    QStringList shown;
    // Once set, it stays set, so a single access from a wrong thread shows at the end of a test.
    bool off_gui_thread = false;

private:
    void check_thread() {
        if (QThread::currentThread() != QCoreApplication::instance()->thread()) off_gui_thread = true;
    }
};

TEST(History, FirstSaveCreatesTheNumberFileAndWritesTheFirstFile) {
    TempDir dir;
    History history(nullptr, dir.path());
    history.save_historyFile("login engineer admin", "2024-03-05 09:07:30");
    EXPECT_EQ(read_file(dir.file("historyNum.txt")), "1\n");
    // Before the model identification the controller data is empty: time, blank, tab, entry.
    EXPECT_EQ(read_file(dir.file("history.txt")), "2024-03-05 09:07:30 \tlogin engineer admin\n");
    // The controller data goes into entries saved from here on; the line already written keeps its
    // empty field.
    history.set_controllerData("SN-0042");
    history.save_historyFile("io DO3 ON", "2024-03-05 09:07:31");
    EXPECT_EQ(read_file(dir.file("history.txt")),
              "2024-03-05 09:07:30 \tlogin engineer admin\n2024-03-05 09:07:31 SN-0042\tio DO3 ON\n");
}

TEST(History, AFullFileMovesTheRingOn) {
    struct Case {
        QByteArray number;
        int full_file;
        int next_file;
    };
    // 1 -> 2, 2 -> 3, and the third file wraps to the first.
    for (const Case& c : {Case{"1\n", 1, 2}, Case{"2\n", 2, 3}, Case{"3\n", 3, 1}}) {
        TempDir dir;
        History history(nullptr, dir.path());
        write_file(dir.file("historyNum.txt"), c.number);
        write_file(history.file_path(c.full_file), lines(History::kLinesPerFile));
        // Left over from an earlier round of the ring. These 1234 lines must be gone afterwards,
        // because the file is started again and not appended to. The full file stays as it was.
        write_file(history.file_path(c.next_file), lines(1234, "older round"));
        history.save_historyFile("jog +X Button Pressed", "2024-03-05 09:07:30");
        EXPECT_EQ(read_file(dir.file("historyNum.txt")), QByteArray::number(c.next_file) + '\n');
        EXPECT_EQ(read_file(history.file_path(c.full_file)), lines(History::kLinesPerFile));
        EXPECT_EQ(read_file(history.file_path(c.next_file)), "2024-03-05 09:07:30 \tjog +X Button Pressed\n");
    }
}

TEST(History, ANearlyFullFileTakesItsLastLine) {
    TempDir dir;
    History history(nullptr, dir.path());
    // One line short of full, and without a number file, so file 1 is in use. The save fills it
    // exactly, and the ring stays put until there is another entry to write.
    write_file(dir.file("history.txt"), lines(History::kLinesPerFile - 1));
    history.save_historyFile("last", "t");
    EXPECT_EQ(read_file(dir.file("history.txt")).count('\n'), History::kLinesPerFile);
    EXPECT_EQ(history.check_historyNum(), 1);
    EXPECT_FALSE(QFile::exists(dir.file("history2.txt")));
}

TEST(History, ABadNumberFileFailsTheSave) {
    // The number must be 1, 2 or 3. An empty number file is an error, whereas a missing one means
    // a first start. The save fails before any history file is created.
    for (const QByteArray& content : {QByteArray("4\n"), QByteArray(""), QByteArray("two\n")}) {
        TempDir dir;
        History history(nullptr, dir.path());
        write_file(dir.file("historyNum.txt"), content);
        EXPECT_THROW(history.save_historyFile("x", "t"), HistoryError) << content.toStdString();
        EXPECT_FALSE(QFile::exists(dir.file("history.txt")));
    }
}

TEST(History, ALineCutShortDoesNotSwallowTheNextEntry) {
    TempDir dir;
    History history(nullptr, dir.path());
    // The last line lacks its newline, as after a power cut during a write. The save has to add
    // one first, or t3 would run on from the cut line.
    write_file(dir.file("history.txt"), "t1 \tcomplete\nt2 \tcut sh");
    history.save_historyFile("next", "t3");
    EXPECT_EQ(read_file(dir.file("history.txt")), "t1 \tcomplete\nt2 \tcut sh\nt3 \tnext\n");
}

TEST(History, ViewLinesAndClear) {
    TempDir dir;
    auto view = std::make_shared<RecordingView>();
    History history(view, dir.path());
    history.set_historyFile("io DO3 ON", "2024-03-05 09:07:30");
    // A view line has one blank between time and entry, without the tab and the controller data of
    // the file line.
    EXPECT_EQ(view->shown, QStringList{"2024-03-05 09:07:30 io DO3 ON"});
    history.clear_historyFile();
    EXPECT_TRUE(view->shown.isEmpty());
    EXPECT_FALSE(QFile::exists(dir.file("history.txt")));  // the view alone never touches the files
}

TEST(History, TextWidgetsShowEntriesAsPlainText) {
    TempDir dir;
    QPlainTextEdit plain;
    QTextEdit rich;
    // Both widgets are driven through the same interface. Entries containing tags or an ampersand
    // must come out literally, also in QTextEdit, which could otherwise take them for rich text.
    for (const auto& view : {pendant::history_view_for(&plain), pendant::history_view_for(&rich)}) {
        History history(view, dir.path());
        history.set_historyFile("<b>tool</b> & 1", "t1");
        history.set_historyFile("second", "t2");
    }
    EXPECT_EQ(plain.toPlainText(), "t1 <b>tool</b> & 1\nt2 second");
    EXPECT_EQ(rich.toPlainText(), "t1 <b>tool</b> & 1\nt2 second");
}

TEST(History, ConcurrentWritersNeverMixLinesAndMoveTheRingOnce) {
    TempDir dir;
    auto view = std::make_shared<RecordingView>();
    History history(view, dir.path());
    history.set_controllerData("SN-7");
    // The first file is 100 lines short of full, so the writers race across the rotation.
    write_file(dir.file("history.txt"), lines(History::kLinesPerFile - 100));
    constexpr int kThreads = 6;
    constexpr int kEach = 150;
    std::vector<std::thread> writers;
    std::atomic<int> failures{0};
    for (int t = 0; t < kThreads; ++t) {
        writers.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                try {
                    // Thread and entry number make each line unique, and the run of 40 x shows up
                    // a line that was cut or mixed with another.
                    const QString entry = QStringLiteral("writer %1 entry %2 %3").arg(t).arg(i).arg(QString(40, 'x'));
                    history.set_historyFile(entry, "2024-03-05 09:07:30");
                    history.save_historyFile(entry, "2024-03-05 09:07:30");
                } catch (...) {
                    ++failures;
                }
            }
        });
    }
    for (auto& w : writers) w.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(history.check_historyNum(), 2);
    EXPECT_EQ(read_file(dir.file("history.txt")).count('\n'), History::kLinesPerFile);

    const QRegularExpression line_form(QStringLiteral("^2024-03-05 09:07:30 SN-7\\twriter (\\d) entry (\\d+) x{40}$"));
    std::set<QString> seen;
    // Skips the lines written beforehand and keeps the last 100, which came from the writers.
    const QByteArray tail = read_file(dir.file("history.txt")).split('\n').mid(History::kLinesPerFile - 100).join('\n');
    for (const QByteArray& file : {tail, read_file(dir.file("history2.txt"))}) {
        for (const QString& line : QString::fromUtf8(file).split('\n', Qt::SkipEmptyParts)) {
            EXPECT_TRUE(line_form.match(line).hasMatch()) << line.toStdString();
            seen.insert(line);
        }
    }
    // The set drops repeats, so a lost or doubled entry would leave fewer than 900 different
    // lines.
    EXPECT_EQ(seen.size(), std::size_t(kThreads * kEach));

    // View lines from the writers reach the view in the GUI thread only.
    QCoreApplication::processEvents();
    // The writers' lines wait in the event queue until processEvents runs; without that call the
    // view would still lack them here.
    EXPECT_EQ(view->shown.size(), kThreads * kEach);
    EXPECT_FALSE(view->off_gui_thread);
}

}  // namespace
