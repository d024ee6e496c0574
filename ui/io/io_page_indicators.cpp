/*
 * Looks up the input and output buttons by numbered names and turns state changes from the I/O
 * refresh into check marks. The lookup happens at construction and stops at the first missing
 * name, so a finished object has found every button. set_indicator picks the buttons for a family
 * and number, then posts each change to the GUI thread, so the mark appears after the call has
 * returned.
 */
#include "ui/io/io_page_indicators.h"

#include "common/gui_post.h"
#include "ui/widgets/form_loader.h"

#include <QAbstractButton>
#include <QWidget>

namespace pendant {

namespace {

// Array index k holds button k + 1: di[0] is DI1Btn.
template <std::size_t N>
void find_all(QWidget* form, std::array<QPointer<QAbstractButton>, N>& buttons, const char* name_pattern) {
    for (std::size_t k = 0; k < N; ++k) {
        const QString name = QString::fromLatin1(name_pattern).arg(k + 1);
        auto* button = form != nullptr ? form->findChild<QAbstractButton*>(name) : nullptr;
        if (button == nullptr) {
            throw ui::FormError(
                QStringLiteral("I/O: button \"%1\" is missing from the main form").arg(name).toStdString());
        }
        buttons[k] = button;
    }
}

// The posted function keeps its own QPointer and tests it when it runs, as the button may be
// destroyed while the change is waiting.
void set_check_later(const QPointer<QAbstractButton>& button, bool on) {
    post_to_gui([target = button, on] {
        if (target) target->setChecked(on);
    });
}

// n counts from 1. With n = 0 the cast wraps to a huge index, so at() throws std::out_of_range,
// just as it does for an n past the end.
template <std::size_t N>
const QPointer<QAbstractButton>& at(const std::array<QPointer<QAbstractButton>, N>& buttons, int n) {
    return buttons.at(static_cast<std::size_t>(n - 1));
}

}  // namespace

IoPageButtons::IoPageButtons(QWidget* form) {
    find_all(form, di, "DI%1Btn");
    find_all(form, ai, "AI%1Btn");
    find_all(form, do_page, "DO%1Btn");
    find_all(form, tch_out, "tchOutBtn_%1");
    find_all(form, ao_page, "AO%1Btn");
    find_all(form, tch_aout, "tchAOutBtn_%1");
}

void IoPageIndicators::set_indicator(io::Indicator family, int n, bool on) {
    switch (family) {
    case io::Indicator::DigitalInput: set_check_later(at(buttons_.di, n), on); break;
    case io::Indicator::ArmInput: set_check_later(at(buttons_.ai, n), on); break;
    case io::Indicator::DigitalOutput:
        set_check_later(at(buttons_.tch_out, n), on);
        set_check_later(at(buttons_.do_page, n), on);
        break;
    case io::Indicator::ArmOutput:
        set_check_later(at(buttons_.tch_aout, n), on);
        set_check_later(at(buttons_.ao_page, n), on);
        break;
    }
}

}  // namespace pendant
