// What the teaching page and the tool setting need from the jog engine: its asynchronous-mode
// switch, its speed/pitch and move-type choices, its coordinate mode, the add-target routes,
// the tool offsets it keeps, Back's history of positions and its history line. The jog engine implements it;
// PanelJogState is the stand-in used while no jog engine is linked into the window.
// Thread rules: GUI thread only.
#pragma once

#include "link/controller_link.h"

#include <QString>

#include <array>

namespace pendant {

class History;

// Nine rows of X, Y, Z (mm), Rz, Ry, Rx (degrees): row 0 no tool, rows 1 to 8 tools 1 to 8.
using ToolOffsets = std::array<std::array<double, 6>, 9>;

class JogPanelLink {
public:
    virtual ~JogPanelLink() = default;
    // acq_permission, asyncm(1), rel_permission.
    virtual void activateAsyncm() = 0;
    [[nodiscard]] virtual bool last_pitch_mode() const = 0;
    [[nodiscard]] virtual bool pitch_mode() const = 0;
    [[nodiscard]] virtual double pitch_cp() const = 0;
    [[nodiscard]] virtual double pitch_jnt() const = 0;
    // The jog coordinate mode: Cartesian (MODE_CPMOVE) or joint (MODE_JNTMOVE).
    virtual void set_cartesian_mode(bool cartesian) = 0;
    // The speed/pitch radio choice and the move-type radio choice, applied from the widgets.
    virtual void Teach_spdradiobutton_clicked() = 0;
    virtual void Teach_dialradiobutton_clicked() = 0;
    // The add-target button on the position table (the dialog) and on the record page
    // (the target fields become a record).
    virtual void open_add_target_dialog() = 0;
    virtual void add_target_fields() = 0;
    [[nodiscard]] virtual ToolOffsets& tool_offset() = 0;
    // Empties Back's history of positions: another teach file was opened.
    virtual void forget_way_back() = 0;
    // One history entry "w1 w2 w3" stamped with the clock text.
    virtual void history(const QString& w1, const QString& w2, const QString& w3) = 0;
};

// Keeps the values the jog engine would keep and switches asynchronous mode itself; the
// jog engine's own radio logic and the add-target routes are not available and say so in the
// log. Used until the window links its jog engine.
class PanelJogState : public JogPanelLink {
public:
    PanelJogState(ControllerLink& link, History* history) : link_(link), history_(history) {}
    void activateAsyncm() override;
    [[nodiscard]] bool last_pitch_mode() const override { return false; }
    [[nodiscard]] bool pitch_mode() const override { return false; }
    [[nodiscard]] double pitch_cp() const override { return 0.1; }
    [[nodiscard]] double pitch_jnt() const override { return 0.1; }
    void set_cartesian_mode(bool cartesian) override { cartesian_ = cartesian; }
    [[nodiscard]] bool cartesian_mode() const { return cartesian_; }
    void Teach_spdradiobutton_clicked() override;
    void Teach_dialradiobutton_clicked() override;
    void open_add_target_dialog() override;
    void add_target_fields() override;
    [[nodiscard]] ToolOffsets& tool_offset() override { return tool_offset_; }
    void forget_way_back() override {}
    void history(const QString& w1, const QString& w2, const QString& w3) override;

private:
    ControllerLink& link_;
    History* history_;
    bool cartesian_ = false;
    ToolOffsets tool_offset_{};
};

}  // namespace pendant
