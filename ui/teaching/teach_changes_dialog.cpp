#include "ui/teaching/teach_changes_dialog.h"

#include "common/app_log.h"
#include "ui/help/page_help_button.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScroller>
#include <QTableWidget>
#include <QVBoxLayout>

namespace pendant::ui {
namespace {

// The teach file messages' look, with letters an operator reads at arm's length.
QString dialog_style() {
    return QStringLiteral(
        "QDialog#teachChangesDialog { background: #CCE1F1; border: 3px solid #203864; }"
        "QLabel { font-family: \"esamanru\"; font-weight: bold; font-size: 22px; color: #000000; }"
        "QLabel#changesTitle { font-size: 30px; }"
        "QLabel#changesNotice { color: #B00020; }"
        "QListWidget, QTableWidget { font-family: \"esamanru\"; font-size: 20px; background: #FFFFFF;"
        " border: 2px solid #203864; }"
        "QListWidget::item { padding: 6px; border-bottom: 1px solid #A6A6A6; }"
        "QListWidget::item:selected, QTableWidget::item:selected { background: #203864; color: #FFFFFF; }"
        "QHeaderView::section { font-family: \"esamanru\"; font-weight: bold; font-size: 20px; background: #203864;"
        " color: #FFFFFF; padding: 6px; border: none; border-right: 1px solid #FFFFFF; }"
        "QPushButton { background: #203864; color: #FFFFFF; border-radius: 20px; min-width: 180px; min-height: 64px;"
        " font-family: \"esamanru\"; font-weight: bold; font-size: 24px; }"
        "QPushButton:disabled { background: #A6A6A6; }");
}

QString plural(std::size_t n, const char* word) {
    return QStringLiteral("%1 %2%3").arg(n).arg(QLatin1String(word)).arg(n == 1 ? QString() : QStringLiteral("s"));
}

}  // namespace

TeachChangesDialog::TeachChangesDialog(QString program, QWidget* parent)
    : QDialog(parent), program_(std::move(program)) {
    setObjectName(QStringLiteral("teachChangesDialog"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setModal(true);
    setFixedSize(kWidth, kHeight);
    setStyleSheet(dialog_style());

    auto* title = new QLabel(QStringLiteral("Changes of %1").arg(program_), this);
    title->setObjectName(QStringLiteral("changesTitle"));
    title->setTextFormat(Qt::PlainText);
    notice_ = new QLabel(this);
    notice_->setObjectName(QStringLiteral("changesNotice"));
    notice_->setWordWrap(true);
    notice_->setTextFormat(Qt::PlainText);
    notice_->hide();

    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("changesVersionList"));
    list_->setFixedWidth(470);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    QScroller::grabGesture(list_->viewport(), QScroller::LeftMouseButtonGesture);

    table_ = new QTableWidget(0, 4, this);
    table_->setObjectName(QStringLiteral("changesFieldTable"));
    table_->setHorizontalHeaderLabels(
        {QStringLiteral("Record"), QStringLiteral("Field"), QStringLiteral("Old"), QStringLiteral("New")});
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setDefaultSectionSize(52);
    table_->horizontalHeader()->setMinimumHeight(52);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->setFocusPolicy(Qt::NoFocus);
    table_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    QScroller::grabGesture(table_->viewport(), QScroller::LeftMouseButtonGesture);

    detail_ = new QLabel(this);
    detail_->setObjectName(QStringLiteral("changesDetail"));
    detail_->setWordWrap(true);
    detail_->setTextFormat(Qt::PlainText);

    restore_button_ = new QPushButton(QStringLiteral("Restore"), this);
    restore_button_->setObjectName(QStringLiteral("changesRestoreBtn"));
    auto* close_button = new QPushButton(QStringLiteral("Close"), this);
    close_button->setObjectName(QStringLiteral("changesCloseBtn"));

    auto* right = new QVBoxLayout;
    right->addWidget(table_, 1);
    right->addWidget(detail_);
    auto* middle = new QHBoxLayout;
    middle->addWidget(list_);
    middle->addLayout(right, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(restore_button_);
    buttons->addSpacing(24);
    buttons->addWidget(close_button);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 18);
    layout->setSpacing(12);
    auto* top = new QHBoxLayout;
    top->addWidget(title, 1);
    help_button_ = ui::make_page_help_button(this, "changesHelpBtn", [this] {
        if (help_) help_();
    });
    help_button_->hide();
    top->addWidget(help_button_);
    layout->addLayout(top);
    layout->addWidget(notice_);
    layout->addLayout(middle, 1);
    layout->addLayout(buttons);

    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) { show_version(row); });
    connect(close_button, &QPushButton::clicked, this, &QDialog::accept);
    connect(restore_button_, &QPushButton::clicked, this, [this] {
        try {
            const auto number = chosen();
            if (number && restore_) restore_(*number);
        } catch (const std::exception& e) {
            LOG_WARNING("changesRestoreBtn: {}", e.what());
        }
    });
    if (const QScreen* screen = QApplication::primaryScreen()) {
        move(screen->geometry().center() - rect().center());
    }
}

QString TeachChangesDialog::entry_text(const teach::TeachVersion& version) {
    return QStringLiteral("%1   %2   %3\n%4, upload %5, %6")
        .arg(version.number)
        .arg(QString::fromStdString(version.time), QString::fromStdString(version.action),
             QString::fromStdString(version.operator_),
             QString::fromStdString(teach::upload_result_text(version.upload)),
             plural(version.changes.size(), "field"));
}

void TeachChangesDialog::on_help(std::function<void()> help) {
    help_ = std::move(help);
    help_button_->setVisible(static_cast<bool>(help_));
}

void TeachChangesDialog::set_notice(const QString& text) {
    notice_->setText(text);
    notice_->setVisible(!text.isEmpty());
}

void TeachChangesDialog::set_versions(std::vector<teach::TeachVersion> versions, std::optional<std::int64_t> selected) {
    versions_ = std::move(versions);
    list_->clear();
    int row_to_choose = versions_.empty() ? -1 : 0;
    for (std::size_t i = 0; i < versions_.size(); ++i) {
        auto* item = new QListWidgetItem(entry_text(versions_[i]), list_);
        item->setSizeHint(QSize(0, 76));
        if (selected && versions_[i].number == *selected) row_to_choose = static_cast<int>(i);
    }
    list_->setCurrentRow(row_to_choose);
    show_version(row_to_choose);
}

void TeachChangesDialog::set_restore_pending(bool pending) {
    restore_pending_ = pending;
    restore_button_->setEnabled(!pending && chosen().has_value());
}

std::optional<std::int64_t> TeachChangesDialog::chosen() const {
    const int row = list_->currentRow();
    if (row < 0 || static_cast<std::size_t>(row) >= versions_.size()) return std::nullopt;
    return versions_[static_cast<std::size_t>(row)].number;
}

void TeachChangesDialog::show_version(int row) {
    table_->setRowCount(0);
    if (row < 0 || static_cast<std::size_t>(row) >= versions_.size()) {
        detail_->setText(QStringLiteral("No earlier version of %1 is kept yet.").arg(program_));
        restore_button_->setEnabled(false);
        return;
    }
    const teach::TeachVersion& version = versions_[static_cast<std::size_t>(row)];
    table_->setRowCount(static_cast<int>(version.changes.size()));
    for (std::size_t i = 0; i < version.changes.size(); ++i) {
        const teach::FieldChange& change = version.changes[i];
        const QString cells[4] = {
            QString::fromStdString(change.record), QString::fromStdString(change.field),
            change.old_text.empty() ? QStringLiteral("-") : QString::fromStdString(change.old_text),
            change.new_text.empty() ? QStringLiteral("-") : QString::fromStdString(change.new_text)};
        for (int column = 0; column < 4; ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            item->setTextAlignment(column >= 2 ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
            table_->setItem(static_cast<int>(i), column, item);
        }
    }
    detail_->setText(
        version.changes.empty()
            ? QStringLiteral("Version %1: no changed field was recorded. Restore puts back the file as it "
                             "was before this change.")
                  .arg(version.number)
            : QStringLiteral("Version %1 holds the Old values. Restore puts them back.").arg(version.number));
    restore_button_->setEnabled(!restore_pending_);
}

}  // namespace pendant::ui
