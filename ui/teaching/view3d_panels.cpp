#include "ui/teaching/view3d_panels.h"

#include "common/guarded.h"
#include "ui/shell/window_frame.h"
#include "ui/teaching/teaching_page.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace pendant::view3d {
namespace {

constexpr int kViewerNameColumn = 1;

QWidget* wrap(RobotView* view, QWidget* parent, const char* name) {
    auto* page = new QWidget(parent);
    page->setObjectName(QLatin1String(name));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    view->setParent(page);
    layout->addWidget(view);
    return page;
}

QString cell_text(const QTableWidget& table, int row, int column) {
    const QTableWidgetItem* item = table.item(row, column);
    return item != nullptr ? item->text() : QString();
}

}  // namespace

View3dPanels::View3dPanels(WindowFrame& window, TeachingPage& teaching)
    : QObject(&window),
      window_(window),
      teaching_(teaching),
      positions_(window.widget<QTableWidget>(QStringLiteral("tchFileTblWgt"))),
      targets_(window.widget<QTableWidget>(QStringLiteral("tchRecordTable"))),
      viewer_table_(window.widget<QTableWidget>(QStringLiteral("tchFileTblWgt_View"))),
      tabs_(window.widget<QTabWidget>(QStringLiteral("tabWidget_3"))),
      view_box_(window.widget<QStackedWidget>(QStringLiteral("viewBox"))),
      converter_(window.link(), this),
      cycle_(window.widget<QAbstractButton>(QStringLiteral("tchRunTarget_Cycle"))),
      step_(window.widget<QAbstractButton>(QStringLiteral("tchRunTarget_Step"))) {
    setObjectName(QStringLiteral("view3dPanels"));

    // The teaching page: a tab beside the jog panels.
    teaching_view_ = new RobotView;
    teaching_view_->setObjectName(QStringLiteral("tchRobotView3d"));
    tabs_->addTab(wrap(teaching_view_, tabs_, "tch3dTab"), QLatin1String(kTabText));

    // The viewer: a page of its own beside the table, and the button that switches between them.
    viewer_view_ = new RobotView;
    viewer_view_->setObjectName(QStringLiteral("viewerRobotView3d"));
    QWidget* viewer_page = wrap(viewer_view_, view_box_, "view3dPage");
    view_box_->addWidget(viewer_page);
    QWidget* table_page = window.widget<QWidget>(QStringLiteral("view"));
    auto* file_name = window.widget<QWidget>(QStringLiteral("viewerFileNameEdit"));
    const QRect name_place = file_name->geometry();
    file_name->setGeometry(name_place.x(), name_place.y(), name_place.width() - 120, name_place.height());
    viewer_toggle_ = new QPushButton(QLatin1String(kTabText), file_name->parentWidget());
    viewer_toggle_->setObjectName(QStringLiteral("viewer3dBtn"));
    viewer_toggle_->setCheckable(true);
    viewer_toggle_->setGeometry(name_place.right() - 104, 6, 104, 56);
    viewer_toggle_->show();
    connect(viewer_toggle_, &QPushButton::toggled, this, guarded("viewer 3D", [this, viewer_page, table_page](bool on) {
                view_box_->setCurrentWidget(on ? viewer_page : table_page);
            }));

    // What the scene is made of: rebuilt whenever a table is refilled or changed.
    for (QTableWidget* table : {positions_, targets_, viewer_table_}) watch_table(table);
    connect(positions_, &QTableWidget::currentCellChanged, this,
            guarded("3D view chosen record", [this] { show_chosen_from_position_table(); }));
    connect(viewer_table_, &QTableWidget::currentCellChanged, this,
            guarded("3D view chosen record", [this] { show_chosen_from_viewer_table(); }));
    // The path check selects the row it runs next.
    connect(targets_, &QTableWidget::currentCellChanged, this,
            guarded("3D view next target", [this] { show_next_target(); }));
    connect(targets_, &QTableWidget::itemSelectionChanged, this,
            guarded("3D view next target", [this] { show_next_target(); }));

    connect(teaching_view_, &RobotView::record_tapped, this,
            guarded("3D view tap", [this](std::size_t record) { choose_in_position_table(record); }));
    connect(viewer_view_, &RobotView::record_tapped, this,
            guarded("3D view tap", [this](std::size_t record) { choose_in_viewer_table(record); }));

    converter_.answered = [this] { schedule_rebuild(); };
    live_timer_.setInterval(kLivePeriodMs);
    connect(&live_timer_, &QTimer::timeout, this, guarded("3D view live", [this] { refresh_live(); }));
    live_timer_.start();
    schedule_rebuild();
}

View3dPanels::~View3dPanels() = default;

RobotView& View3dPanels::teaching_view() const { return *teaching_view_.data(); }
RobotView& View3dPanels::viewer_view() const { return *viewer_view_.data(); }

std::optional<View3dPanels::Parts> View3dPanels::parts() const {
    if (!positions_ || !targets_ || !viewer_table_ || !teaching_view_ || !viewer_view_ || !cycle_ || !step_) {
        return std::nullopt;
    }
    return Parts{*positions_, *targets_, *viewer_table_, *teaching_view_, *viewer_view_, *cycle_, *step_};
}

void View3dPanels::watch_table(QTableWidget* table) {
    QAbstractItemModel* model = table->model();
    const auto changed = guarded("3D view scene", [this] { schedule_rebuild(); });
    connect(model, &QAbstractItemModel::modelReset, this, changed);
    connect(model, &QAbstractItemModel::rowsInserted, this, changed);
    connect(model, &QAbstractItemModel::rowsRemoved, this, changed);
    connect(model, &QAbstractItemModel::dataChanged, this, changed);
}

void View3dPanels::schedule_rebuild() {
    // A table fill changes thousands of cells: the scene is built once, after it.
    if (rebuild_pending_) return;
    rebuild_pending_ = true;
    QTimer::singleShot(0, this, guarded("3D view scene", [this] { rebuild(); }));
}

void View3dPanels::rebuild() {
    rebuild_pending_ = false;
    const auto w = parts();
    if (!w) return;
    const teach::tempTeachData* td = window_.td.get();
    const bool new_file = td != last_td_ || teaching_.getfname != last_file_;
    if (new_file) {
        // Another file: the controller's conversions are asked again for it.
        converter_.clear();
        last_td_ = td;
        last_file_ = teaching_.getfname;
    }
    std::vector<TargetRow> rows;
    rows.reserve(static_cast<std::size_t>(w->targets.rowCount()));
    for (int r = 0; r < w->targets.rowCount(); ++r) {
        TargetRow row;
        for (int c = 0; c < static_cast<int>(row.size()) && c < w->targets.columnCount(); ++c) {
            row[static_cast<std::size_t>(c)] = cell_text(w->targets, r, c);
        }
        rows.push_back(std::move(row));
    }
    if (rows != last_rows_) {
        // Another path: what was reached of the old one says nothing of it.
        w->teaching_view.set_arrival(QString());
        w->viewer_view.set_arrival(QString());
        last_rows_ = rows;
    }
    // Before a teach file has been opened the teach data is the template: nothing to show.
    const bool opened = !teaching_.getfname.empty();
    SceneContent scene = build_scene(opened ? td : nullptr, rows, converter_.poses());
    converter_.request(scene.to_convert);
    w->teaching_view.set_scene(scene);
    w->viewer_view.set_scene(std::move(scene));
    if (new_file) {
        // Another file's points may lie anywhere: frame them.
        w->teaching_view.fit();
        w->viewer_view.fit();
    }
    show_chosen_from_position_table();
    show_next_target();
}

void View3dPanels::refresh_live() {
    const auto w = parts();
    if (!w) return;
    const ControllerHealth& health = window_.motion_status().health;
    std::optional<LiveSample> live;
    if (const auto position = health.live_position()) {
        live = LiveSample{pose_of(position->pose.coords), false};
    } else if (last_live_) {
        live = last_live_;
        live->stale = true;  // the controller's status is not live: keep the last place, greyed
    }
    last_live_ = live;
    w->teaching_view.set_live(live);
    w->viewer_view.set_live(live);
    show_arrival();
}

const TaughtPoint* View3dPanels::point_of(const RobotView& view, std::size_t record) {
    for (const TaughtPoint& point : view.scene().points) {
        if (point.record == record) return &point;
    }
    return nullptr;
}

void View3dPanels::show_chosen_from_position_table() {
    const auto w = parts();
    if (!w) return;
    const int row = w->positions.currentRow();
    std::optional<std::size_t> record;
    bool ok = false;
    const int place = cell_text(w->positions, row, TeachingPage::tchFileTblWgt_OriginalIndex).toInt(&ok);
    if (row >= 0 && ok && place >= 0) record = static_cast<std::size_t>(place);
    w->teaching_view.set_chosen_record(record);
}

void View3dPanels::show_chosen_from_viewer_table() {
    const auto w = parts();
    if (!w) return;
    const QString name = cell_text(w->viewer_table, w->viewer_table.currentRow(), kViewerNameColumn);
    std::optional<std::size_t> record;
    for (const TaughtPoint& point : w->viewer_view.scene().points) {
        if (point.label == name) {
            record = point.record;
            break;
        }
    }
    w->viewer_view.set_chosen_record(record);
}

void View3dPanels::show_next_target() {
    const auto w = parts();
    if (!w) return;
    std::optional<int> row;
    const auto selected =
        w->targets.selectionModel() != nullptr ? w->targets.selectionModel()->selectedRows() : QModelIndexList{};
    if (!selected.isEmpty()) {
        row = selected.front().row();
    } else if (w->targets.currentRow() >= 0) {
        row = w->targets.currentRow();
    }
    w->teaching_view.set_next_target(row);
    w->viewer_view.set_next_target(row);
    // The path check selects the next row once the previous row's motion has ended (the
    // controller's queue empty): moving on by one row, or back to the first after the last.
    // Only where the robot then stands still is its reached place known: after each Step row
    // (the next waits for the next hold) and after a Cycle's last row. Within a Cycle the next
    // row starts at once, before a status record could show where the robot stopped.
    if (shown_target_ && row) {
        const bool moved_on = *row == *shown_target_ + 1;
        const bool finished = *row == 0 && *shown_target_ == w->targets.rowCount() - 1;
        if ((w->step.isChecked() && (moved_on || finished)) || (w->cycle.isChecked() && finished)) {
            note_arrival(*shown_target_);
        }
    }
    shown_target_ = row;
}

void View3dPanels::note_arrival(int row) { arrival_ = Arrival{row, std::chrono::steady_clock::now()}; }

void View3dPanels::show_arrival() {
    const auto w = parts();
    if (!w) return;
    if (!arrival_) return;
    const ControllerHealth& health = window_.motion_status().health;
    const auto now = std::chrono::steady_clock::now();
    const auto age = health.record_age(now);
    if (!age || !last_live_ || last_live_->stale) return;
    // The first record after the arrival may have been read while the robot was still settling;
    // the second was read after the first had come, so after the arrival.
    const auto record = std::chrono::time_point_cast<std::chrono::milliseconds>(now - *age);
    if (record <= arrival_->at || record == arrival_->last_record) return;
    arrival_->last_record = record;
    if (++arrival_->records_since < 2) return;
    const auto& path = w->teaching_view.scene().path;
    const int row = arrival_->row;
    arrival_.reset();
    if (row < 0 || static_cast<std::size_t>(row) >= path.size() || !path[static_cast<std::size_t>(row)].pose) return;
    const PathTarget& target = path[static_cast<std::size_t>(row)];
    const double off = length(last_live_->pose.at - target.pose->at);
    const QString text = QStringLiteral("Target %1 (%2): reached %3 mm from taught")
                             .arg(row + 1)
                             .arg(target.label)
                             .arg(off, 0, 'f', off < 10 ? 3 : 1);
    w->teaching_view.set_arrival(text);
    w->viewer_view.set_arrival(text);
}

void View3dPanels::choose_in_position_table(std::size_t record) {
    const auto w = parts();
    if (!w) return;
    const QString place = QString::number(record);
    for (int row = 0; row < w->positions.rowCount(); ++row) {
        if (cell_text(w->positions, row, TeachingPage::tchFileTblWgt_OriginalIndex) != place) continue;
        w->positions.setCurrentCell(row, TeachingPage::tchFileTblWgt_NameIndex);
        w->positions.scrollToItem(w->positions.item(row, TeachingPage::tchFileTblWgt_NameIndex));
        // As a tap on the row does: the record becomes current.
        teaching_.Teach_PositionNameClicked(row, TeachingPage::tchFileTblWgt_NameIndex);
        return;
    }
}

void View3dPanels::choose_in_viewer_table(std::size_t record) {
    const auto w = parts();
    if (!w) return;
    const TaughtPoint* point = point_of(w->viewer_view, record);
    if (point == nullptr) return;
    for (int row = 0; row < w->viewer_table.rowCount(); ++row) {
        if (cell_text(w->viewer_table, row, kViewerNameColumn) != point->label) continue;
        w->viewer_table.setCurrentCell(row, kViewerNameColumn);
        w->viewer_table.scrollToItem(w->viewer_table.item(row, kViewerNameColumn));
        w->viewer_view.set_chosen_record(record);
        return;
    }
}

}  // namespace pendant::view3d
