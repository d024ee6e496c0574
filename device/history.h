// The operation history: what operators did, shown in the history view as "time entry" and
// appended to a ring of three files of 10000 lines each ("history.txt", "history2.txt",
// "history3.txt", the one being filled named in "historyNum.txt") as "time data<TAB>entry".
// Thread rules: any thread may write; view lines from a worker thread are posted to the GUI
// thread, and file lines are written whole, one writer at a time.
#pragma once

#include "device/history_view.h"

#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace pendant {

// A history line that could not be saved; the text names the file and the fix.
class HistoryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class History {
public:
    static constexpr int kLinesPerFile = 10000;

    // `view` may be null (no view); the files live in `folder`.
    History(std::shared_ptr<HistoryView> view, QString folder);

    // Appends "time entry" to the view.
    void set_historyFile(const QString& entry, const QString& time);
    // Appends "time controllerData<TAB>entry" to the current history file, moving on to the
    // next file of the ring when the current one is full. HistoryError when the number file
    // holds something other than 1, 2 or 3 or a file cannot be written.
    void save_historyFile(const QString& entry, const QString& time);
    // Empties the view; the files are kept.
    void clear_historyFile();
    // The number of the file being filled, creating "historyNum.txt" with 1 when missing.
    [[nodiscard]] int check_historyNum();

    // The robot's serial number once the model identification has set it; "" before.
    void set_controllerData(const QString& serial);
    [[nodiscard]] QString controllerData() const;

    [[nodiscard]] static QString file_name(int number);
    [[nodiscard]] QString file_path(int number) const;

private:
    void show(const std::function<void(HistoryView&)>& change);
    [[nodiscard]] int read_number_locked();

    std::shared_ptr<HistoryView> view_;
    QString folder_;
    mutable std::mutex data_mutex_;
    // One writer at a time: two threads finding the same full file must not both move the ring
    // on. The program has one History per working folder (the main window's), shared by all.
    std::mutex files_mutex_;
    QString controller_data_;
};

}  // namespace pendant
