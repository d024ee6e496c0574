// Loads a form (.ui file) at run time and hands out its widgets by name and kind. Every widget
// the program needs (ui/form_catalog.h) is checked when the form loads: a missing or mistyped
// widget fails there, naming the form, the widget and the expected kind. GUI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <stdexcept>

namespace pendant::ui {

class FormError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Every label under `root` that is not designed as rich text shows its text as plain text.
void show_plain_text(QWidget& root);

class Form {
public:
    // Loads <dir>/<file_name>; the catalog entry for `file_name` (if any) is checked at once.
    // With a parent, Qt owns the form's top widget; without, this Form owns it until release().
    // Throws FormError when the file cannot be read or parsed, or a required widget is missing
    // or of another kind.
    [[nodiscard]] static Form load(const QString& file_name, QWidget* parent = nullptr, const QString& dir = {});

    Form(Form&& other) noexcept;
    Form& operator=(Form&& other) noexcept;
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;
    ~Form();

    [[nodiscard]] QWidget* root() const;
    [[nodiscard]] const QString& file_name() const { return file_name_; }

    // The widget (or action) `name` of kind T. Throws FormError naming the form, the widget and
    // the expected kind when it is missing or of another kind.
    template <class T>
    [[nodiscard]] T* get(const QString& name) const {
        QObject* object = find(name, T::staticMetaObject.className());
        T* typed = qobject_cast<T*>(object);
        if (typed == nullptr) throw wrong_kind(name, T::staticMetaObject.className(), object);
        return typed;
    }

    // Hands the top widget to the caller (who then owns it) and leaves this Form empty.
    QWidget* release();

private:
    Form(QWidget* root, QString file_name, bool owned);
    QObject* find(const QString& name, const char* kind) const;
    FormError wrong_kind(const QString& name, const char* kind, const QObject* found) const;

    QPointer<QWidget> root_;
    QString file_name_;
    bool owned_ = false;
};

// Checks `root` against the catalog entry of `file_name`; throws FormError on the first widget
// that is missing or of another kind. Does nothing for a form the catalog does not know.
void check_form(const QString& file_name, const QObject& root);

}  // namespace pendant::ui
