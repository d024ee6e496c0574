// IoPage: the 72 output switches of the I/O page and the teaching page, the extended-output
// button and the teaching page's output paging.
#include "ui/io/io_page.h"

#include "common/guarded.h"
#include "io/IO_Control.h"
#include "link/controller_service.h"
#include "ui/widgets/form_loader.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QWidget>

namespace pendant {

// One family of output switches: all members behave alike, told apart by their number n.
struct IoPage::OutputFamily {
    // With n = 5, "clicked_DO%1_Btn" becomes "clicked_DO5_Btn" and "DO%1Btn" becomes "DO5Btn".
    const char* handler;  // handler name with %1 for n
    const char* widget;   // widget name with %1 for n
    int count;
    IOSet::OutputKind kind;
    const char* status;  // status line text before n
};

namespace {

// The whole family table; every handler and every connection is made from it.
constexpr IoPage::OutputFamily kOutputFamilies[] = {
    {"clicked_tchOutBtn_%1", "tchOutBtn_%1", io::kDigitalOutputs, IOSet::OutputKind::Digital, "DOUT "},
    {"clicked_DO%1_Btn", "DO%1Btn", io::kDigitalOutputs, IOSet::OutputKind::Digital, "DOUT "},
    {"clicked_tchAOutBtn_%1", "tchAOutBtn_%1", io::kArmOutputs, IOSet::OutputKind::Arm, "AOUT "},
    {"clicked_AO%1_Btn", "AO%1Btn", io::kArmOutputs, IOSet::OutputKind::Arm, "Arm OUT "},
};
// The table has static storage, so handlers and connections can keep a pointer to a family for as
// long as they like.
const IoPage::OutputFamily* families_begin() { return std::begin(kOutputFamilies); }
const IoPage::OutputFamily* families_end() { return std::end(kOutputFamilies); }

// Searches the form's whole widget tree by object name. A null form, which is what form_ becomes
// once the main form is destroyed, is reported in the same way as a missing widget.
template <class T>
T* find_in(QWidget* form, const QString& name) {
    auto* found = form != nullptr ? form->findChild<T*>(name) : nullptr;
    if (found == nullptr) {
        throw ui::FormError(QStringLiteral("I/O: widget \"%1\" is missing from the main form").arg(name).toStdString());
    }
    return found;
}

}  // namespace

IoPage::IoPage(IOSet& io, QWidget* form, std::function<void(const QString&)> show_status,
               std::function<void(const QString&)> show_failure)
    : io_(io),
      form_(form),
      show_status_(std::move(show_status)),
      show_failure_(std::move(show_failure)),
      buttons_(form) {}

// The submitted jobs capture this and carry it as their ticket's owner, so they must be dropped or
// finished before the members go.
IoPage::~IoPage() { io_.link().service().forget(this); }

// Starts one switching and returns at once. The first function runs on the controller service and
// touches no widget; the second gets the reply and updates the button and the messages.
void IoPage::clicked_output(const OutputFamily& family, int n, QPointer<QAbstractButton> button) {
    if (button) button->setEnabled(false);
    ControllerService::Ticket ticket;
    // The family's status text ends in a space, so digital output 5 is named "DOUT 5".
    ticket.name = QStringLiteral("%1%2").arg(QLatin1String(family.status)).arg(n).trimmed().toStdString();
    ticket.owner = this;
    const IOSet::OutputKind kind = family.kind;
    io_.link().service().submit<QString>(
        form_.data(), std::move(ticket), [this, kind, n] { return io_.switch_output(kind, n); },
        [this, status = QLatin1String(family.status), n, button](const RequestReply<QString>& reply) {
            // Comes before the check for a cancelled request, so the button is usable again after
            // every reply. The QPointer is null if the button was destroyed in the meantime.
            if (button) button->setEnabled(true);
            if (!reply.done() && reply.outcome == RequestOutcome::Cancelled) return;
            // The switch's own text says "failed" when the controller refused it.
            const bool failed = !reply.done() || reply.value->endsWith(QLatin1String(" failed"));
            // value is read only for a finished request and error only for the others. Output 5
            // gives "DOUT 5 " and the switch's own text, or "DOUT 5 failed: " and the error.
            const QString text =
                reply.done()
                    ? QStringLiteral("%1%2 %3").arg(status).arg(n).arg(*reply.value)
                    : QStringLiteral("%1%2 failed: %3").arg(status).arg(n).arg(QString::fromStdString(reply.error));
            // With no show_failure_, a failure goes to the status line like an ordinary message;
            // with neither function set, the text is dropped.
            if (failed && show_failure_) {
                show_failure_(text);
            } else if (show_status_) {
                show_status_(text);
            }
        });
}

// Fills the map on the first call and looks names up in it from then on. The returned function
// captures this, so it must not be called after the page is gone.
std::function<void()> IoPage::output_handler(const QString& handler_name) {
    if (handlers_.empty()) {
        for (const OutputFamily* family = families_begin(); family != families_end(); ++family) {
            for (int n = 1; n <= family->count; ++n) {
                const QString name = QString::fromLatin1(family->handler).arg(n);
                // No button is passed, so a switching started by name disables nothing while it
                // waits. place is a stored copy, which keeps the c_str() given to run_guarded
                // valid.
                handlers_[name] = [this, family, n, place = name.toStdString()] {
                    run_guarded(place.c_str(), [this, family, n] { clicked_output(*family, n); });
                };
            }
        }
    }
    // A caller has to test the result before calling it, since calling an empty std::function
    // throws.
    const auto found = handlers_.find(handler_name);
    return found != handlers_.end() ? found->second : std::function<void()>();
}

// Names come in table order with n counting from 1, and are built without filling handlers_.
std::vector<QString> IoPage::output_handler_names() const {
    std::vector<QString> names;
    for (const OutputFamily* family = families_begin(); family != families_end(); ++family) {
        for (int n = 1; n <= family->count; ++n) names.push_back(QString::fromLatin1(family->handler).arg(n));
    }
    return names;
}

// Connects every switch of the teaching page's families, or of the I/O page's.
void IoPage::connect_families(bool teaching_page) {
    for (const OutputFamily* family = families_begin(); family != families_end(); ++family) {
        // The widget name decides the page: tchOutBtn_ and tchAOutBtn_ belong to the teaching
        // page, DO and AO to the I/O page. A new family has to keep to that prefix.
        if (QLatin1String(family->widget).startsWith(QLatin1String("tch")) != teaching_page) continue;
        for (int n = 1; n <= family->count; ++n) {
            auto* button = find_in<QAbstractButton>(form_, QString::fromLatin1(family->widget).arg(n));
            // Each run adds another connection, so a second run for the same page would make one
            // tap switch the output twice.
            QObject::connect(
                button, &QAbstractButton::clicked, button,
                [this, family, n, button, place = QString::fromLatin1(family->handler).arg(n).toStdString()] {
                    run_guarded(place.c_str(), [&] { clicked_output(*family, n, button); });
                });
        }
    }
}

void IoPage::IO_init() {
    // Inputs only display a state. A disabled button ignores taps but still takes setChecked from
    // the I/O refresh.
    for (auto& indicator : buttons_.di) {
        indicator->setEnabled(false);
        indicator->setChecked(false);
        indicator->setCheckable(true);
    }
    for (auto& indicator : buttons_.ai) {
        indicator->setEnabled(false);
        indicator->setChecked(false);
        indicator->setCheckable(true);
    }
    connect_families(false);
    auto* extend = find_in<QPushButton>(form_, QStringLiteral("DOExtendOutputPushBtn"));
    QObject::connect(extend, &QPushButton::clicked, extend,
                     guarded("DOExtendOutputPushBtn_clicked", [this] { DOExtendOutputPushBtn_clicked(); }));
    find_in<QStackedWidget>(form_, QStringLiteral("DOStackedWidget"))
        ->setCurrentWidget(find_in<QWidget>(form_, QStringLiteral("DO1to16Widget")));
}

void IoPage::Tch_IO_init() {
    // Qt ignores setChecked on a button that is not checkable, so this is what lets the I/O
    // refresh mark outputs on these buttons.
    for (auto& box : buttons_.tch_out) box->setCheckable(true);
    for (auto& box : buttons_.tch_aout) box->setCheckable(true);
    for (auto& button : buttons_.ao_page) button->setCheckable(true);
    connect_families(true);
    auto* up = find_in<QAbstractButton>(form_, QStringLiteral("tchGrprOutBtn_Up"));
    auto* down = find_in<QAbstractButton>(form_, QStringLiteral("tchGrprOutBtn_Down"));
    QObject::connect(up, &QAbstractButton::clicked, up, guarded("IObtn_Up_select", [this] { IObtn_Up_select(); }));
    QObject::connect(down, &QAbstractButton::clicked, down,
                     guarded("IObtn_Down_select", [this] { IObtn_Down_select(); }));
    // Sets the visible page and tch_out_page_ together, so that paging starts from the page on
    // view.
    show_tch_out_page(TCH_DO_PAGE1);
}

// Decides by the page on view rather than by a flag of its own, and the text names the range now
// shown. If neither page is current, nothing changes.
void IoPage::DOExtendOutputPushBtn_clicked() {
    auto* stack = find_in<QStackedWidget>(form_, QStringLiteral("DOStackedWidget"));
    auto* low = find_in<QWidget>(form_, QStringLiteral("DO1to16Widget"));
    auto* high = find_in<QWidget>(form_, QStringLiteral("DO17to32Widget"));
    auto* button = find_in<QPushButton>(form_, QStringLiteral("DOExtendOutputPushBtn"));
    if (stack->currentWidget() == low) {
        stack->setCurrentWidget(high);
        button->setText(QStringLiteral("Extended Output 17~32"));
    } else if (stack->currentWidget() == high) {
        stack->setCurrentWidget(low);
        button->setText(QStringLiteral("Extended Output 1~16"));
    }
}

// state indexes kPages, so it must be a TchOutPage value and the names must keep that enum's
// order. tch_out_page_ changes last: if a lookup throws, it still holds the old page.
void IoPage::show_tch_out_page(int state) {
    static constexpr const char* kPages[] = {"tchDOPage1", "tchDOPage2", "tchDOPage3", "tchDOPage4", "tchAOPage1"};
    find_in<QStackedWidget>(form_, QStringLiteral("Tch_IO_Control"))
        ->setCurrentWidget(find_in<QWidget>(form_, QLatin1String(kPages[state])));
    tch_out_page_ = state;
}

// Pages run 1, 2, 3, 4, AO on a model for which is_tqw holds and 1, 2, AO on the others. The model
// is read on every tap, so a change of model counts from the next one. The AO page is the end.
void IoPage::IObtn_Down_select() {
    const bool tqw = io::is_tqw(io_.model().toStdString());
    switch (tch_out_page_) {
    case TCH_DO_PAGE1: show_tch_out_page(TCH_DO_PAGE2); break;
    case TCH_DO_PAGE2: show_tch_out_page(tqw ? TCH_DO_PAGE3 : TCH_AO_PAGE1); break;
    case TCH_DO_PAGE3:
        if (tqw) show_tch_out_page(TCH_DO_PAGE4);
        break;
    case TCH_DO_PAGE4:
        if (tqw) show_tch_out_page(TCH_AO_PAGE1);
        break;
    default: break;
    }
}

// Takes the same path backwards: AO leads to page 4 or, without pages 3 and 4, to page 2. Page 1
// is the end.
void IoPage::IObtn_Up_select() {
    const bool tqw = io::is_tqw(io_.model().toStdString());
    switch (tch_out_page_) {
    case TCH_DO_PAGE2: show_tch_out_page(TCH_DO_PAGE1); break;
    case TCH_DO_PAGE3: show_tch_out_page(TCH_DO_PAGE2); break;
    case TCH_DO_PAGE4:
        if (tqw) show_tch_out_page(TCH_DO_PAGE3);
        break;
    case TCH_AO_PAGE1: show_tch_out_page(tqw ? TCH_DO_PAGE4 : TCH_DO_PAGE2); break;
    default: break;
    }
}

}  // namespace pendant
