// IoIndicatorView: how the I/O refresh reaches the screen's indicators, implemented by the
// screen side. Thread rules: called from the I/O watcher thread; an implementation that shows
// widgets posts every change to the GUI thread.
#pragma once

namespace pendant::io {

// The indicator families; an output is shown on the I/O page and on the teaching page alike.
enum class Indicator { DigitalInput, ArmInput, DigitalOutput, ArmOutput };

class IoIndicatorView {
public:
    virtual ~IoIndicatorView() = default;
    // Shows indicator `n` (from 1) of `family` on or off.
    virtual void set_indicator(Indicator family, int n, bool on) = 0;
};

}  // namespace pendant::io
