// The I/O page's and the teaching page's indicator buttons, looked up once on the main form,
// and IoPageIndicators, the I/O refresh's view onto them.
// Thread rules: build both in the GUI thread; set_indicator may be called from any thread and
// posts its widget change to the GUI thread.
#pragma once

#include "io/io_maps.h"
#include "io/io_view.h"

#include <QPointer>

#include <array>

class QAbstractButton;
class QWidget;

namespace pendant {

struct IoPageButtons {
    // Throws ui::FormError naming the first button missing from `form`.
    explicit IoPageButtons(QWidget* form);

    std::array<QPointer<QAbstractButton>, io::kDigitalInputs> di;
    std::array<QPointer<QAbstractButton>, io::kArmInputs> ai;
    std::array<QPointer<QAbstractButton>, io::kDigitalOutputs> do_page, tch_out;
    std::array<QPointer<QAbstractButton>, io::kArmOutputs> ao_page, tch_aout;
};

class IoPageIndicators final : public io::IoIndicatorView {
public:
    explicit IoPageIndicators(QWidget* form) : buttons_(form) {}
    // Outputs are shown on both pages: the teaching page's box first, then the I/O page's.
    void set_indicator(io::Indicator family, int n, bool on) override;

private:
    IoPageButtons buttons_;
};

}  // namespace pendant
