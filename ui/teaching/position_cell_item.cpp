#include "ui/teaching/position_cell_item.h"

#include <QBrush>
#include <QColor>

#include <utility>

namespace pendant {

PositionCellItem::PositionCellItem(QString text, bool centred, QString refusal)
    : QTableWidgetItem(UserType), text_(std::move(text)), refusal_(std::move(refusal)), centred_(centred) {}

QVariant PositionCellItem::data(int role) const {
    if (QVariant set = QTableWidgetItem::data(role); set.isValid()) return set;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return text_;
    case Qt::TextAlignmentRole: return centred_ ? QVariant(static_cast<int>(Qt::AlignCenter)) : QVariant();
    case Qt::ForegroundRole: return refusal_.isNull() ? QVariant() : QVariant(QBrush(QColor(0xC0, 0x00, 0x00)));
    case Qt::ToolTipRole: return refusal_.isNull() ? QVariant() : QVariant(refusal_);
    default: return {};
    }
}

QTableWidgetItem* PositionCellItem::clone() const { return new PositionCellItem(*this); }

bool PositionCellItem::operator<(const QTableWidgetItem& other) const {
    const auto* cell = dynamic_cast<const PositionCellItem*>(&other);
    const auto as_made = [](const PositionCellItem& item) {
        return !item.QTableWidgetItem::data(Qt::DisplayRole).isValid();
    };
    if (cell == nullptr || !as_made(*this) || !as_made(*cell)) return QTableWidgetItem::operator<(other);
    return text_.localeAwareCompare(cell->text_) < 0;
}

}  // namespace pendant
