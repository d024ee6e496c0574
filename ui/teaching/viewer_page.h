// ViewerPage: the viewer page's handlers. Choosing a cell, opening the edit pad of its column,
// and saving a changed value into the teach data with a new time stamp, then into the local
// file and to the controller. GUI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <string>

class QPushButton;
class QTableWidget;
class QTableWidgetItem;

namespace pendant {

class WindowFrame;

namespace teach {
class TeachCell;
}

class ViewerPage : public QObject {
    Q_OBJECT

public:
    // `teach_file_name` gives the teaching page's open teach file ("" before one is opened).
    ViewerPage(WindowFrame& window, std::function<std::string()> teach_file_name);
    ~ViewerPage() override;

    int Crow = -1;
    int Ccolumn = -1;
    int changeJustOneTime = 0;

    // Connections and initial states (made with the teaching page's set-up).
    void setup();
    // Fills the table from the window's teach data (the deferred page switch's "view" step).
    void PosList_fill();

    void ViewerCellClicked(int row, int column);
    void ViewerEditBtnClicked();
    void ViewerCellSaved(int row, int column);

    // The new value of an edited cell of display column `place`, or nothing when the text
    // cannot be read for that column.
    [[nodiscard]] static std::optional<teach::TeachCell> value_from_text(int place, const QString& text);
    // The text a clock stamp is taken from (default: the pendant clock).
    std::function<std::string()> clock;

private:
    WindowFrame& window_;
    std::function<std::string()> teach_file_name_;
    QTableWidget* table_ = nullptr;
    QPushButton* edit_btn_ = nullptr;
    // The cell being edited, its record's display name and its place in the teach data, taken
    // when the pad opens, so neither a re-sorted table nor a second record of the same name
    // can redirect the save to another record.
    QTableWidgetItem* edit_item_ = nullptr;
    QString edit_name_;
    std::optional<std::size_t> edit_record_;
};

}  // namespace pendant
