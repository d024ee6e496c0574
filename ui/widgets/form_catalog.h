// The one list of forms and of the widgets the program looks up in each, by object name and
// kind (Qt class name). The form loader checks a form against it when it loads, and a test
// loads every form and checks it, so a renamed or mistyped widget fails at once.
#pragma once

#include <QString>
#include <vector>

namespace pendant::ui {

struct RequiredWidget {
    QString name;
    const char* kind;  // Qt class name; the widget must be of this class or derived from it
};

struct FormSpec {
    QString file;          // file name inside the forms folder, e.g. "keypad.ui"
    const char* top_kind;  // class of the form's top-level widget
    std::vector<RequiredWidget> widgets;
};

[[nodiscard]] const std::vector<FormSpec>& form_catalog();

// The entry for `file`, or nullptr for a form the catalog does not know.
[[nodiscard]] const FormSpec* find_form_spec(const QString& file);

}  // namespace pendant::ui
