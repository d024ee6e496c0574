// EventsPage: the event log on screen for the service engineer. An active-alarms strip on top;
// the events newest first, filtered by kind and time range; the count per code for that range;
// beside them the chosen event's details and help; and the export of the range to a USB stick.
// It reads the log through its own database connection and never waits for the log's writer;
// while shown it reads it again every second, so new events and ended conditions show by
// themselves.
// Thread rules: GUI thread only; the export runs in a thread of its own and posts its outcome.
#pragma once

#include "device/event_store.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

class QButtonGroup;
class QLabel;
class QPushButton;
class QTableView;
class QTableWidget;
class QTimer;

namespace pendant {

class EventsModel;

struct EventsPageSetup {
    QString database;                 // the event log's file
    QString media_folder;             // where USB sticks are mounted
    std::function<QString()> serial;  // the robot's serial number ("" before it is known)
    // A message box with OK (the main window's); empty: logged only.
    std::function<void(const QString& title, const QString& text)> notice;
    // Opens the help viewer's event codes at a code; empty: no button.
    std::function<void(const QString& code)> open_code_help;
    // Milliseconds since the epoch; tests give their own.
    std::function<qint64()> now;
};

class EventsPage : public QWidget {
    Q_OBJECT

public:
    // The time ranges offered, in hours (0: all).
    static constexpr int kRangeHours[] = {1, 24, 24 * 7, 24 * 30, 0};
    // How often a shown page reads the log again for new events and ended conditions.
    static constexpr int kFollowMs = 1000;

    explicit EventsPage(EventsPageSetup setup, QWidget* parent = nullptr);
    ~EventsPage() override;

    // Reads the log again: active strip, counts and the first page of events.
    void refresh();
    // The chosen filter (kind and range as the buttons say, up to now).
    [[nodiscard]] events::EventFilter filter() const;
    // The export of the chosen range; its outcome comes as a notice.
    void export_range();
    // True while an export runs.
    [[nodiscard]] bool exporting() const { return export_running_; }
    // Shows above the list that the log keeps no events (`notice`), or hides that ("").
    void show_not_kept(const QString& notice);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void build();
    QPushButton* filter_button(const QString& name, const QString& text, QButtonGroup* group, int id);
    void refresh_active();
    // The timer's read: the active strip, and the list, counts and details when the log moved.
    void follow_log();
    // The counts per code and the total of the chosen range.
    void refresh_counts(const events::EventFilter& f);
    // The chosen event's details and help, with its raw request when Details is on.
    void show_details();
    void show_counts(const std::vector<events::CodeCount>& counts);
    void show_selected(const events::EventRecord* event);
    [[nodiscard]] bool open_store();
    [[nodiscard]] qint64 now() const;
    void notify(const QString& title, const QString& text);
    void export_finished(const QString& title, const QString& text);

    EventsPageSetup setup_;
    std::unique_ptr<events::EventStore> store_;
    EventsModel* model_ = nullptr;
    QLabel* active_ = nullptr;
    QLabel* not_kept_ = nullptr;
    QLabel* total_ = nullptr;
    QTableView* table_ = nullptr;
    QTableWidget* counts_ = nullptr;
    QLabel* help_ = nullptr;
    QPushButton* help_button_ = nullptr;
    QPushButton* raw_button_ = nullptr;  // Details: the raw request of a refused motion
    QPushButton* export_button_ = nullptr;
    QButtonGroup* kinds_ = nullptr;
    QButtonGroup* ranges_ = nullptr;
    QTimer* follow_timer_ = nullptr;
    QString selected_code_;
    std::optional<events::EventRecord> selected_;  // the event whose details are shown
    bool export_running_ = false;
    std::jthread export_thread_;  // last: joined before the page goes
};

}  // namespace pendant
