// The status line's label as the sink of its texts: they come from any thread in the order they
// were decided and are shown in the GUI thread, never an older one after a newer one. A text
// too long for the label at its own size (a refusal with what to do) is shown smaller, so its
// first line is never cut off.
#pragma once

#include <QLabel>

#include <functional>
#include <string>

namespace pendant::ui {

// `label` may go before the sink does; its texts are dropped then.
[[nodiscard]] std::function<void(const std::string&)> status_label_sink(QLabel* label);

// Shows `text` in `label`, at a smaller type size (down to 8 pt) when it does not fit at the
// label's own; the size it chose is the last rule of the label's style sheet, taken away again
// for a text that fits. GUI thread only.
void show_fitted(QLabel& label, const QString& text);

}  // namespace pendant::ui
