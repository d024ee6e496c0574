/*
 * Feeds the view and the file ring by separate paths: view changes go through show(), which runs
 * them at once or posts them to the GUI thread, while save_historyFile() does its disk work in the
 * calling thread. Each save reads the number file and counts the current file's lines afresh, so
 * no ring position is kept in memory and a restart resumes from what is on disk. files_mutex_
 * covers that whole sequence up to the append; data_mutex_ guards just the controller data.
 */
#include "history.h"

#include "common/atomic_file.h"
#include "common/gui_post.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>

#include <algorithm>

namespace pendant {
namespace {

struct LineCount {
    qint64 lines = 0;
    bool ends_with_line_end = true;
};

// Counts line ends block by block, so a large file is never held in memory whole. An unfinished
// last line counts too: "a\nb" gives 2 lines with ends_with_line_end false.
LineCount count_lines(const QString& path) {
    LineCount count;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return count;  // a missing file holds no lines
    char buffer[65536];
    // Starting from a line end makes an empty file come out as 0 lines with nothing left to
    // finish.
    char last = '\n';
    for (qint64 n; (n = file.read(buffer, sizeof buffer)) > 0;) {
        count.lines += std::count(buffer, buffer + n, '\n');
        last = buffer[n - 1];
    }
    count.ends_with_line_end = last == '\n';
    if (!count.ends_with_line_end) ++count.lines;
    return count;
}

}  // namespace

History::History(std::shared_ptr<HistoryView> view, QString folder)
    : view_(std::move(view)), folder_(std::move(folder)) {}

QString History::file_name(int number) {
    return number == 1 ? QStringLiteral("history.txt") : QStringLiteral("history%1.txt").arg(number);
}

QString History::file_path(int number) const { return QDir(folder_).filePath(file_name(number)); }

void History::show(const std::function<void(HistoryView&)>& change) {
    if (!view_) return;
    const QCoreApplication* app = QCoreApplication::instance();
    // Without an application object there is no GUI thread to post to, so the change runs in the
    // caller's thread.
    if (app == nullptr || QThread::currentThread() == app->thread()) {
        change(*view_);
        return;
    }
    // The posted call owns copies of the view pointer and the change, so it does not depend on
    // this History still existing.
    post_to_gui([view = view_, change] { change(*view); });
}

void History::set_historyFile(const QString& entry, const QString& time) {
    const QString line = time + QLatin1Char(' ') + entry;
    show([line](HistoryView& view) { view.append_line(line); });
}

void History::clear_historyFile() {
    show([](HistoryView& view) { view.clear(); });
}

void History::set_controllerData(const QString& serial) {
    std::lock_guard lock(data_mutex_);
    controller_data_ = serial;
}

QString History::controllerData() const {
    std::lock_guard lock(data_mutex_);
    return controller_data_;
}

int History::check_historyNum() {
    std::lock_guard lock(files_mutex_);
    return read_number_locked();
}

// The caller must hold files_mutex_. The mutex is not recursive, so save_historyFile() calls this
// and not check_historyNum().
int History::read_number_locked() {
    const QString path = QDir(folder_).filePath(QStringLiteral("historyNum.txt"));
    QFile file(path);
    if (!file.exists()) write_file_atomically(path, "1\n");
    if (!file.open(QIODevice::ReadOnly)) {
        throw HistoryError("Cannot read " + path.toStdString() + ": " + file.errorString().toStdString() +
                           ": check its permissions");
    }
    const QByteArray first = file.readLine().trimmed();
    if (first == "1" || first == "2" || first == "3") return first.toInt();
    throw HistoryError(path.toStdString() + " holds \"" + first.left(20).toStdString() +
                       "\" instead of 1, 2 or 3: write the number of the history file being filled into it");
}

void History::save_historyFile(const QString& entry, const QString& time) {
    // controllerData() has released data_mutex_ before files_mutex_ is taken, so the two locks are
    // never nested.
    const QByteArray line = (time + QLatin1Char(' ') + controllerData() + QLatin1Char('\t') + entry).toUtf8() + '\n';
    std::lock_guard lock(files_mutex_);
    // The second pass always finds the freshly emptied next file.
    for (int pass = 0; pass < 2; ++pass) {
        const int number = read_number_locked();
        const QString path = file_path(number);
        const LineCount count = count_lines(path);
        if (count.lines >= kLinesPerFile) {
            // 1 leads to 2, 2 to 3, and 3 back to 1.
            const int next = number % 3 + 1;
            write_file_atomically(QDir(folder_).filePath(QStringLiteral("historyNum.txt")),
                                  QByteArray::number(next) + '\n');
            // The next file may still hold a full earlier round; unless it is emptied, the second
            // pass would find it full again.
            write_file_atomically(file_path(next), QByteArray());
            continue;
        }
        QFile file(path);
        // A line cut short (for example by a power loss) must not swallow the next entry.
        const QByteArray text = count.ends_with_line_end ? line : '\n' + line;
        // The flush makes a buffered write error show up here, while it can still be reported.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(text) != text.size() || !file.flush()) {
            throw HistoryError("Cannot append to " + path.toStdString() + ": " + file.errorString().toStdString());
        }
        return;
    }
    throw HistoryError("The history files in " + folder_.toStdString() + " could not be advanced");
}

}  // namespace pendant
