// IOSet: the 72 output switches of the I/O page and the teaching page, the extended-output
// button and the teaching page's output paging (GUI thread).
#include "io/IO_Control.h"

#include "common/app_log.h"
#include "ui/form_loader.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QWidget>

namespace pendant {

// One family of output switches: all members behave alike, told apart by their number n.
struct IOSet::OutputFamily {
    // Built with QString::arg, so %1 becomes n. The result is the key in handlers_ and the name
    // shown in the log: "clicked_DO%1_Btn" with n = 5 gives "clicked_DO5_Btn".
    const char* handler;   // handler name with %1 for n
    // The prefix "tch" is significant: connect_families uses it to tell the teaching page's
    // families from the I/O page's.
    const char* widget;    // widget name with %1 for n
    // Members are numbered 1 to count; clicked_output turns n into the array slot n - 1.
    int count;
    bool arm;              // arm outputs (AOArr, AO_Status) rather than digital ones
    // Ends in a blank because the number follows directly: "DOUT " and 3 give "DOUT 3".
    const char* status;    // status line text before n
    const char* history;   // history name before n
};

namespace {

// The whole family table; every handler and every connection is made from it.
constexpr IOSet::OutputFamily kOutputFamilies[] = {
    {"clicked_tchOutBtn_%1", "tchOutBtn_%1", io::kDigitalOutputs, false, "DOUT ", "DO"},
    {"clicked_DO%1_Btn", "DO%1Btn", io::kDigitalOutputs, false, "DOUT ", "DO"},
    {"clicked_tchAOutBtn_%1", "tchAOutBtn_%1", io::kArmOutputs, true, "AOUT ", "AO"},
    {"clicked_AO%1_Btn", "AO%1Btn", io::kArmOutputs, true, "Arm OUT ", "AO"},
};
// The table has static storage, so the handlers built in output_handler can keep a pointer to
// their family for the whole run.
const IOSet::OutputFamily* families_begin() { return std::begin(kOutputFamilies); }
const IOSet::OutputFamily* families_end() { return std::end(kOutputFamilies); }

// Looks a widget up by object name and type, so a widget of the right name but another class
// counts as missing too. A null form is reported the same way. The caller gets a non-null pointer
// or a FormError.
template <class T>
T* find_in(QWidget* form, const QString& name) {
    auto* found = form != nullptr ? form->findChild<T*>(name) : nullptr;
    if (found == nullptr) {
        throw ui::FormError(QStringLiteral("I/O: widget \"%1\" is missing from the main form").arg(name).toStdString());
    }
    return found;
}

}  // namespace

// Toggles output n of the family, n running from 1 to family.count. The new state is derived from
// the last stored status, not from the button's own checked state, which Qt has already flipped if
// the button is checkable.
void IOSet::clicked_output(const OutputFamily& family, int n) {
    const auto slot = static_cast<std::size_t>(n - 1);
    std::atomic<int>& status = family.arm ? io::AO_Status.at(slot) : io::DO_Status.at(slot);
    const int address = family.arm ? io::AOArr.at(slot).load() : io::DOArr.at(slot).load();
    // A stored 1 asks for off; any other value asks for on.
    const bool switch_on = status.load() != 1;
    const QString mode = switch_on ? QStringLiteral("ON") : QStringLiteral("OFF");
    const bool accepted = dout(address, switch_on ? "1" : "0");
    // A write the controller did not take is said so, rather than claimed done; the
    // indicator shows the controller's real state at the next refresh either way.
    const QString outcome = accepted ? mode : mode + QStringLiteral(" failed");
    // For DO 3 switched on the line reads "DOUT 3 ON", or "DOUT 3 ON failed" after a refused
    // write. The history gets the name "DO3" with the same outcome, so failed attempts are
    // recorded as well.
    if (statusLbl_) statusLbl_->setText(QStringLiteral("%1%2 %3").arg(QLatin1String(family.status)).arg(n).arg(outcome));
    set_IOHistory(QStringLiteral("%1%2").arg(QLatin1String(family.history)).arg(n), outcome);
}

// Fills handlers_ from the family table on the first call and then answers from it. The table
// yields 32 + 32 + 4 + 4 = 72 entries. An unknown name gives an empty function, which a caller
// must test for before calling it.
std::function<void()> IOSet::output_handler(const QString& handler_name) {
    if (handlers_.empty()) {
        for (const OutputFamily* family = families_begin(); family != families_end(); ++family) {
            for (int n = 1; n <= family->count; ++n) {
                const QString name = QString::fromLatin1(family->handler).arg(n);
                // The closure holds the raw this pointer, so the IOSet has to outlive the
                // connections made with it; n and name are copied because the loop variables are
                // gone by the time of a click.
                handlers_[name] = [this, family, n, name] {
                    // An exception must not travel out of a slot into Qt's event loop, so a failed
                    // click ends as a log line.
                    try {
                        clicked_output(*family, n);
                    } catch (const std::exception& e) {
                        LOG_WARNING("IOSet::{}: {}", name.toStdString(), e.what());
                    }
                };
            }
        }
    }
    const auto found = handlers_.find(handler_name);
    return found != handlers_.end() ? found->second : std::function<void()>();
}

// Reads the table rather than handlers_, so it works before the first output_handler call. The
// names come in table order, not in the map's.
std::vector<QString> IOSet::output_handler_names() const {
    std::vector<QString> names;
    for (const OutputFamily* family = families_begin(); family != families_end(); ++family) {
        for (int n = 1; n <= family->count; ++n) names.push_back(QString::fromLatin1(family->handler).arg(n));
    }
    return names;
}

namespace {

// Connects every switch of the teaching page's families, or of the I/O page's.
void connect_families(IOSet& io, QWidget* form, bool teaching_page) {
    for (const IOSet::OutputFamily* family = families_begin(); family != families_end(); ++family) {
        // Skips the families of the other page, so IO_init and Tch_IO_init together connect each
        // family once.
        if (QLatin1String(family->widget).startsWith(QLatin1String("tch")) != teaching_page) continue;
        for (int n = 1; n <= family->count; ++n) {
            auto* button = find_in<QAbstractButton>(form, QString::fromLatin1(family->widget).arg(n));
            // The button is also the context object, so the connection ends when the button is
            // destroyed. The handler name is made from the same table that fills handlers_, so the
            // lookup finds an entry.
            QObject::connect(button, &QAbstractButton::clicked, button,
                             io.output_handler(QString::fromLatin1(family->handler).arg(n)));
        }
    }
}

}  // namespace

// Prepares the I/O page; form_ and the indicator lists must be filled before. Call it once: a
// second call would add a second connection to each switch, and one click would then run the
// handler twice.
void IOSet::IO_init() {
    for (auto& indicator : di_buttons_) {
        // Disabled buttons ignore the operator's clicks but can still be changed from code, which
        // suits a pure input indicator.
        indicator->setEnabled(false);
        indicator->setChecked(false);
        indicator->setCheckable(true);
    }
    for (auto& indicator : ai_buttons_) {
        indicator->setEnabled(false);
        indicator->setChecked(false);
        indicator->setCheckable(true);
    }
    connect_families(*this, form_, false);
    auto* extend = find_in<QPushButton>(form_, QStringLiteral("DOExtendOutputPushBtn"));
    QObject::connect(extend, &QPushButton::clicked, extend, [this] {
        try {
            DOExtendOutputPushBtn_clicked();
        } catch (const std::exception& e) {
            LOG_WARNING("IOSet::DOExtendOutputPushBtn_clicked: {}", e.what());
        }
    });
    // DOExtendOutputPushBtn_clicked acts only when one of its two known pages is showing, so the
    // stack is put on the first of them here.
    find_in<QStackedWidget>(form_, QStringLiteral("DOStackedWidget"))
        ->setCurrentWidget(find_in<QWidget>(form_, QStringLiteral("DO1to16Widget")));
}

// Prepares the teaching page, and also makes ao_buttons_ checkable, which IO_init does not do.
// Like IO_init it must run once, or clicks would be handled twice.
void IOSet::Tch_IO_init() {
    for (auto& box : tch_out_buttons_) box->setCheckable(true);
    for (auto& box : tch_aout_buttons_) box->setCheckable(true);
    for (auto& button : ao_buttons_) button->setCheckable(true);
    connect_families(*this, form_, true);
    // Wraps a member function in a log-and-continue handler. Everything is captured by value
    // because guarded itself is gone when the click arrives; name may stay a bare pointer since
    // the callers pass string literals.
    const auto guarded = [](void (IOSet::*handler)(), IOSet* self, const char* name) {
        return [handler, self, name] {
            try {
                (self->*handler)();
            } catch (const std::exception& e) {
                LOG_WARNING("IOSet::{}: {}", name, e.what());
            }
        };
    };
    auto* up = find_in<QAbstractButton>(form_, QStringLiteral("tchGrprOutBtn_Up"));
    auto* down = find_in<QAbstractButton>(form_, QStringLiteral("tchGrprOutBtn_Down"));
    QObject::connect(up, &QAbstractButton::clicked, up, guarded(&IOSet::IObtn_Up_select, this, "IObtn_Up_select"));
    QObject::connect(down, &QAbstractButton::clicked, down,
                     guarded(&IOSet::IObtn_Down_select, this, "IObtn_Down_select"));
    // Brings the visible page and tch_out_page_ into step before the first Up or Down click.
    show_tch_out_page(TCH_DO_PAGE1);
}

// Switches on the page actually shown instead of a separate flag, and labels the button with the
// range now visible. The four lookups come first, so a missing widget throws before anything has
// changed.
void IOSet::DOExtendOutputPushBtn_clicked() {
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

// state is used directly as an index into kPages, so the TCH_ constants must match the order of
// this list, and a new page needs an entry in both.
void IOSet::show_tch_out_page(int state) {
    static constexpr const char* kPages[] = {"tchDOPage1", "tchDOPage2", "tchDOPage3", "tchDOPage4", "tchAOPage1"};
    find_in<QStackedWidget>(form_, QStringLiteral("Tch_IO_Control"))
        ->setCurrentWidget(find_in<QWidget>(form_, QLatin1String(kPages[state])));
    // Recorded last: if a lookup above throws, tch_out_page_ still names the page that is on the
    // screen.
    tch_out_page_ = state;
}

// Steps one page forward without wrapping round. TQW goes DO 1, 2, 3, 4 and then AO; other models
// go from DO 2 straight to AO, since they have no DO17-DO32. The model is read on each click, so a
// changed model takes effect at once.
void IOSet::IObtn_Down_select() {
    const bool tqw = io::is_tqw(model().toStdString());
    switch (tch_out_page_) {
        case TCH_DO_PAGE1: show_tch_out_page(TCH_DO_PAGE2); break;
        case TCH_DO_PAGE2: show_tch_out_page(tqw ? TCH_DO_PAGE3 : TCH_AO_PAGE1); break;
        case TCH_DO_PAGE3: if (tqw) show_tch_out_page(TCH_DO_PAGE4); break;
        case TCH_DO_PAGE4: if (tqw) show_tch_out_page(TCH_AO_PAGE1); break;
        default: break;
    }
}

// The reverse of IObtn_Down_select: from the AO page TQW returns to DO page 4, other models to DO
// page 2. The first page has no case, so Up does nothing there.
void IOSet::IObtn_Up_select() {
    const bool tqw = io::is_tqw(model().toStdString());
    switch (tch_out_page_) {
        case TCH_DO_PAGE2: show_tch_out_page(TCH_DO_PAGE1); break;
        case TCH_DO_PAGE3: show_tch_out_page(TCH_DO_PAGE2); break;
        case TCH_DO_PAGE4: if (tqw) show_tch_out_page(TCH_DO_PAGE3); break;
        case TCH_AO_PAGE1: show_tch_out_page(tqw ? TCH_DO_PAGE4 : TCH_DO_PAGE2); break;
        default: break;
    }
}

}  // namespace pendant
