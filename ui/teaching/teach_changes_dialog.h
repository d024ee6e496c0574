// The "Changes" dialog: the kept versions of one teach file, newest first, and for the chosen
// one every changed field as old -> new, with "Restore" to put the old values back. Sized and
// lettered for a hand-held 1280 x 800 touch screen. GUI thread only.
#pragma once

#include "teach/teach_versions.h"

#include <QDialog>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace pendant::ui {

class TeachChangesDialog : public QDialog {
    Q_OBJECT

public:
    static constexpr int kWidth = 1200;
    static constexpr int kHeight = 720;

    explicit TeachChangesDialog(QString program, QWidget* parent = nullptr);

    // Shows `versions` (newest first) and chooses `selected`, else the newest.
    void set_versions(std::vector<teach::TeachVersion> versions, std::optional<std::int64_t> selected = std::nullopt);
    // A line above the list, e.g. why the dialog opened by itself.
    void set_notice(const QString& text);
    // Called with the chosen version's number when Restore is pressed.
    void on_restore(std::function<void(std::int64_t)> restore) { restore_ = std::move(restore); }
    // Offers the "?" button, which calls `help` (the guide's page of this dialog).
    void on_help(std::function<void()> help);

    // While a restore waits for the controller, Restore is offered no more.
    void set_restore_pending(bool pending);

    [[nodiscard]] std::optional<std::int64_t> chosen() const;
    [[nodiscard]] QListWidget* version_list() const { return list_; }
    [[nodiscard]] QTableWidget* change_table() const { return table_; }
    [[nodiscard]] QPushButton* restore_button() const { return restore_button_; }

    // One list entry's text: "12  2026-12-15 21:50:03  Replace\nEXPERT admin, upload sent, 2 fields".
    [[nodiscard]] static QString entry_text(const teach::TeachVersion& version);

private:
    void show_version(int row);

    QString program_;
    std::vector<teach::TeachVersion> versions_;
    QLabel* notice_ = nullptr;
    QListWidget* list_ = nullptr;
    QTableWidget* table_ = nullptr;
    QLabel* detail_ = nullptr;
    QPushButton* restore_button_ = nullptr;
    QPushButton* help_button_ = nullptr;
    std::function<void(std::int64_t)> restore_;
    std::function<void()> help_;
    bool restore_pending_ = false;
};

}  // namespace pendant::ui
