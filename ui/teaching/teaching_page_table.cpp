// TeachingPage: the position table, its display orders and choosing a record from it.
#include "ui/teaching/teaching_page.h"

#include "teach/target_cells.h"

#include "common/app_log.h"
#include "teach/temp_teach_data.h"
#include "ui/shell/window_frame.h"
#include "ui/teaching/position_cell_item.h"
#include "ui/teaching/teach_panel.h"
#include "ui/teaching/teaching_page_texts.h"
#include "ui/teaching/text_widths.h"

#include <QComboBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pendant {

namespace {

// The texts of one record's row, and why it cannot be a motion target when it cannot.
struct PositionRow {
    QStringList texts;
    std::optional<QString> refusal;
};

// The column and direction of each display order; none for an order that keeps the table as is.
std::optional<std::pair<int, Qt::SortOrder>> display_order_of(int option) {
    switch (option) {
    case 0: return std::pair{TeachingPage::tchFileTblWgt_SorceIndex, Qt::AscendingOrder};
    case 1: return std::pair{TeachingPage::tchFileTblWgt_NameIndex, Qt::AscendingOrder};
    case 2: return std::pair{TeachingPage::tchFileTblWgt_TypeIndex, Qt::DescendingOrder};
    case 3: return std::pair{TeachingPage::tchFileTblWgt_DateIndex, Qt::DescendingOrder};
    default: return std::nullopt;
    }
}

// The order a stable sort of the table's items by the column would give (an item compares its
// display text locale-aware), worked out on the texts before any item exists; rows without the
// column go last, as the table puts them.
std::vector<std::size_t> rows_in_display_order(const std::vector<PositionRow>& rows, int option) {
    std::vector<std::size_t> order(rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) order[r] = r;
    const auto sorting = display_order_of(option);
    if (!sorting) return order;
    const auto [column, direction] = *sorting;
    const auto has = [&](std::size_t r) { return column < rows[r].texts.size(); };
    const auto end_of_present = std::stable_partition(order.begin(), order.end(), has);
    const auto before = [&, column = column, direction = direction](std::size_t a, std::size_t b) {
        const int compared = rows[a].texts[column].localeAwareCompare(rows[b].texts[column]);
        return direction == Qt::AscendingOrder ? compared < 0 : compared > 0;
    };
    // Records mostly come in the order shown (by their numbers, as written): one look at each
    // pair then tells, where a sort would compare them all again.
    if (!std::is_sorted(order.begin(), end_of_present, before)) std::stable_sort(order.begin(), end_of_present, before);
    return order;
}

// The records whose texts are the widest of each column among the rows the table measures when it
// sizes its columns to their contents (the first rows, as many as its precision): sizing on these
// alone gives the same widths without measuring every cell through the item delegate.
std::vector<std::size_t> widest_rows(const std::vector<PositionRow>& rows, int columns, int measured,
                                     const QFont& font) {
    // What a font does across three or more characters keeps an estimate within this many
    // pixels of the true width.
    constexpr qreal kSlack = 3.0;
    constexpr int kKept = 4;
    TextWidths widths(font);
    const std::size_t sampled = measured > 0 ? std::min(rows.size(), static_cast<std::size_t>(measured)) : 0;
    std::vector<std::size_t> widest;
    for (int c = 0; c < columns; ++c) {
        std::vector<std::pair<TextWidths::Estimate, std::size_t>> near;
        qreal most = -1.0;
        for (std::size_t r = 0; r < sampled; ++r) {
            if (c >= rows[r].texts.size()) continue;
            const TextWidths::Estimate estimate = widths.of(rows[r].texts[c]);
            if (estimate.width < most - 2 * kSlack) continue;
            most = std::max(most, estimate.width);
            near.emplace_back(estimate, r);
        }
        // The distinct texts among the near-widest at their true widths (those not known
        // exactly measured whole), the widest few kept.
        QHash<QString, std::pair<qreal, std::size_t>> distinct;
        for (const auto& [estimate, r] : near) {
            if (estimate.width < most - 2 * kSlack) continue;
            const QString& text = rows[r].texts[c];
            if (!distinct.contains(text))
                distinct.insert(text, {estimate.exact ? estimate.width : widths.exact(text), r});
        }
        std::vector<std::pair<qreal, std::size_t>> measured_texts(distinct.begin(), distinct.end());
        std::sort(measured_texts.begin(), measured_texts.end(), [](const auto& a, const auto& b) {
            return a.first != b.first ? a.first > b.first : a.second < b.second;
        });
        for (std::size_t k = 0; k < measured_texts.size() && k < kKept; ++k) {
            if (measured_texts[k].first < measured_texts.front().first - kSlack) break;
            widest.push_back(measured_texts[k].second);
        }
    }
    std::sort(widest.begin(), widest.end());
    widest.erase(std::unique(widest.begin(), widest.end()), widest.end());
    return widest;
}

// Puts records into the table's rows, one record a row in the order given. The view hears of
// them once, after the fill, rather than one change and one repaint request per cell: ten
// thousand records make two hundred thousand cells.
void fill_rows(QTableWidget& table, const std::vector<PositionRow>& rows, const std::vector<std::size_t>& records,
               const std::vector<bool>& centering) {
    table.setRowCount(static_cast<int>(records.size()));
    table.setUpdatesEnabled(false);
    {
        const QSignalBlocker quiet_model(table.model());
        for (std::size_t place = 0; place < records.size(); ++place) {
            const PositionRow& row = rows[records[place]];
            for (int c = 0; c < row.texts.size(); ++c) {
                const bool last = c + 1 == row.texts.size();
                // A record that cannot be a motion target stands out, and says why when touched.
                auto* item = new PositionCellItem(row.texts[c], last || centering[static_cast<std::size_t>(c)],
                                                  row.refusal.value_or(QString()));
                table.setItem(static_cast<int>(place), last ? TeachingPage::tchFileTblWgt_OriginalIndex : c, item);
            }
        }
    }
    table.setUpdatesEnabled(true);
    table.viewport()->update();
}

// One column's texts as the table's strings, the few texts a column repeats (types, dates,
// posture numbers) made once and shared by every row that shows them.
class ColumnTexts {
public:
    QString of(std::string_view utf8) {
        for (const auto& [bytes, text] : kept_) {
            if (bytes == utf8) return text;
        }
        QString text = QString::fromUtf8(utf8.data(), static_cast<int>(utf8.size()));
        if (kept_.size() < kKept) kept_.emplace_back(std::string(utf8), text);
        return text;
    }

private:
    // The first texts seen: a column that repeats texts shows them from its first rows on.
    static constexpr std::size_t kKept = 8;
    std::vector<std::pair<std::string, QString>> kept_;
};

}  // namespace

void TeachingPage::DispTchFileTblWgt() {
    QTableWidget& table = *ui_.tchFileTblWgt;
    table.setFocus();
    // The chosen record is found again by its name: a reload may have moved it or taken it away.
    const std::optional<ChosenRecord> remembered = chosen_record();
    table.clear();
    table.setSortingEnabled(false);

    const auto& labels = teach::tempTeachData::get_dispLabels();
    const auto& centering = teach::tempTeachData::get_centering();
    QStringList headers;
    for (const std::string_view label : labels) headers << position_table_header(label);
    headers << QStringLiteral("i");

    const teach::TeachTable& data = window_.td->get_dataFrame();
    std::vector<PositionRow> rows(data.row_count());
    for (PositionRow& shown : rows) shown.texts.reserve(static_cast<int>(labels.size()) + 1);
    std::vector<ColumnTexts> columns(labels.size());
    teach::TeachCell::TextRoom room;
    window_.td->visit_dispDataFrame([&](std::size_t r, std::size_t c, const teach::TeachCell& cell) {
        rows[r].texts << columns[c].of(position_cell_chars(labels[c], cell, room));
    });
    const std::vector<std::optional<std::string>> refusals = teach::target_refusals(data);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // The record's place in the file, which stays with it whatever the display order.
        rows[r].texts << QString::number(r);
        if (refusals[r]) rows[r].refusal = QString::fromStdString(*refusals[r]);
    }

    table.setColumnCount(static_cast<int>(headers.size()));
    table.setHorizontalHeaderLabels(headers);
    table.verticalHeader()->setVisible(false);
    // Every row starts anew at the page's row height, whatever a row had before.
    table.setRowCount(0);
    table.verticalHeader()->setDefaultSectionSize(kRowHeight);
    table.setEditTriggers(QAbstractItemView::NoEditTriggers);
    table.setSelectionBehavior(QAbstractItemView::SelectRows);

    // Columns sized to the contents of the records in file order, then every record shown in the
    // display order chosen; the sort that follows then finds nothing to move.
    fill_rows(table, rows,
              widest_rows(rows, static_cast<int>(headers.size()), table.horizontalHeader()->resizeContentsPrecision(),
                          table.font()),
              centering);
    table.resizeColumnsToContents();
    fill_rows(table, rows, rows_in_display_order(rows, ui_.tchFileShowOpt->currentIndex()), centering);
    _changeDisplayOrder();
    if (posclickChk && remembered) choose_again(*remembered);
}

namespace {

// True when a stable sort of the column would leave every row where it is: a table filled in
// the display order is then shown without sorting ten thousand rows again.
bool already_in_order(const QTableWidget& table, int column, Qt::SortOrder order) {
    const QTableWidgetItem* before = nullptr;
    for (int r = 0; r < table.rowCount(); ++r) {
        const QTableWidgetItem* item = table.item(r, column);
        if (item == nullptr) return false;
        if (before != nullptr && (order == Qt::AscendingOrder ? *item < *before : *before < *item)) return false;
        before = item;
    }
    return true;
}

}  // namespace

void TeachingPage::_changeDisplayOrder() {
    QTableWidget& table = *ui_.tchFileTblWgt;
    // The table sorts only here, never from its headers.
    if (const auto sorting = display_order_of(ui_.tchFileShowOpt->currentIndex())) {
        const auto [column, direction] = *sorting;
        if (!already_in_order(table, column, direction)) table.sortItems(column, direction);
    }
    table.setSortingEnabled(false);
}

void TeachingPage::Teach_FileShowOpt_changed(int /*index*/) { _changeDisplayOrder(); }

void TeachingPage::Teach_position_select() {
    posclickChk = true;
    DispTchFileTblWgt();
    ui_.tchPosBox->setCurrentWidget(ui_.tchFilePage);
}

QString TeachingPage::current_cell_text(int column) const {
    const int current = ui_.tchFileTblWgt->currentRow();
    QTableWidgetItem* item = current >= 0 ? ui_.tchFileTblWgt->item(current, column) : nullptr;
    if (item == nullptr) throw std::runtime_error("no position row is current");
    return item->text();
}

int TeachingPage::current_record_place() const {
    bool ok = false;
    const int place = current_cell_text(tchFileTblWgt_OriginalIndex).toInt(&ok);
    if (!ok || place < 0) throw std::runtime_error("the current row has no record place");
    return place;
}

void TeachingPage::Teach_PositionNameClicked(int clicked_row, int clicked_column) {
    row = clicked_row;
    col = clicked_column;
    QTableWidgetItem* name = ui_.tchFileTblWgt->item(clicked_row, tchFileTblWgt_NameIndex);
    QTableWidgetItem* place = ui_.tchFileTblWgt->item(clicked_row, tchFileTblWgt_OriginalIndex);
    if (name == nullptr || place == nullptr) return;
    window_.td->setCurIndex(place->text().toULongLong());
    panel_.Teach_disable_tchfile_pos();
    FILE_NAME.store(std::make_shared<const std::string>(name->text().toStdString()));
    ui_.tchPosEditBtn->setEnabled(true);
}

void TeachingPage::Teach_PositionNameDoubleClicked() {
    try {
        window_.posClickedAtLeastOnce = 1;
        const QString name = current_cell_text(tchFileTblWgt_NameIndex);
        const QString type = current_cell_text(tchFileTblWgt_TypeIndex);
        window_.td->setCurIndex(static_cast<std::size_t>(current_record_place()));

        panel_.Teach_enable_tchfile_pos();
        ui_.tchFilePosName->setText(name);
        ui_.label_27->setText(name);
        ui_.label_29->setText(name);

        const teach::TeachRecord& record = window_.td->getCurTeachData();
        const auto tool_cell = record.find("ToolNo");
        const std::int64_t tool =
            tool_cell != record.end() && tool_cell->second.is_integer() ? tool_cell->second.integer() : 0;
        QLineEdit* tool_field = ui_.Tch_Select_Tool;
        if (tool < 0 || tool > TeachPanel::kTools) {
            // The tool selector offers tools 1 to 8 only: the robot gets no tool, and a replace
            // stores 0, rather than a tool nobody can select.
            tool_field->setText(QStringLiteral("No Tool"));
            panel_.set_no_tool();
            window_.show_error_notice(unselectable_tool_text(name, tool));
        } else if (tool > 0) {
            if (panel_.Teach_Tool_Set_Load(static_cast<int>(tool))) {
                tool_field->setText(QStringLiteral("Tool %1").arg(tool));
            } else {
                window_.show_error_notice(missing_tool_text(name, tool, QString::fromStdString(getfname)));
            }
        } else {
            tool_field->setText(QStringLiteral("No Tool"));
            panel_.set_no_tool();
        }

        QTabWidget* tabs = ui_.tabWidget_3;
        if (type == QLatin1String("Position")) {
            if (tabs->currentIndex() == 1) tabs->setCurrentIndex(0);
            ui_.tchReplaceCurrentCoord_1->setChecked(true);
            ui_.tchReplaceCurrentCoord_3->setChecked(true);
            Teach_coordinate_changed(false);
            ui_.tchTargetPosBox->setCurrentWidget(ui_.tchTargetXYPage);
            ui_.tchCurPosBox->setCurrentWidget(ui_.tchCurXYPage);
        } else if (type == QLatin1String("Joint")) {
            if (tabs->currentIndex() == 0) tabs->setCurrentIndex(1);
            ui_.tchReplaceCurrentCoord_2->setChecked(true);
            ui_.tchReplaceCurrentCoord_4->setChecked(true);
            Teach_coordinate_changed(false);
            ui_.tchTargetPosBox->setCurrentWidget(ui_.tchTargetJntPage);
            ui_.tchCurPosBox->setCurrentWidget(ui_.tchCurJntPage);
        }
        ui_.tchPosBox->setCurrentWidget(ui_.tchReplacePage);
        ui_.tchRightBox->setCurrentWidget(ui_.tchRbMotionPage);
        Teach_Set_TargetPosition();
    } catch (const std::exception& e) {
        LOG_WARNING("TeachingPage::Teach_PositionNameDoubleClicked: {}", e.what());
        window_.show_error_notice(QStringLiteral("Select Your Position"));
    }
}

}  // namespace pendant
