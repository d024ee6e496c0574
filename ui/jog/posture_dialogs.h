// The jog engine's dialogs on the pendant's screen (JogDialogs): its message boxes, the posture
// chooser (setPosture.ui) and the multi-turn editor (setCrossoverCounter.ui) of the teaching
// page's target fields, each run modal. GUI thread only.
#pragma once

#include "motion/jog_dialogs.h"
#include "ui/shell/style.h"

#include <QPointer>
#include <QWidget>

namespace pendant::ui {

// The posture chooser: the posture tapped (0 to 7), or std::nullopt on Cancel.
[[nodiscard]] std::optional<int> choose_target_posture(QWidget* parent);
// The multi-turn editor opened on `current`: the setting confirmed with OK (which waits until
// every joint has a choice), or std::nullopt on Cancel.
[[nodiscard]] std::optional<MultiturnSetting> edit_target_multiturn(QWidget* parent, const MultiturnSetting& current);

// The dialogs open over `parent`; the boxes are `msgbox`'s (none: notices are dropped and
// questions answered No). Both may go before this object does.
class JogDialogBoxes final : public JogDialogs {
public:
    JogDialogBoxes(QWidget* parent, MsgBox* msgbox) : parent_(parent), msgbox_(msgbox) {}

    void notice(const std::string& title, const std::string& text) override;
    bool ask(const std::string& title, const std::string& text) override;
    [[nodiscard]] std::optional<int> choose_posture() override { return choose_target_posture(parent_); }
    [[nodiscard]] std::optional<MultiturnSetting> edit_multiturn(const MultiturnSetting& current) override {
        return edit_target_multiturn(parent_, current);
    }

private:
    QPointer<QWidget> parent_;
    QPointer<MsgBox> msgbox_;
};

}  // namespace pendant::ui
