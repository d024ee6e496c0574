// PosList: the viewer page's table of every record of the open teach file, with the file's
// name shown above it. GUI thread only.
#pragma once

#include <QString>

class QLineEdit;
class QTableWidget;
class QWidget;

namespace pendant {

namespace teach {
class tempTeachData;
}

class PosList {
public:
    static constexpr int kRowHeight = 40;
    // The name cell of each row carries, under this role, the row's place in the teach data,
    // so that a sorted table, or two records of one name, still lead to the record shown.
    static constexpr int kRecordRole = Qt::UserRole + 1;

    // Fills the viewer table of `form` from `td` and shows `file_name`; does nothing without
    // teach data.
    PosList(QWidget* form, teach::tempTeachData* td, const QString& file_name);

    void DispTchFileTblWgt_View();

private:
    QTableWidget* table_ = nullptr;
    QLineEdit* file_edit_ = nullptr;
    QLineEdit* viewer_file_edit_ = nullptr;
    teach::tempTeachData* td_;
    QString file_name_;
};

}  // namespace pendant
