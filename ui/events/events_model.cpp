#include "ui/events/events_model.h"

#include "common/app_log.h"

#include <QColor>

namespace pendant {

using events::EventRecord;

QString duration_text(const EventRecord& event) {
    if (!event.end_ms) return QStringLiteral("active");
    const qint64 ms = *event.end_ms - event.start_ms;
    if (ms < 60'000) return QStringLiteral("%1 s").arg(double(ms) / 1000.0, 0, 'f', 1);
    const qint64 s = ms / 1000;
    if (s < 3600) return QStringLiteral("%1 min %2 s").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1 h %2 min").arg(s / 3600).arg((s % 3600) / 60, 2, 10, QLatin1Char('0'));
}

void EventsModel::show(const events::EventStore* store, const events::EventFilter& filter) {
    beginResetModel();
    store_ = store;
    filter_ = filter;
    rows_.clear();
    more_ = store_ != nullptr;
    endResetModel();
    if (more_) fetchMore({});
}

const EventRecord* EventsModel::event_at(int row) const {
    return row >= 0 && row < static_cast<int>(rows_.size()) ? &rows_[static_cast<std::size_t>(row)] : nullptr;
}

int EventsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int EventsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant EventsModel::data(const QModelIndex& index, int role) const {
    const EventRecord* e = event_at(index.row());
    if (e == nullptr) return {};
    if (role == Qt::ForegroundRole && !e->end_ms) return QColor(QStringLiteral("#C00000"));
    if (role != Qt::DisplayRole) return {};
    switch (index.column()) {
    case Start: return events::event_time_text(e->start_ms);
    case Duration: return duration_text(*e);
    case Kind: return events::kind_name(e->kind);
    case Code: return e->code;
    case Text: return e->text.simplified();
    default: return {};
    }
}

QVariant EventsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const char* const kHeaders[] = {"Start", "Duration", "Kind", "Code", "Message"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(kHeaders[section]) : QVariant();
}

bool EventsModel::canFetchMore(const QModelIndex& parent) const { return !parent.isValid() && more_; }

void EventsModel::fetchMore(const QModelIndex& parent) {
    if (parent.isValid() || !more_ || store_ == nullptr) return;
    std::optional<events::ListCursor> after;
    if (!rows_.empty()) after = events::ListCursor{rows_.back().start_ms, rows_.back().id};
    std::vector<EventRecord> page;
    try {
        page = store_->list(filter_, kPageRows, after);
    } catch (const std::exception& e) {
        LOG_WARNING("Events page: reading events failed: {}", e.what());
    }
    more_ = static_cast<int>(page.size()) == kPageRows;
    if (page.empty()) return;
    const int first = static_cast<int>(rows_.size());
    beginInsertRows({}, first, first + static_cast<int>(page.size()) - 1);
    rows_.insert(rows_.end(), std::make_move_iterator(page.begin()), std::make_move_iterator(page.end()));
    endInsertRows();
}

}  // namespace pendant
