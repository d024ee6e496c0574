/*
 * Turns a form file into a live widget tree and wraps it in a Form that knows whether it must
 * delete the tree. Form::load opens the file, has QUiLoader build the tree, hands the tree to a
 * Form and then runs check_form and show_plain_text on it before returning. Later lookups go
 * through find and, when the cast in the header fails, wrong_kind; both use describe, so errors at
 * load and at lookup read alike. Ownership rests on owned_ together with the weak root_, which
 * turns null once the widget is deleted elsewhere.
 */
#include "ui/widgets/form_loader.h"

#include <QFile>
#include <QLabel>
#include <QTextDocument>
#include <QUiLoader>
#include <utility>

#include "ui/widgets/form_catalog.h"
#include "ui/widgets/resource_paths.h"

namespace pendant::ui {
namespace {

// The three values go into one arg() call, which fills all places in a single pass. With chained
// calls, a "%2" inside a file or widget name would be replaced as well.
QString describe(const QString& file_name, const QString& name, const char* kind) {
    return QStringLiteral("form %1: widget \"%2\" (%3)").arg(file_name, name, QLatin1String(kind));
}

// Deletes a top widget that nobody else took: one given a parent meanwhile belongs to it.
// Kept out of line: inlined into the callers, GCC cannot see that QObject's private data is set.
[[gnu::noinline]] void delete_if_parentless(QWidget* root) {
    if (root != nullptr && root->parent() == nullptr) delete root;
}

// Searches by name alone, so check_form can tell a widget of the wrong class from a missing one.
// The search covers descendants only: the root's own name is not matched.
const QObject* find_object(const QObject& root, const QString& name) {
    return root.findChild<QObject*>(name, Qt::FindChildrenRecursively);
}

}  // namespace

void check_form(const QString& file_name, const QObject& root) {
    const FormSpec* spec = find_form_spec(file_name);
    if (spec == nullptr) return;
    // inherits() also accepts derived classes: a QDialog passes where the catalog expects a
    // QWidget.
    if (!root.inherits(spec->top_kind)) {
        throw FormError(
            QStringLiteral("form %1: top widget is a %2, expected %3")
                .arg(file_name, QLatin1String(root.metaObject()->className()), QLatin1String(spec->top_kind))
                .toStdString());
    }
    for (const RequiredWidget& widget : spec->widgets) {
        const QObject* found = find_object(root, widget.name);
        if (found == nullptr) {
            throw FormError(
                (describe(file_name, widget.name, widget.kind) + QStringLiteral(" is missing")).toStdString());
        }
        if (!found->inherits(widget.kind)) {
            throw FormError((describe(file_name, widget.name, widget.kind) + QStringLiteral(" is a ") +
                             QLatin1String(found->metaObject()->className()))
                                .toStdString());
        }
    }
}

void show_plain_text(QWidget& root) {
    // Labels show names, descriptions and texts from the controller, from teach files and from
    // operators: "<b>x</b>" must appear as typed, never as markup (nor fetch an <img>).
    QList<QLabel*> labels = root.findChildren<QLabel*>();
    // findChildren leaves out the root, so a form that is itself a label is added by hand.
    if (auto* self = qobject_cast<QLabel*>(&root)) labels << self;
    for (QLabel* label : labels) {
        // The choice depends on the text the label holds at this moment, so this must run before
        // program texts are filled in: a label already holding "<b>x</b>" would keep its format.
        if (!Qt::mightBeRichText(label->text())) label->setTextFormat(Qt::PlainText);
    }
}

Form Form::load(const QString& file_name, QWidget* parent, const QString& dir) {
    const QString path = (dir.isEmpty() ? forms_dir() : dir) + QLatin1Char('/') + file_name;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw FormError(QStringLiteral("form %1 cannot be read from %2: %3")
                            .arg(file_name, path, file.errorString())
                            .toStdString());
    }
    QUiLoader loader;
    QWidget* root = loader.load(&file, parent);
    if (root == nullptr) {
        throw FormError(QStringLiteral("form %1 (%2) cannot be loaded: %3")
                            .arg(file_name, path, loader.errorString())
                            .toStdString());
    }
    // The Form takes the tree before the checks, so that a throw from them runs its destructor. It
    // owns the tree only when no parent was given.
    Form form(root, file_name, parent == nullptr);
    check_form(file_name, *root);  // on failure `form` deletes the half-checked widget tree
    show_plain_text(*root);
    return form;
}

Form::Form(QWidget* root, QString file_name, bool owned)
    : root_(root), file_name_(std::move(file_name)), owned_(owned) {}

// The source is left with a null root and owned_ false, so its destructor deletes nothing and the
// tree has one owner.
Form::Form(Form&& other) noexcept
    : root_(std::exchange(other.root_, nullptr)),
      file_name_(std::move(other.file_name_)),
      owned_(std::exchange(other.owned_, false)) {}

Form& Form::operator=(Form&& other) noexcept {
    if (this != &other) {
        // The tree held so far is deleted before the new one is taken over. Without the
        // self-assignment test above, a form would delete its own tree here.
        if (owned_) delete_if_parentless(root_.data());
        root_ = std::exchange(other.root_, nullptr);
        file_name_ = std::move(other.file_name_);
        owned_ = std::exchange(other.owned_, false);
    }
    return *this;
}

Form::~Form() {
    if (owned_) delete_if_parentless(root_.data());
}

// Out of line: inlined, QPointer's conversion trips GCC's null-dereference analysis.
QWidget* Form::root() const { return root_.data(); }

QWidget* Form::release() {
    // Only ownership is given up: root_ still points at the widget, so lookups keep working while
    // the widget lives.
    owned_ = false;
    return root_;
}

QObject* Form::find(const QString& name, const char* kind) const {
    // Covers a moved-from form as well as one whose widget was deleted by its parent.
    if (root_ == nullptr) {
        throw FormError(
            (describe(file_name_, name, kind) + QStringLiteral(" asked of a form that is not loaded")).toStdString());
    }
    QObject* found = root_->findChild<QObject*>(name, Qt::FindChildrenRecursively);
    if (found == nullptr) {
        throw FormError((describe(file_name_, name, kind) + QStringLiteral(" is missing")).toStdString());
    }
    return found;
}

FormError Form::wrong_kind(const QString& name, const char* kind, const QObject* found) const {
    return FormError((describe(file_name_, name, kind) + QStringLiteral(" is a ") +
                      QLatin1String(found != nullptr ? found->metaObject()->className() : "null object"))
                         .toStdString());
}

}  // namespace pendant::ui
