/*
 * Builds the Events page and keeps it current while it is on screen. A shown page reads everything
 * through refresh(), which turns the checked kind and range buttons into one filter for the list
 * and the counts; a timer then calls follow_log() to bring in only what changed, until the page is
 * hidden. The chosen event is kept as a copy in selected_, from which the details text is made. An
 * export runs on its own thread with its own store and hands its result back to the GUI thread,
 * where export_finished() frees the button again.
 */
#include "ui/events/events_page.h"

#include "ui/plots/code_bars.h"

#include "common/app_log.h"
#include "common/gui_post.h"
#include "device/event_export.h"
#include "device/event_help.h"
#include "ui/help/event_code_help.h"
#include "ui/events/event_details.h"
#include "ui/events/events_model.h"

#include <QButtonGroup>
#include <QDateTime>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScroller>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace pendant {

using events::EventKind;

namespace {

constexpr int kAllKinds = 100;  // button ids are the kinds (0-5); -1 is taken by Qt

// A new range needs a case here: without one it would be captioned "All" while filter() still
// limits the list to its hours.
QString range_text(int hours) {
    switch (hours) {
    case 1: return QStringLiteral("1 hour");
    case 24: return QStringLiteral("24 hours");
    case 24 * 7: return QStringLiteral("7 days");
    case 24 * 30: return QStringLiteral("30 days");
    default: return QStringLiteral("All");
    }
}

// Puts the sum into a record that starts at 0, so totals read like the durations in the list. A
// sum of 0 would count as a moment and give an empty text.
QString total_duration_text(qint64 ms) {
    events::EventRecord e;
    e.start_ms = 0;
    e.end_ms = ms;
    return duration_text(e);
}

}  // namespace

EventsPage::EventsPage(EventsPageSetup setup, QWidget* parent) : QWidget(parent), setup_(std::move(setup)) {
    setObjectName(QStringLiteral("eventsPage"));
    build();
}

// Waits for a running export, so destroying the page can take as long as the rest of the write.
// The result posted afterwards finds the QPointer null and is dropped.
EventsPage::~EventsPage() {
    if (export_thread_.joinable()) export_thread_.join();
}

qint64 EventsPage::now() const { return setup_.now ? setup_.now() : QDateTime::currentMSecsSinceEpoch(); }

// The id carries the meaning of the button: a kind's number or a range in hours, which filter()
// reads back with checkedId(). A QButtonGroup is exclusive by default, so one button of each group
// stays checked.
QPushButton* EventsPage::filter_button(const QString& name, const QString& text, QButtonGroup* group, int id) {
    auto* button = new QPushButton(text, this);
    button->setObjectName(name);
    button->setCheckable(true);
    group->addButton(button, id);
    return button;
}

// Only creates and connects the widgets; the store is first opened by refresh() or follow_log(),
// so the page can be built before any log exists.
void EventsPage::build() {
    setStyleSheet(ui::event_pages_style());
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 8, 12, 8);
    outer->setSpacing(8);

    active_ = new QLabel(this);
    active_->setObjectName(QStringLiteral("eventsActiveLbl"));
    active_->setWordWrap(true);
    // Plain text, so that a "<" in an event's message is shown as it is and not taken for markup.
    active_->setTextFormat(Qt::PlainText);
    active_->setMinimumHeight(48);
    outer->addWidget(active_);

    not_kept_ = new QLabel(this);
    not_kept_->setObjectName(QStringLiteral("eventsNotKeptLbl"));
    not_kept_->setWordWrap(true);
    not_kept_->setTextFormat(Qt::PlainText);
    not_kept_->setStyleSheet(
        QStringLiteral("background: #FFC000; color: #000000; font-weight: bold; padding: 6px; border-radius: 8px;"));
    not_kept_->hide();
    outer->addWidget(not_kept_);

    auto* kind_row = new QHBoxLayout;
    kinds_ = new QButtonGroup(this);
    kind_row->addWidget(filter_button(QStringLiteral("eventsKindAll"), QStringLiteral("All kinds"), kinds_, kAllKinds));
    // events::kAllKinds is the list of kinds, not the button id of the same name above.
    for (EventKind kind : events::kAllKinds) {
        const QString name = events::kind_name(kind);
        QString object = QStringLiteral("eventsKind_") + name;
        object.replace(QLatin1Char(' '), QLatin1Char('_'));
        QString caption = name;
        // Needs a kind name of at least one character.
        caption[0] = caption[0].toUpper();
        kind_row->addWidget(filter_button(object, caption, kinds_, static_cast<int>(kind)));
    }
    kinds_->button(kAllKinds)->setChecked(true);
    outer->addLayout(kind_row);

    auto* range_row = new QHBoxLayout;
    ranges_ = new QButtonGroup(this);
    for (int hours : kRangeHours) {
        range_row->addWidget(
            filter_button(QStringLiteral("eventsRange_%1h").arg(hours), range_text(hours), ranges_, hours));
    }
    // kRangeHours must keep the 24, or there is no such button to check.
    ranges_->button(24)->setChecked(true);
    range_row->addStretch(1);
    auto* refresh_button = new QPushButton(QStringLiteral("Refresh"), this);
    refresh_button->setObjectName(QStringLiteral("eventsRefreshBtn"));
    range_row->addWidget(refresh_button);
    export_button_ = new QPushButton(QStringLiteral("Export to USB"), this);
    export_button_->setObjectName(QStringLiteral("eventsExportBtn"));
    range_row->addWidget(export_button_);
    outer->addLayout(range_row);

    auto* body = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    total_ = new QLabel(this);
    total_->setObjectName(QStringLiteral("eventsTotalLbl"));
    left->addWidget(total_);
    table_ = new QTableView(this);
    table_->setObjectName(QStringLiteral("eventsTable"));
    model_ = new EventsModel(this);
    table_->setModel(model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setDefaultSectionSize(44);
    table_->setWordWrap(false);
    table_->horizontalHeader()->setStretchLastSection(false);
    // One width per column, in the order of EventsModel's Column enum; the 0 marks the message
    // column, which takes the space left over.
    const int widths[] = {185, 90, 140, 115, 0};
    for (int c = 0; c < EventsModel::ColumnCount; ++c) {
        if (widths[c] > 0) table_->setColumnWidth(c, widths[c]);
    }
    // Works only after setModel(), since the header has no sections before the model gives it
    // columns.
    table_->horizontalHeader()->setSectionResizeMode(EventsModel::Text, QHeaderView::Stretch);
    QScroller::grabGesture(table_->viewport(), QScroller::LeftMouseButtonGesture);
    left->addWidget(table_, 1);
    body->addLayout(left, 2);

    auto* right = new QVBoxLayout;
    auto* counts_title = new QLabel(QStringLiteral("Count per code in the range"), this);
    right->addWidget(counts_title);
    counts_ = new QTableWidget(0, 3, this);
    counts_->setObjectName(QStringLiteral("eventsCountTable"));
    counts_->setHorizontalHeaderLabels({QStringLiteral("Code"), QStringLiteral("Count"), QStringLiteral("Time")});
    counts_->verticalHeader()->hide();
    counts_->verticalHeader()->setDefaultSectionSize(40);
    counts_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    counts_->setSelectionBehavior(QAbstractItemView::SelectRows);
    counts_->setSelectionMode(QAbstractItemView::SingleSelection);
    counts_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    QScroller::grabGesture(counts_->viewport(), QScroller::LeftMouseButtonGesture);
    right->addWidget(counts_, 2);
    help_ = new QLabel(this);
    help_->setObjectName(QStringLiteral("eventsHelpText"));
    help_->setWordWrap(true);
    help_->setTextFormat(Qt::PlainText);
    help_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    help_->setText(QStringLiteral("Choose an event or a code to see what it means and what to do."));
    // A long command or help text scrolls under the finger instead of being cut off.
    auto* help_scroll = new QScrollArea(this);
    help_scroll->setObjectName(QStringLiteral("eventsHelpScroll"));
    help_scroll->setWidgetResizable(true);
    help_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    help_scroll->setWidget(help_);
    QScroller::grabGesture(help_scroll->viewport(), QScroller::LeftMouseButtonGesture);
    right->addWidget(help_scroll, 3);
    raw_button_ = new QPushButton(QStringLiteral("Details"), this);
    raw_button_->setObjectName(QStringLiteral("eventsDetailsBtn"));
    raw_button_->setCheckable(true);
    raw_button_->setToolTip(QStringLiteral("The request the controller refused, as it was sent"));
    raw_button_->hide();
    right->addWidget(raw_button_);
    connect(raw_button_, &QPushButton::toggled, this, [this] { show_details(); });
    // Without a callback there is no button. The code is read at the click, so it is the one
    // chosen then, or empty when nothing is chosen.
    if (setup_.open_code_help) {
        help_button_ = new QPushButton(QStringLiteral("All codes in Help"), this);
        help_button_->setObjectName(QStringLiteral("eventsHelpBtn"));
        right->addWidget(help_button_);
        connect(help_button_, &QPushButton::clicked, this, [this] { setup_.open_code_help(selected_code_); });
    }
    body->addLayout(right, 1);
    outer->addLayout(body, 1);
    plots::attach_code_bars(counts_);  // the same counts as bars, under the table

    connect(kinds_, &QButtonGroup::idClicked, this, [this](int) { refresh(); });
    connect(ranges_, &QButtonGroup::idClicked, this, [this](int) { refresh(); });
    connect(refresh_button, &QPushButton::clicked, this, &EventsPage::refresh);
    connect(export_button_, &QPushButton::clicked, this, &EventsPage::export_range);
    // setModel() created this selection model; setting another model later would replace it and
    // lose the connection. With no current row the index gives -1, event_at() returns null and the
    // details are cleared.
    connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { show_selected(model_->event_at(current.row())); });
    connect(counts_, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (row < 0 || counts_->item(row, 0) == nullptr) return;
        // Choosing a code drops the chosen event, so follow_log() has no row to bring back and
        // leaves this help text in place.
        selected_.reset();
        raw_button_->hide();
        selected_code_ = counts_->item(row, 0)->text();
        help_->setText(events::code_help_text(selected_code_));
    });
    // Created stopped: showEvent() starts it and hideEvent() stops it.
    follow_timer_ = new QTimer(this);
    follow_timer_->setInterval(kFollowMs);
    connect(follow_timer_, &QTimer::timeout, this, &EventsPage::follow_log);
}

// Opens the store once and keeps it. A missing file is no error and is not logged; the next call
// simply tries again. A store that fails to open is logged and leaves store_ null, so that is
// retried too.
bool EventsPage::open_store() {
    if (store_) return true;
    if (!QFileInfo::exists(setup_.database)) return false;
    try {
        store_ = std::make_unique<events::EventStore>(setup_.database, events::EventStore::Access::ReadOnly);
    } catch (const std::exception& e) {
        LOG_WARNING("Events page: {}", e.what());
        return false;
    }
    return true;
}

events::EventFilter EventsPage::filter() const {
    events::EventFilter f;
    const int kind = kinds_->checkedId();
    if (kind != kAllKinds) f.kind = static_cast<EventKind>(kind);
    const int hours = ranges_->checkedId();
    // The cast keeps the product in 64 bits: 30 days are 720 hours, or 2 592 000 000 ms, more than
    // a 32-bit int holds. The "All" range sets no start.
    if (hours > 0) f.from_ms = now() - qint64(hours) * 3600 * 1000;
    return f;
}

void EventsPage::refresh() {
    try {
        if (!open_store()) {
            model_->show(nullptr, {});
            show_counts({});
            total_->setText(QStringLiteral("No events recorded yet"));
            active_->setText(QStringLiteral("No active alarms"));
            return;
        }
        // One filter for both reads: calling filter() twice could give two different starts, and
        // the total would not fit the list.
        const events::EventFilter f = filter();
        refresh_active();
        refresh_counts(f);
        model_->show(store_.get(), f);
        // A model reset clears the table's choice without a currentRowChanged signal, so the
        // details have to be cleared here.
        show_selected(nullptr);
    } catch (const std::exception& e) {
        LOG_WARNING("Events page: reading the event log failed: {}", e.what());
        total_->setText(QStringLiteral("The event log cannot be read: see the Infolog"));
    }
}

// The total is the sum of the counts per code, so it covers the whole range and not just the rows
// read so far: with 250 events the label says 250 while the table may hold its first 100. Store
// errors pass on to refresh() and follow_log(), which catch them.
void EventsPage::refresh_counts(const events::EventFilter& f) {
    const std::vector<events::CodeCount> counts = store_->counts(f);
    show_counts(counts);
    qint64 total = 0;
    for (const auto& c : counts) total += c.count;
    total_->setText(total == 1 ? QStringLiteral("1 event in the range")
                               : QStringLiteral("%1 events in the range, newest first").arg(total));
}

void EventsPage::follow_log() {
    if (!store_) {
        // The log's first event makes its file: the page then reads it from the start.
        if (QFileInfo::exists(setup_.database)) refresh();
        return;
    }
    // Done at every tick, before the list is looked at, because the active events are read without
    // the page's filter and can change while the list does not.
    refresh_active();
    try {
        // The id is taken before anything is read: refresh_counts() can move the count table's
        // current cell, whose handler drops selected_.
        const std::optional<qint64> chosen = selected_ ? std::optional<qint64>(selected_->id) : std::nullopt;
        if (!model_->follow()) return;
        // The range's counts grow with the list; a chosen row keeps its place under the finger.
        refresh_counts(model_->filter());
        if (!chosen) return;
        const int row = model_->row_of(*chosen);
        // After the list was read again from the top, the chosen event may lie beyond the first
        // page.
        if (row < 0) {
            show_selected(nullptr);
            return;
        }
        // Rows inserted above move the current index along, from row 3 to row 5 for two new
        // events, so selecting is needed only when the table lost its place.
        if (table_->currentIndex().row() != row) table_->selectRow(row);
        // Takes a new copy of the record, so an event that has ended since changes from "still
        // active" to its duration.
        show_selected(model_->event_at(row));
    } catch (const std::exception& e) {
        LOG_WARNING("Events page: following the event log failed: {}", e.what());
    }
}

// An empty notice hides the bar; a notice stays until the next call replaces or clears it.
void EventsPage::show_not_kept(const QString& notice) {
    if (not_kept_->text() != notice) not_kept_->setText(notice);
    not_kept_->setVisible(!notice.isEmpty());
}

// Catches its own read errors, leaving the banner as it was, so that refresh() still goes on to
// the counts and the list.
void EventsPage::refresh_active() {
    if (!open_store()) return;
    std::vector<events::EventRecord> active;
    try {
        active = store_->active();
    } catch (const std::exception& e) {
        LOG_WARNING("Events page: reading the active events failed: {}", e.what());
        return;
    }
    if (active.empty()) {
        active_->setText(QStringLiteral("No active alarms"));
        active_->setStyleSheet(
            QStringLiteral("background: #2EB82E; color: #FFFFFF; font-weight: bold; padding: 6px;"
                           " border-radius: 8px;"));
        return;
    }
    QStringList parts;
    for (const auto& e : active) {
        // One arg() call fills all three places in a single pass, so a message that itself holds
        // "%3" stays as it is. mid(11) drops the first 11 characters of the time text and so
        // depends on that text's layout.
        parts << QStringLiteral("%1 %2 (since %3)")
                     .arg(e.code, e.text.simplified(), events::event_time_text(e.start_ms).mid(11));
    }
    active_->setText(QStringLiteral("ACTIVE: ") + parts.join(QStringLiteral("   |   ")));
    active_->setStyleSheet(
        QStringLiteral("background: #C00000; color: #FFFFFF; font-weight: bold; padding: 6px;"
                       " border-radius: 8px;"));
}

void EventsPage::show_counts(const std::vector<events::CodeCount>& counts) {
    // Rows are reused: setItem() below takes ownership of the new item and deletes the one it
    // replaces. A code with no time in total gets an empty cell.
    counts_->setRowCount(static_cast<int>(counts.size()));
    for (int row = 0; row < static_cast<int>(counts.size()); ++row) {
        const events::CodeCount& c = counts[static_cast<std::size_t>(row)];
        auto* code = new QTableWidgetItem(c.code);
        code->setToolTip(c.text);
        counts_->setItem(row, 0, code);
        counts_->setItem(row, 1, new QTableWidgetItem(QString::number(c.count)));
        counts_->setItem(row, 2, new QTableWidgetItem(c.total_ms > 0 ? total_duration_text(c.total_ms) : QString()));
    }
}

void EventsPage::show_selected(const events::EventRecord* e) {
    if (e == nullptr) {
        selected_.reset();
        selected_code_.clear();
    } else {
        // A copy, because the pointer leads into the model's rows, which move when rows are added
        // or read again.
        selected_ = *e;
        selected_code_ = e->code;
    }
    show_details();
}

// Runs on each new choice and on each toggle of the Details button. The button's checked state is
// kept between events, so once it is pressed, the next refused motion shows its request at once.
void EventsPage::show_details() {
    const bool has_request = selected_ && !selected_->command.isEmpty();
    raw_button_->setVisible(has_request);
    if (!selected_) {
        help_->setText(QStringLiteral("Choose an event or a code to see what it means and what to do."));
        return;
    }
    QString text = event_details_text(*selected_);
    if (has_request && raw_button_->isChecked()) text += QStringLiteral("\n\nRequest sent:\n") + selected_->command;
    help_->setText(text + QStringLiteral("\n\n") + events::code_help_text(selected_->code));
}

// The message goes to the log even when no notice callback was given.
void EventsPage::notify(const QString& title, const QString& text) {
    LOG_INFO("Events page: {}: {}", title.toStdString(), text.toStdString());
    if (setup_.notice) setup_.notice(title, text);
}

void EventsPage::export_range() {
    if (export_running_) return;
    // The flag is cleared only by the result the earlier thread posted as its last step, so this
    // join is short.
    if (export_thread_.joinable()) export_thread_.join();
    export_running_ = true;
    export_button_->setEnabled(false);
    // The filter, the paths and the serial are read here, in the GUI thread, because the worker
    // must not touch the page's widgets or callbacks.
    const events::EventFilter f = filter();
    const QString database = setup_.database;
    const QString media = setup_.media_folder;
    const QString serial = setup_.serial ? setup_.serial() : QString();
    // The worker only carries this pointer; it is looked into in the GUI thread, where the page
    // may be gone by then.
    QPointer<EventsPage> page(this);
    // A full log makes a file of tens of megabytes: written off the GUI thread, through a
    // connection of the export's own.
    export_thread_ = std::jthread([page, f, database, media, serial] {
        QString title = QStringLiteral("Export");
        QString text;
        try {
            const events::EventStore store(database, events::EventStore::Access::ReadOnly);
            const events::ExportDone done = events::export_events(store, f, media, serial);
            text = QStringLiteral("%1 events written to\n%2").arg(done.events).arg(done.file);
        } catch (const events::ExportRefused& e) {
            title = QStringLiteral("ERR!");
            text = QString::fromStdString(e.what());
        } catch (const std::exception& e) {
            title = QStringLiteral("ERR!");
            text = QStringLiteral("Export failed:\n") + QString::fromStdString(e.what());
        }
        // Reached after success and after a caught error alike; without it the flag would stay set
        // and the button disabled.
        post_to_gui([page, title, text] {
            if (EventsPage* shown = page.data()) shown->export_finished(title, text);
        });
    });
}

// The flag and the button are restored before the notice goes out, so the page is ready for
// another export however long the callback takes.
void EventsPage::export_finished(const QString& title, const QString& text) {
    export_running_ = false;
    export_button_->setEnabled(true);
    notify(title, text);
}

// Reads everything anew, which moves the range's start up to now and drops the chosen event,
// before the timer begins to follow.
void EventsPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refresh();
    follow_timer_->start();
}

void EventsPage::hideEvent(QHideEvent* event) {
    follow_timer_->stop();
    QWidget::hideEvent(event);
}

}  // namespace pendant
