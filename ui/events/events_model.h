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

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation,
                                      int role = Qt::DisplayRole) const override;
    [[nodiscard]] bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    const events::EventStore* store_ = nullptr;
    events::EventFilter filter_;
    std::vector<events::EventRecord> rows_;
    bool more_ = false;
};

// "1.5 s", "2 min 05 s", "1 h 02 min"; "active" for an event still open.
[[nodiscard]] QString duration_text(const events::EventRecord& event);

}  // namespace pendant
