// EventsModel: the Events page's table of events, newest first, read from the event log a page
// of rows at a time as the operator scrolls (the view asks for more), so a full log opens as
// fast as an empty one.
// Thread rules: GUI thread only (it reads through the GUI thread's own database connection).
#pragma once

#include "device/event_store.h"

#include <QAbstractTableModel>

#include <vector>

namespace pendant {

class EventsModel : public QAbstractTableModel {
    Q_OBJECT

public:
    static constexpr int kPageRows = 100;
    enum Column { Start, Duration, Kind, Code, Text, ColumnCount };

    explicit EventsModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    // Shows the events of `filter` from `store` (null: none); the first page is read at once.
    void show(const events::EventStore* store, const events::EventFilter& filter);
    [[nodiscard]] const events::EventRecord* event_at(int row) const;
    [[nodiscard]] const events::EventFilter& filter() const { return filter_; }
    // The row of the event `id` among those read; -1 when it is not.
    [[nodiscard]] int row_of(qint64 id) const;
    // Reads the log again where it may have moved: new events go on top, and the rows of
    // conditions that have ended since get their end. True when a row came or changed. Throws
    // events::EventStoreError when the log cannot be read.
    bool follow();

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation,
                                      int role = Qt::DisplayRole) const override;
    [[nodiscard]] bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    // Appends a page read from the log.
    void take_page(std::vector<events::EventRecord> page);

    const events::EventStore* store_ = nullptr;
    events::EventFilter filter_;
    std::vector<events::EventRecord> rows_;
    bool more_ = false;
};

// "1.5 s", "2 min 05 s", "1 h 02 min"; "active" for an event still open; "" for a moment's.
[[nodiscard]] QString duration_text(const events::EventRecord& event);

}  // namespace pendant
