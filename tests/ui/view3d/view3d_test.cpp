// The 3D view without a controller: the demo's "pick" points drawn where their coordinates say
// for a fixed camera (found on the rendered picture, not taken from the code's own projection),
// records that cannot be placed listed with their reason, the path drawn in the target list's
// order with Linear and PTP legs told apart, and taps and drags on the widget.
#include "teach/temp_teach_data.h"
#include "tests/support/temp_dir.h"
#include "ui/view3d/robot_view.h"
#include "ui/view3d/view_scene.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <map>

namespace pendant::view3d {
namespace {

// The simulator's demo teach file "pick", copied so a test may change it.
class PickFile {
public:
    // The optional change edits the raw bytes before the copy is written, so the loader parses the
    // altered text just as it would a file from the controller's side. Failures are reported with
    // EXPECT because GoogleTest's fatal assertions cannot be used in a constructor; the object is
    // still built after one.
    explicit PickFile(const std::function<void(QByteArray&)>& change = {}) {
        QFile source(qEnvironmentVariable("PENDANT_SOURCE_DIR") + QStringLiteral("/sim/demo/pick"));
        EXPECT_TRUE(source.open(QIODevice::ReadOnly));
        QByteArray text = source.readAll();
        if (change) change(text);
        QFile copy(dir_.file(QStringLiteral("pick")));
        EXPECT_TRUE(copy.open(QIODevice::WriteOnly));
        copy.write(text);
        // Closing flushes the buffered bytes to disk. It has to come before the next line, which
        // opens the same path by name.
        copy.close();
        td = std::make_unique<teach::tempTeachData>(dir_.file_std(QStringLiteral("pick")));
    }
    // Filled in the constructor body, not in an initializer: dir_ is declared after it and the
    // file must exist before it can be loaded.
    std::unique_ptr<teach::tempTeachData> td;

private:
    test::TempDir dir_;
};

// Replaces the value of `key` in the record that follows `anchor` in a teach file's text.
void set_value(QByteArray& text, const QByteArray& anchor, const QByteArray& key, const QByteArray& value) {
    // The key is searched for from the anchor onwards, so it must come after the anchor within the
    // record's text. The anchor must also be unique enough to hit the right record first: "Array":
    // 1, carries its comma so that it cannot match 10 or 12. A failed ASSERT leaves only this
    // helper; the caller goes on.
    const int record = text.indexOf(anchor);
    ASSERT_GE(record, 0) << anchor.toStdString();
    const int at = text.indexOf("\"" + key + "\": ", record);
    ASSERT_GE(at, 0);
    // Skips the two quotes, the colon and the space around the key: for PosX the match is 8
    // characters long, 4 + 4. The old value then runs up to the next comma, so this suits only
    // fields that are followed by one and whose value contains none.
    const int start = at + key.size() + 4;
    text.replace(start, text.indexOf(',', start) - start, value);
}

// Looking straight down at the base, robot front (+X) towards the bottom of the screen: a
// point (X, Y) lands at (w/2 + Y*s, h/2 + (X - 620)*s), whatever its Z (to within a pixel).
void look_down(RobotView& view, double scale) {
    // The camera is set field by field behind the view's back, so the view is told at the end that
    // its layer no longer holds. The numbers here and in expected_on_screen belong together:
    // changing the yaw, the pitch or the centre of 620 breaks the expected positions.
    view.camera().yaw_deg = 0;
    view.camera().pitch_deg = OrbitCamera::kMaxPitch;
    view.camera().scale = scale;
    view.camera().centre = {620, 0, 0};
    view.invalidate_layer();
}
// Worked out from the coordinates alone, so a mistake in the camera's projection cannot cancel
// itself out. In a 640 by 480 view at 0.6, grid [0] at (647.985, -235.847) gives 320 - 141.5 =
// 178.5 across and 240 + 16.8 = 256.8 down.
QPointF expected_on_screen(const RobotView& view, double x, double y, double scale) {
    return {view.width() / 2.0 + y * scale, view.height() / 2.0 + (x - 620) * scale};
}

// The centres of the patches of exactly `colour` on `image`, outside the legend corner.
std::vector<QPointF> patches_of(const QImage& image, QRgb colour) {
    // Scans row by row and, at each unvisited pixel of the colour, flood-fills the patch through
    // its four direct neighbours, averaging the coordinates. The match is exact, so blended edge
    // pixels do not count. Two marks of one colour that touch would merge into one patch and
    // change the count the tests rely on.
    std::vector<QPointF> centres;
    std::vector<bool> seen(static_cast<std::size_t>(image.width() * image.height()), false);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const auto index = [&](int px, int py) { return static_cast<std::size_t>(py * image.width() + px); };
            if (seen[index(x, y)] || image.pixel(x, y) != colour) continue;
            double sx = 0, sy = 0;
            int n = 0;
            std::vector<QPoint> stack{{x, y}};
            seen[index(x, y)] = true;
            while (!stack.empty()) {
                const QPoint p = stack.back();
                stack.pop_back();
                sx += p.x();
                sy += p.y();
                ++n;
                for (const QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                    const QPoint q = p + d;
                    if (q.x() < 0 || q.y() < 0 || q.x() >= image.width() || q.y() >= image.height()) continue;
                    if (seen[index(q.x(), q.y())] || image.pixel(q) != colour) continue;
                    // Marked when pushed, not when popped, so a pixel reachable from several
                    // neighbours enters the stack, and the average, only once.
                    seen[index(q.x(), q.y())] = true;
                    stack.push_back(q);
                }
            }
            // Pixel indices name the top left corner of a pixel; the half moves the mean to the
            // middle. A patch covering columns 10 to 12 has mean 11 and centre 11.5.
            const QPointF centre(sx / n + 0.5, sy / n + 0.5);
            // Anything centred within the top left 160 by 60 pixels is dropped, taught points too,
            // so a test must choose a view that keeps its points out of that corner.
            if (centre.x() > 160 || centre.y() > 60) centres.push_back(centre);  // the legend's own sample
        }
    }
    return centres;
}

double distance(QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

struct ExpectedPoint {
    const char* label;
    double x, y;
};
// The Position records of the demo's "pick" (PosX, PosY).
const ExpectedPoint kPickPositions[] = {
    {"home", 558.699, 0.0},      {"grid [0]", 647.985, -235.847}, {"grid [1]", 679.095, -119.743},
    {"grid [2]", 689.571, 0.0},  {"grid [3]", 679.095, 119.743},  {"grid [4]", 647.985, 235.847},
    {"drop", 555.529, -320.735},
};

TEST(View3d, DemoPickPointsAreDrawnWhereTheirCoordinatesSay) {
    PickFile pick;
    RobotView view;
    view.resize(640, 480);
    view.set_scene(build_scene(pick.td.get(), {}, JointPoses{}));
    constexpr double kScale = 0.6;
    look_down(view, kScale);
    // The scene is built with no target rows and no converted joints, so only the seven Position
    // records can show in this colour.
    const std::vector<QPointF> drawn = patches_of(view.render_frame(), RobotView::kPositionColour);

    // The count is checked first because the loop below only looks for the nearest patch. The
    // closest two of these points lie about 72 pixels apart at this scale, so with a tolerance of
    // 1.5 no patch can serve two points, and seven patches for seven points leaves no stray one.
    ASSERT_EQ(drawn.size(), std::size(kPickPositions));
    for (const ExpectedPoint& point : kPickPositions) {
        const QPointF expected = expected_on_screen(view, point.x, point.y, kScale);
        double nearest = 1e9;
        for (const QPointF& at : drawn) nearest = std::min(nearest, distance(at, expected));
        EXPECT_LT(nearest, 1.5) << point.label << " expected at " << expected.x() << "," << expected.y();
    }
    // The joint record needs the controller's conversion, which no one has given yet.
    ASSERT_EQ(view.scene().not_drawable.size(), 1u);
    EXPECT_EQ(view.scene().not_drawable[0].label, QStringLiteral("approach"));
    EXPECT_TRUE(view.not_drawable_text().contains(QStringLiteral("approach: waiting for the controller")));
    // An unconverted joint record is in two lists at once: not_drawable, for the operator, and
    // to_convert, for whoever asks the controller. The first joint angle shows that it is this
    // record's joints that are queued.
    ASSERT_EQ(view.scene().to_convert.size(), 1u);
    EXPECT_EQ(view.scene().to_convert[0][0], 20.0);
}

TEST(View3d, AJointRecordIsPlacedWhereTheControllerSaysAndOnlyThere) {
    PickFile pick;
    // A first build with no answers yields the exact joint set that the scene asks about. The same
    // value is then the key under which the answer is stored, so the second build finds it.
    const JointSet approach = build_scene(pick.td.get(), {}, JointPoses{}).to_convert.at(0);
    JointPoses answers;
    answers.put(approach, {ToolPose{Vec3{600, 100, 700}}, ""});
    RobotView view;
    view.resize(640, 480);
    view.set_scene(build_scene(pick.td.get(), {}, answers));
    look_down(view, 0.6);
    const std::vector<QPointF> joints = patches_of(view.render_frame(), RobotView::kJointColour);
    ASSERT_EQ(joints.size(), 1u);
    // The answered place (600, 100) should land at 320 + 60 = 380 across and 240 - 12 = 228 down.
    EXPECT_LT(distance(joints[0], expected_on_screen(view, 600, 100, 0.6)), 1.5);
    EXPECT_EQ(view.not_drawable_text(), QString());

    // A refusal is listed with the controller's words.
    answers.put(approach, {std::nullopt, "joints outside the joint ranges"});
    const SceneContent refused = build_scene(pick.td.get(), {}, answers);
    ASSERT_EQ(refused.not_drawable.size(), 1u);
    EXPECT_EQ(refused.not_drawable[0].why,
              QStringLiteral("the controller cannot convert its joints: joints outside the joint ranges"));
    // A refusal is an answer too: it replaces the earlier pose under the same joints, and the
    // record is not queued again, which would otherwise repeat a question already settled.
    EXPECT_TRUE(refused.to_convert.empty());
}

TEST(View3d, RecordsWhoseCoordinatesAreNotNumbersAreListedNotDrawn) {
    struct Case {
        const char* anchor;
        const char* key;
        const char* value;
        const char* label;
        const char* why;
    };
    const Case cases[] = {
        {"\"PositionName\": \"home\"", "PosX", "\"x\"", "home", "PosX holds text \"x\", not a number"},
        {"\"Array\": 1,", "PosZ", "NaN", "grid [1]", "PosZ holds real nan, not a number"},
        {"\"Array\": 3,", "PosRy", "null", "grid [3]", "PosRy holds an empty cell, not a number"},
        {"\"PositionName\": \"approach\"", "Jnt2", "Infinity", "approach", "Jnt2 holds real inf, not a number"},
        {"\"PositionName\": \"drop\"", "DataType", "3", "drop", "a pulse record has no Cartesian place"},
    };
    // All five changes go into one file, so the test also shows that one bad record does not stop
    // the others from being listed or drawn.
    PickFile pick([&](QByteArray& text) {
        for (const Case& c : cases) set_value(text, c.anchor, c.key, c.value);
    });
    const SceneContent scene = build_scene(pick.td.get(), {}, JointPoses{});
    std::map<QString, QString> listed;
    for (const NotDrawable& entry : scene.not_drawable) listed[entry.label] = entry.why;
    for (const Case& c : cases) {
        // Looking up a label that was not listed yields an empty string, so a missing entry fails
        // the comparison with its label instead of crashing.
        EXPECT_EQ(listed[QLatin1String(c.label)].toStdString(), c.why) << c.label;
    }
    // Four of the seven Position records were spoiled. The fifth case spoils the joint record, and
    // as its angles are not all finite it must not be sent for conversion either.
    EXPECT_EQ(scene.points.size(), 3u);  // grid [0], grid [2], grid [4]
    EXPECT_TRUE(scene.to_convert.empty());
}

TEST(View3d, ThePathFollowsTheTargetListInOrderWithItsLegKinds) {
    const JointSet joints{10, 20, 30, 0, 45, 0};
    JointPoses answers;
    answers.put(joints, {ToolPose{Vec3{800, 200, 500}}, ""});
    // Cells 3 to 8 hold the six coordinates, or the six joint angles when the type is Joint. The
    // helper sets only the first two of them, and the third is 500 for every row.
    const auto row = [](const char* name, const char* type, const char* path, const char* x, const char* y) {
        return TargetRow{QLatin1String(name),     QLatin1String(type),       QLatin1String(path),
                         QLatin1String(x),        QLatin1String(y),          QStringLiteral("500.000"),
                         QStringLiteral("0.000"), QStringLiteral("0.000"),   QStringLiteral("0.000"),
                         QStringLiteral("0"),     QStringLiteral("0x000000")};
    };
    std::vector<TargetRow> rows{
        row("A", "Position", "PTP", "500.000", "-200.000"), row("B", "Position", "Linear", "800.000", "-200.000"),
        row("C", "Joint", "PTP", "10.000", "20.000"), row("D", "Position", "Linear", "abc", "0.000")};
    // Turns row C's cells into 10, 20, 30, 0, 45, 0, the joint set stored in answers above. With
    // any other values the row would find no pose.
    rows[2][5] = QStringLiteral("30.000");
    rows[2][7] = QStringLiteral("45.000");
    // Without teach data the path comes from the target rows alone.
    const SceneContent scene = build_scene(nullptr, rows, answers);
    ASSERT_EQ(scene.path.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(scene.path[static_cast<std::size_t>(i)].row, i);
    EXPECT_EQ(scene.path[2].pose->at, (Vec3{800, 200, 500}));
    // A row that cannot be placed keeps its slot in the path, without a pose, so the later indices
    // still match the table. Its label counts from one: index 3 is target 4.
    EXPECT_FALSE(scene.path[3].pose.has_value());
    ASSERT_EQ(scene.not_drawable.size(), 1u);
    EXPECT_EQ(scene.not_drawable[0].label, QStringLiteral("target 4 (D)"));

    RobotView view;
    view.resize(640, 480);
    view.set_scene(scene);
    look_down(view, 0.6);
    const QImage image = view.render_frame();
    // Samples about thirty places along the middle of a leg and counts the colours found. The
    // first and last fifth are left out because the marks at the ends would cover the line.
    const auto colours_along = [&](Vec3 from, Vec3 to) {
        std::map<QRgb, int> seen;
        for (double t = 0.2; t <= 0.8; t += 0.02) {
            const QPointF p = view.camera().project(from + (to - from) * t);
            seen[image.pixel(p.toPoint())]++;
        }
        return seen;
    };
    // A -> B is run as B's Linear move: solid; B -> C as C's PTP move: dashed, so only partly.
    const auto into_b = colours_along({500, -200, 500}, {800, -200, 500});
    const auto into_c = colours_along({800, -200, 500}, {800, 200, 500});
    constexpr QRgb kLinear = 0xffe07000, kPtp = 0xff008c8c;
    // Nearly every sample must hit a solid line, while a dashed one needs only a few. The count
    // test comes first because at() throws when the colour was never seen.
    EXPECT_GT(into_b.count(kLinear) ? into_b.at(kLinear) : 0, 25);
    EXPECT_EQ(into_b.count(kPtp), 0u);
    EXPECT_GT(into_c.count(kPtp) ? into_c.at(kPtp) : 0, 5);
    EXPECT_EQ(into_c.count(kLinear), 0u);
    // Nothing leads to the row that cannot be placed.
    const auto into_d = colours_along({800, 200, 500}, {1000, 0, 500});
    // Row D has no usable X, so the samples run from C towards a place picked for the test.
    EXPECT_EQ(into_d.count(kLinear) + into_d.count(kPtp), 0u);
}

TEST(View3d, ATapChoosesTheNearestPointAndADragOrbits) {
    PickFile pick;
    RobotView view;
    view.resize(640, 480);
    view.set_scene(build_scene(pick.td.get(), {}, JointPoses{}));
    look_down(view, 0.6);
    view.show();
    std::vector<std::size_t> taps;
    QObject::connect(&view, &RobotView::record_tapped, [&taps](std::size_t record) { taps.push_back(record); });

    const QPoint grid2 = expected_on_screen(view, 689.571, 0.0, 0.6).toPoint();
    // The tap lands about 8 pixels off the mark, as a finger would. The next nearest point is some
    // 72 pixels away, so the choice is not in doubt.
    QTest::mouseClick(&view, Qt::LeftButton, {}, grid2 + QPoint(6, -5));
    ASSERT_EQ(taps.size(), 1u);
    EXPECT_EQ(pick.td->display_name(taps[0]), "grid [2]");

    // Far from every point: no record.
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(40, 400));
    EXPECT_EQ(taps.size(), 1u);

    // A drag turns the view and chooses nothing.
    const double yaw = view.camera().yaw_deg;
    QTest::mousePress(&view, Qt::LeftButton, {}, grid2);
    // Built by hand so that it carries what Qt reports during a drag: no button caused the event,
    // but the left one is held.
    QMouseEvent move(QEvent::MouseMove, grid2 + QPoint(60, 0), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &move);
    QTest::mouseRelease(&view, Qt::LeftButton, {}, grid2 + QPoint(60, 0));
    EXPECT_EQ(taps.size(), 1u);
    EXPECT_NE(view.camera().yaw_deg, yaw);

    // The buttons zoom; Fit frames every point again.
    const double scale = view.camera().scale;
    view.findChild<QPushButton*>(QStringLiteral("view3dZoomIn"))->click();
    EXPECT_DOUBLE_EQ(view.camera().scale, scale * 1.25);
    view.findChild<QPushButton*>(QStringLiteral("view3dZoomOut"))->click();
    view.findChild<QPushButton*>(QStringLiteral("view3dZoomOut"))->click();
    // One step in and two out leave the scale one step below the start: 1.25 / 1.25 / 1.25 = 1 /
    // 1.25.
    EXPECT_DOUBLE_EQ(view.camera().scale, scale / 1.25);
    view.findChild<QPushButton*>(QStringLiteral("view3dFit"))->click();
    // Fit starts from the turned and zoomed-out camera left by the steps above, not from the tidy
    // view of look_down.
    for (const TaughtPoint& point : view.scene().points) {
        const QPointF at = view.camera().project(point.pose.at);
        EXPECT_TRUE(QRectF(0, 0, 640, 480).contains(at)) << point.label.toStdString();
    }
}

TEST(View3d, OneFingerTapsAndOrbitsTwoFingersZoom) {
    PickFile pick;
    RobotView view;
    view.resize(640, 480);
    view.set_scene(build_scene(pick.td.get(), {}, JointPoses{}));
    look_down(view, 0.6);
    view.show();
    std::vector<std::size_t> taps;
    QObject::connect(&view, &RobotView::record_tapped, [&taps](std::size_t record) { taps.push_back(record); });
    QTouchDevice* screen = QTest::createTouchDevice();

    const QPoint drop = expected_on_screen(view, 555.529, -320.735, 0.6).toPoint();
    // The sequence object returned by touchEvent sends its event when it is destroyed at the end
    // of the statement, so press and release reach the view as two separate events.
    QTest::touchEvent(&view, screen).press(0, drop, &view);
    QTest::touchEvent(&view, screen).release(0, drop, &view);
    ASSERT_EQ(taps.size(), 1u);
    EXPECT_EQ(pick.td->display_name(taps[0]), "drop");

    const double yaw = view.camera().yaw_deg;
    QTest::touchEvent(&view, screen).press(0, QPoint(300, 300), &view);
    QTest::touchEvent(&view, screen).move(0, QPoint(340, 300), &view);
    QTest::touchEvent(&view, screen).move(0, QPoint(380, 300), &view);
    QTest::touchEvent(&view, screen).release(0, QPoint(380, 300), &view);
    EXPECT_EQ(taps.size(), 1u);
    EXPECT_NE(view.camera().yaw_deg, yaw);

    // Fingers 100 px apart, then 200: twice as close.
    const double scale = view.camera().scale;
    // Both fingers are chained in one statement so that they arrive in a single touch event; two
    // statements would first look like one finger going down.
    QTest::touchEvent(&view, screen).press(0, QPoint(270, 240), &view).press(1, QPoint(370, 240), &view);
    QTest::touchEvent(&view, screen).move(0, QPoint(220, 240), &view).move(1, QPoint(420, 240), &view);
    QTest::touchEvent(&view, screen).release(0, QPoint(220, 240), &view).release(1, QPoint(420, 240), &view);
    EXPECT_NEAR(view.camera().scale, 2 * scale, 1e-9);
    // Lifting the fingers after the pinch must not count as a tap, so the only record chosen is
    // still the one from the first touch.
    EXPECT_EQ(taps.size(), 1u);
}

}  // namespace
}  // namespace pendant::view3d
