// What the jog engine asks of the screen beyond the teaching page's widgets: its message boxes
// and the two choosers of the target fields (posture, multi-turn). The widget side implements it.
// Thread rules: GUI thread only (the engine hands worker-thread messages to the GUI thread first).
#pragma once

#include <optional>
#include <string>

namespace pendant {

// The multi-turn field's text ("0x00F010") and the use-multi-turn check box.
struct MultiturnSetting {
    std::string text;
    bool use_cc = false;
};

class JogDialogs {
public:
    virtual ~JogDialogs() = default;

    // A box with one OK button.
    virtual void notice(const std::string& title, const std::string& text) = 0;
    // A yes/no question; true only for Yes.
    virtual bool ask(const std::string& title, const std::string& text) = 0;
    // Runs the posture chooser modal: the posture chosen (0 to 7), or std::nullopt on Cancel.
    [[nodiscard]] virtual std::optional<int> choose_posture() = 0;
    // Runs the multi-turn editor modal on `current`: the setting confirmed with OK, or
    // std::nullopt on Cancel.
    [[nodiscard]] virtual std::optional<MultiturnSetting> edit_multiturn(const MultiturnSetting& current) = 0;
};

}  // namespace pendant
