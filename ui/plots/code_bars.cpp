/*
 * Mirrors a count table as horizontal bars. Change signals from the table's model schedule one
 * deferred read_table, which copies the usable rows into bars_ and requests a repaint; draw works
 * from bars_ alone and does not touch the table. paintEvent and render_frame share draw, and
 * bar_rect supplies its geometry. counts_ is a plain pointer, so the table has to exist whenever a
 * read runs.
 */
#include "ui/plots/code_bars.h"

#include "common/guarded.h"

#include <QBoxLayout>
#include <QPainter>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>

namespace pendant::plots {
namespace {

constexpr double kCodeWidth = 64;
constexpr double kCountWidth = 48;
constexpr double kTop = 4;

// The box layout under `layout` (itself included) that holds `widget`.
QBoxLayout* layout_holding(QLayout* layout, QWidget* widget) {
    if (layout == nullptr) return nullptr;
    // Only a box layout qualifies, because attach_code_bars inserts at an index; a table held
    // directly by a grid yields nullptr. An item that is no layout passes null down, which ends
    // the recursion.
    if (auto* box = qobject_cast<QBoxLayout*>(layout); box != nullptr && box->indexOf(widget) >= 0) return box;
    for (int i = 0; i < layout->count(); ++i) {
        if (QBoxLayout* found = layout_holding(layout->itemAt(i)->layout(), widget)) return found;
    }
    return nullptr;
}

}  // namespace

CodeBars::CodeBars(QTableWidget* counts, QWidget* parent) : QWidget(parent), counts_(counts) {
    setObjectName(QStringLiteral("eventsCodeBars"));
    setMinimumHeight(3 * kBarHeight + 8);
    const auto changed = guarded("code bars", [this] {
        // Filling a table emits many signals in a row. The first sets the flag and queues a zero
        // timer, the rest return here, and the table is read once when control is back in the
        // event loop.
        if (read_pending_) return;
        read_pending_ = true;
        QTimer::singleShot(0, this, guarded("code bars", [this] { read_table(); }));
    });
    QAbstractItemModel* model = counts_->model();
    connect(model, &QAbstractItemModel::modelReset, this, changed);
    connect(model, &QAbstractItemModel::rowsInserted, this, changed);
    connect(model, &QAbstractItemModel::rowsRemoved, this, changed);
    connect(model, &QAbstractItemModel::dataChanged, this, changed);
    read_table();
}

void CodeBars::read_table() {
    // Cleared before reading, so a change arriving later schedules a new read.
    read_pending_ = false;
    bars_.clear();
    for (int row = 0; row < counts_->rowCount(); ++row) {
        const QTableWidgetItem* code = counts_->item(row, 0);
        const QTableWidgetItem* count = counts_->item(row, 1);
        // A row with a missing cell, or a count that is not a whole number, gets no bar, so a
        // bar's index can differ from its table row.
        if (code == nullptr || count == nullptr) continue;
        bool ok = false;
        const long long n = count->text().toLongLong(&ok);
        if (ok) bars_.emplace_back(code->text(), n);
    }
    update();
}

QRectF CodeBars::bar_rect(std::size_t index) const {
    // Starting at 1 keeps the division below valid when bars_ is empty or its counts are all zero.
    long long most = 1;
    for (const auto& bar : bars_) most = std::max(most, bar.second);
    const double room = std::max(10.0, width() - kCodeWidth - kCountWidth - 8);
    // At width 400 the room is 400 - 64 - 48 - 8 = 280, so counts of 10 and 5 give lengths 280 and
    // 140. A zero count still shows as 1 pixel.
    const double length = index < bars_.size() ? room * static_cast<double>(bars_[index].second) / most : 0;
    return {kCodeWidth, kTop + static_cast<double>(index) * (kBarHeight + 4), std::max(length, 1.0),
            static_cast<double>(kBarHeight)};
}

void CodeBars::draw(QPainter& painter) const {
    painter.fillRect(rect(), Qt::white);
    QFont font = this->font();
    font.setPixelSize(12);
    painter.setFont(font);
    // Rows are 22 pixels apart. At height 92, (92 - 4) / 22 gives 4 rows; with 6 codes the first
    // three get bars and the fourth row reads "and 3 more codes in the table".
    const int fit = std::max(1, static_cast<int>((height() - kTop) / (kBarHeight + 4)));
    for (std::size_t i = 0; i < bars_.size(); ++i) {
        const QRectF bar = bar_rect(i);
        const bool last_room = static_cast<int>(i) == fit - 1 && bars_.size() > static_cast<std::size_t>(fit);
        if (last_room) {
            painter.setPen(QColor(0x30, 0x38, 0x40));
            painter.drawText(QRectF(4, bar.top(), width() - 8, kBarHeight), Qt::AlignLeft | Qt::AlignVCenter,
                             QStringLiteral("and %1 more codes in the table").arg(bars_.size() - i));
            break;
        }
        painter.setPen(QColor(0x30, 0x38, 0x40));
        painter.drawText(QRectF(4, bar.top(), kCodeWidth - 8, kBarHeight), Qt::AlignRight | Qt::AlignVCenter,
                         bars_[i].first);
        painter.fillRect(bar, QColor::fromRgb(kBarColour));
        painter.drawText(QRectF(bar.right() + 4, bar.top(), kCountWidth, kBarHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         QString::number(bars_[i].second));
    }
}

QImage CodeBars::render_frame() const {
    QImage image(size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    draw(painter);
    return image;
}

void CodeBars::paintEvent(QPaintEvent*) {
    run_guarded("code bars paint", [this] {
        QPainter painter(this);
        draw(painter);
    });
}

CodeBars* attach_code_bars(QTableWidget* counts) {
    QWidget* owner = counts->parentWidget();
    QBoxLayout* box = layout_holding(owner != nullptr ? owner->layout() : nullptr, counts);
    if (box == nullptr) return nullptr;
    auto* bars = new CodeBars(counts, owner);
    box->insertWidget(box->indexOf(counts) + 1, bars, 1);
    return bars;
}

}  // namespace pendant::plots
