// The add-target dialog: puts the teach record chosen in the position table into the target
// record list, as a Cartesian or a joint target reached by a linear or a PTP move.
// GUI thread only.
#pragma once

#include "ui/widgets/form_loader.h"

#include <QDialog>
#include <QString>
#include <QTableWidget>

#include <stdexcept>

namespace pendant {
namespace teach {
class tempTeachData;
}

// The dialog needs a current row in the position table.
class NoCurrentPositionRow : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Add_Target_Dialog {
public:
    // `main_form` holds tchFileTblWgt and tchRecordTable; `display_name` is the display name
    // of the position row clicked last. Throws NoCurrentPositionRow without a current row,
    // ui::FormError when the form cannot be loaded.
    Add_Target_Dialog(QWidget* main_form, teach::tempTeachData& td, const QString& display_name,
                      QWidget* parent = nullptr, const QString& forms_folder = QString());
    Add_Target_Dialog(const Add_Target_Dialog&) = delete;
    Add_Target_Dialog& operator=(const Add_Target_Dialog&) = delete;

    int exec() { return dialog_->exec(); }
    [[nodiscard]] QDialog* dialog() const { return dialog_; }
    [[nodiscard]] const ui::Form& form() const { return form_; }

    void AT_Btn_OK_clicked();
    void AT_Btn_Cancel_clicked();
    void AT_Radiobtn_Pos_clicked();
    void AT_Radiobtn_Jnt_clicked();

private:
    void AT_Open(const QString& display_name);
    void apply_looks();

    QWidget* main_form_;
    teach::tempTeachData& td_;
    ui::Form form_;
    QDialog* dialog_;
    int last_radiobtn_path = 1;  // 0 linear, 1 PTP: the path remembered while Joint is chosen
};

}  // namespace pendant
