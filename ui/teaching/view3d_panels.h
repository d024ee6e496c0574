// The 3D view as the teaching page and the viewer show it: a "3D" tab beside the jog panels of
// the teaching page and a "3D" page of the viewer, both fed from the open teach data, the target
// list and the controller's live status. A tap on a point chooses its record in the page's
// table, and the table's chosen record is ringed in the view.
// Thread rules: GUI thread only.
#pragma once

#include "ui/view3d/joint_converter.h"
#include "ui/view3d/robot_view.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <optional>

class QAbstractButton;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTableWidget;

namespace pendant {
class WindowFrame;
class TeachingPage;
namespace teach {
class tempTeachData;
}
}  // namespace pendant

namespace pendant::view3d {

class View3dPanels : public QObject {
    Q_OBJECT

public:
    // How often the live marker reads the controller's status (the poller's own rate).
    static constexpr int kLivePeriodMs = 100;
    static constexpr const char* kTabText = "3D";

    // Adds the tab and the viewer page; throws ui::FormError when a widget it needs is missing.
    View3dPanels(WindowFrame& window, TeachingPage& teaching);
    ~View3dPanels() override;

    // The views (they live as long as the window's form).
    [[nodiscard]] RobotView& teaching_view() const;
    [[nodiscard]] RobotView& viewer_view() const;
    [[nodiscard]] JointConverter& converter() { return converter_; }
    // Builds the scene now (normally done once the event loop is free after a change).
    void rebuild();
    // Reads the live status now (the timer does it every kLivePeriodMs).
    void refresh_live();

private:
    void schedule_rebuild();
    void watch_table(QTableWidget* table);
    void show_chosen_from_position_table();
    void show_chosen_from_viewer_table();
    void show_next_target();
    // After the path check has moved on from `row`, the robot stands at it: its distance from
    // the taught target is shown once a status record from after the arrival has come.
    void note_arrival(int row);
    void show_arrival();
    void choose_in_position_table(std::size_t record);
    void choose_in_viewer_table(std::size_t record);
    [[nodiscard]] static const TaughtPoint* point_of(const RobotView& view, std::size_t record);

    WindowFrame& window_;
    TeachingPage& teaching_;
    // The form's widgets may go before this object when the window is taken down.
    QPointer<QTableWidget> positions_;
    QPointer<QTableWidget> targets_;
    QPointer<QTableWidget> viewer_table_;
    QPointer<QTabWidget> tabs_;
    QPointer<QStackedWidget> view_box_;
    QPointer<QPushButton> viewer_toggle_;
    QPointer<RobotView> teaching_view_;
    QPointer<RobotView> viewer_view_;
    // The widgets it works with, while every one of them is still there.
    struct Parts {
        QTableWidget& positions;
        QTableWidget& targets;
        QTableWidget& viewer_table;
        RobotView& teaching_view;
        RobotView& viewer_view;
        QAbstractButton& cycle;
        QAbstractButton& step;
    };
    [[nodiscard]] std::optional<Parts> parts() const;
    JointConverter converter_;
    bool rebuild_pending_ = false;
    const teach::tempTeachData* last_td_ = nullptr;
    std::string last_file_;
    std::optional<LiveSample> last_live_;
    std::vector<TargetRow> last_rows_;
    QPointer<QAbstractButton> cycle_;
    QPointer<QAbstractButton> step_;
    std::optional<int> shown_target_;
    struct Arrival {
        int row = 0;
        std::chrono::steady_clock::time_point at;
        std::chrono::steady_clock::time_point last_record{};
        int records_since = 0;  // status records that arrived after it
    };
    std::optional<Arrival> arrival_;
    QTimer live_timer_;
};

}  // namespace pendant::view3d
