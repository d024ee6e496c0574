// TeachingPage: the file side of the teaching page. The program list, opening a program's
// teach file (preprocessor, download, new teach data), the position table with its display
// orders, choosing a record, the target fields, the coordinate view choice, and replace: the
// robot's position taught into the record, saved and sent to the controller.
// Thread rules: GUI thread only. The controller's part of opening a file and of Replace (the
// preprocessor, the download, the upload) runs on the controller service; the results come
// back here. Opening a file forgets the record chosen in the previous one.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include "ui/teaching/teaching_page_widgets.h"

#include <rapidjson/document.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

class QMessageBox;
class QTreeWidgetItem;

namespace pendant {

class WindowFrame;
class TeachPanel;
class JogPanelLink;

class TeachingPage : public QObject {
    Q_OBJECT

public:
    // Fixed places of the position table's columns.
    static constexpr int tchFileTblWgt_SorceIndex = 0;
    static constexpr int tchFileTblWgt_NameIndex = 1;
    static constexpr int tchFileTblWgt_TypeIndex = 3;
    static constexpr int tchFileTblWgt_DateIndex = 4;
    static constexpr int tchFileTblWgt_OriginalIndex = 19;
    static constexpr int kRowHeight = 60;
    static constexpr const char* kPosNamePlaceholder = "Position Data Name*";

    TeachingPage(WindowFrame& window, TeachPanel& panel, JogPanelLink& jog);
    ~TeachingPage() override;

    // Page state.
    std::string getfname;  // teach file opened last
    // Display name of the position row clicked last; the add-target dialog shows it.
    std::atomic<std::shared_ptr<const std::string>> FILE_NAME{std::make_shared<const std::string>()};
    int PreMsg = 0;  // preprocessor code of the last opening
    rapidjson::Document Tdata;
    bool posclickChk = false;
    int count = 0;
    int row = -1;
    int col = -1;

    // Set-up (once, while the main window is built): table, trees, initial states, file box.
    void setup();

    // Program list and mode.
    void Teach_file_select();
    void tchAdvanceMode();
    void tchNormalMode();
    void Teach_FileNameSel();
    void Teach_FileNameSel_2();
    // Opening from the program list and from the default list.
    void Teach_FileNameClicked();
    void Teach_FileNameClicked_2();

    // Position table.
    void DispTchFileTblWgt();
    void DispTchFileTblWgt_whitescreen();
    void Teach_position_select();
    void Teach_FileShowOpt_changed(int index);
    void _changeDisplayOrder();
    void Teach_PositionNameClicked(int row, int column);
    void Teach_PositionNameDoubleClicked();

    // Target fields and replace.
    void Teach_Set_TargetPosition();
    void updateTeachTargetWidget();
    void rollbackTeachTargetWidget();
    void Teach_change_title();
    void Replace_select();
    void Teach_add_target();

    // Coordinate view: from the first radio pair (`from_tab` false) or the tab widget.
    void Teach_coordinate_changed(bool from_tab);
    void Teach_coordinate_changed_2();

    [[nodiscard]] QMessageBox* MsgBoxFile() const { return msg_box_file_; }

    // The record chosen in the position table: its display name and its place in the teach data
    // the table was filled from.
    struct ChosenRecord {
        QString name;
        std::size_t place = 0;
    };
    [[nodiscard]] std::optional<ChosenRecord> chosen_record() const;
    // After the teach data was built anew from the same file (a restore): the record chosen
    // before stays chosen by its name wherever it now is; when no record has that name nothing
    // is chosen. The position table and the target fields follow.
    void teach_data_reloaded(const std::optional<ChosenRecord>& chosen);

private:
    void connect_signals();
    void place_mode_buttons();
    // The common steps of both openings: the controller's part on the controller service, then
    // opened_teach_file here with what it gave (or why it failed).
    struct FetchedTeachFile {
        int pre_msg = 0;
        rapidjson::Document document;
        QString local_path;
    };
    void open_teach_file(const QString& name, bool from_program_list);
    void opened_teach_file(const QString& name, bool from_program_list, bool loading_shown, const std::string& error,
                           const std::shared_ptr<FetchedTeachFile>& fetched);
    void show_program_list(const QStringList& listing);
    void show_file_message(const QString& text, bool critical);
    void paint_loading_page();
    void apply_coordinate_choice(int choice, bool first_pair);
    void fill_target_fields(bool cartesian, bool joint);
    [[nodiscard]] int current_record_place() const;
    // The place of the record named as `chosen` in the current teach data: the same place when
    // it still has that name, else the first with it.
    [[nodiscard]] std::optional<std::size_t> find_record(const ChosenRecord& chosen) const;
    // Chooses `chosen` again in the refilled table, or nothing when it is gone.
    void choose_again(const ChosenRecord& chosen);
    // Nothing chosen: no current row, no name above the target fields, no target. Move To then
    // has nothing to drive to and Replace asks for a choice.
    void forget_chosen_record();
    [[nodiscard]] QString current_cell_text(int column) const;

    WindowFrame& window_;
    TeachPanel& panel_;
    JogPanelLink& jog_;
    TeachingPageWidgets ui_;
    QTreeWidgetItem* Tch_item = nullptr;
    QTreeWidgetItem* Tch_item_2 = nullptr;
    QMessageBox* msg_box_file_ = nullptr;
};

}  // namespace pendant
