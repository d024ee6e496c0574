/*
 * Feeds a flat table from the event store and keeps its rows in step with the log. show() empties
 * the table and reads the first page through fetchMore(), which the view calls again as it
 * scrolls; take_page() appends what was read and decides whether more may follow. follow()
 * compares the newest page with the rows held, then updates and prepends rows, or starts over with
 * show() when the two do not line up.
 */
#include "ui/events/events_model.h"

#include "common/app_log.h"
#include "ui/events/event_details.h"

#include <QColor>

namespace pendant {

using events::EventRecord;

// Whole units are cut, not rounded: 125 000 ms gives "2 min 05 s", and 3 725 000 ms gives "1 h 02
// min" with its 5 seconds dropped.
QString duration_text(const EventRecord& event) {
    if (!event.end_ms) return QStringLiteral("active");
    if (is_moment(event)) return {};
    const qint64 ms = *event.end_ms - event.start_ms;
    if (ms < 60'000) return QStringLiteral("%1 s").arg(double(ms) / 1000.0, 0, 'f', 1);
    const qint64 s = ms / 1000;
    if (s < 3600) return QStringLiteral("%1 min %2 s").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1 h %2 min").arg(s / 3600).arg((s % 3600) / 60, 2, 10, QLatin1Char('0'));
}

// The first page is read after endResetModel(), because take_page() announces inserted rows and
// that must not happen inside a reset.
void EventsModel::show(const events::EventStore* store, const events::EventFilter& filter) {
    beginResetModel();
    store_ = store;
    filter_ = filter;
    rows_.clear();
    more_ = store_ != nullptr;
    endResetModel();
    if (more_) fetchMore({});
}

// The pointer leads into rows_ and is good only until the rows next change; copy the record to
// keep it.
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
    // In the order of the Column enum; a new column needs its header here.
    static const char* const kHeaders[] = {"Start", "Duration", "Kind", "Code", "Message"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(kHeaders[section]) : QVariant();
}

void EventsModel::take_page(std::vector<EventRecord> page) {
    // A full page may have more behind it. With exactly 100 events left, one further read comes
    // back empty and clears the flag.
    more_ = static_cast<int>(page.size()) == kPageRows;
    if (page.empty()) return;
    const int first = static_cast<int>(rows_.size());
    beginInsertRows({}, first, first + static_cast<int>(page.size()) - 1);
    rows_.insert(rows_.end(), std::make_move_iterator(page.begin()), std::make_move_iterator(page.end()));
    endInsertRows();
}

bool EventsModel::follow() {
    if (store_ == nullptr) return false;
    const std::vector<EventRecord> fresh = store_->list(filter_, kPageRows);
    if (rows_.empty()) {
        if (fresh.empty()) return false;
        take_page(fresh);
        return true;
    }
    // The rows read before sit in the fresh page below the new ones, in the same order; anything
    // else (more new events than a page, a clock set back) reads the list again.
    std::size_t added = 0;
    while (added < fresh.size() && fresh[added].id != rows_.front().id) ++added;
    // With rows 9, 8, 7 held and 11, 10, 9, 8, 7 read, added is 2, so row r is compared with
    // fresh[2 + r].
    if (added == fresh.size()) {
        show(store_, filter_);
        return true;
    }
    int first_changed = -1, last_changed = -1;
    const auto changed = [&](std::size_t row, const EventRecord& now) {
        EventRecord& kept = rows_[row];
        if (kept.end_ms == now.end_ms && kept.text == now.text) return;
        kept = now;
        if (first_changed < 0) first_changed = static_cast<int>(row);
        last_changed = static_cast<int>(row);
    };
    for (std::size_t row = 0; row < rows_.size(); ++row) {
        if (added + row < fresh.size()) {
            if (fresh[added + row].id != rows_[row].id) {
                show(store_, filter_);
                return true;
            }
            changed(row, fresh[added + row]);
        } else if (!rows_[row].end_ms) {
            // A condition further down the list: read its row alone.
            const EventRecord& kept = rows_[row];
            // fetchMore() passes the last row's own id to get the rows after it; id + 1 therefore
            // makes this row itself the first one listed. The id check covers the row no longer
            // being there.
            const auto one = store_->list(filter_, 1, events::ListCursor{kept.start_ms, kept.id + 1});
            if (!one.empty() && one.front().id == kept.id) changed(row, one.front());
        }
    }
    // These row numbers are from before the insertion below, so this signal has to go out first.
    if (first_changed >= 0) emit dataChanged(index(first_changed, 0), index(last_changed, ColumnCount - 1));
    if (added > 0) {
        beginInsertRows({}, 0, static_cast<int>(added) - 1);
        rows_.insert(rows_.begin(), fresh.begin(), fresh.begin() + static_cast<std::ptrdiff_t>(added));
        endInsertRows();
    }
    return first_changed >= 0 || added > 0;
}

int EventsModel::row_of(qint64 id) const {
    for (std::size_t row = 0; row < rows_.size(); ++row) {
        if (rows_[row].id == id) return static_cast<int>(row);
    }
    return -1;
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
        // The page stays empty after a failure, so take_page() clears more_ and the view stops
        // asking until the list is read anew.
        LOG_WARNING("Events page: reading events failed: {}", e.what());
    }
    take_page(std::move(page));
}

}  // namespace pendant
