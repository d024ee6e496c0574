// The memo and the after-sales information: read from the working folder at start, the memo
// saved again on every change.
#include "ui/mainwindow/mainwindow.h"

#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>

#include "common/atomic_file.h"
#include "common/app_log.h"
#include "ui/shell/style.h"

namespace pendant {
namespace {

// Accepts both line endings: "a\r\nb\n" splits into "a\r", "b" and "", and comes back as "a" and
// "b". An empty file gives no lines.
QStringList file_lines(const QByteArray& content) {
    QStringList lines = QString::fromUtf8(content).split(QLatin1Char('\n'));
    // Only one empty entry is dropped, so blank lines the operator left at the end of the memo
    // survive.
    if (!lines.isEmpty() && lines.constLast().isEmpty()) lines.removeLast();  // the last line's end
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    }
    return lines;
}

// Ends every line with '\n', the last one too, which is the end file_lines takes off again. An
// empty memo arrives as one empty line and is stored as a single '\n'.
QByteArray as_file(const QStringList& lines) {
    QByteArray content;
    for (const QString& line : lines) content += line.toUtf8() + '\n';
    return content;
}

}  // namespace

// A missing file is first written from the default settings and then read like any other. If that
// write fails, the open below fails too and the labels keep their text.
void MainWindow::get_asInfo() {
    const QString path = QDir(setup_.working_folder).filePath(QStringLiteral("asInfo.txt"));
    if (!QFile::exists(path)) {
        const AfterSalesDefaults& defaults = setup_.settings.after_sales;
        try {
            write_file_atomically(path, as_file({defaults.company, defaults.email, defaults.phone, defaults.site}));
        } catch (const FileWriteError& e) {
            LOG_WARNING("MainWindow::get_asInfo: {}", e.what());
        }
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        LOG_WARNING("MainWindow::get_asInfo: cannot read {}: {}", path.toStdString(), file.errorString().toStdString());
        return;
    }
    const QStringList lines = file_lines(file.readAll());
    const char* const displays[] = {"companyEdit", "emailEdit", "phoneEdit", "siteEdit"};
    // The line order in the file is fixed: company, email, phone, site. A file with two lines
    // leaves phone and site blank, and lines past the fourth are ignored.
    for (int i = 0; i < 4; ++i) {
        widget<QLabel>(QString::fromLatin1(displays[i]))->setText(i < lines.size() ? lines.at(i) : QString());
    }
}

void MainWindow::set_memoFile() {
    const QString path = QDir(setup_.working_folder).filePath(QStringLiteral("memo.txt"));
    if (!QFile::exists(path)) {
        try {
            write_file_atomically(path, QByteArray());
        } catch (const FileWriteError& e) {
            LOG_WARNING("MainWindow::set_memoFile: {}", e.what());
        }
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        LOG_WARNING("memo file status error! ({}: {})", path.toStdString(), file.errorString().toStdString());
        return;
    }
    // Lines are appended to what the editor already holds, so this expects an empty editor.
    for (const QString& line : file_lines(file.readAll())) memoEdit_->appendPlainText(line);
}

void MainWindow::save_memoFile() {
    const QString path = QDir(setup_.working_folder).filePath(QStringLiteral("memo.txt"));
    try {
        // The whole memo is rewritten each time. A failed write is only logged, and the text stays
        // in the editor.
        write_file_atomically(path, as_file(memoEdit_->toPlainText().split(QLatin1Char('\n'))));
    } catch (const FileWriteError& e) {
        LOG_WARNING("MainWindow::save_memoFile: the memo is not saved: {}", e.what());
    }
}

// Any answer but Yes, or no message box to ask with, keeps the memo. Only the editor is emptied
// here; the file changes when save_memoFile next runs.
void MainWindow::clear_memoFile() {
    // The memo is gone for good once cleared: the operator confirms first.
    if (msg_box_ == nullptr ||
        msg_box_->Popup_MsgBox_Choice(QStringLiteral("Memo clear"), QStringLiteral("Do you want to clear the memo?")) !=
            QMessageBox::Yes) {
        return;
    }
    memoEdit_->clear();
}

}  // namespace pendant
