// Draws every picture the pendant loads from image/ out of simple shapes and text.
// Usage: pendant_make_images OUTPUT_IMAGE_DIR FONT_DIR   (tools/assets/make_images.sh runs it)
// The output is deterministic: running it again reproduces the committed PNG files.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>
#include <cstdio>
#include <functional>
#include <stdexcept>

#include "ui/widgets/fonts.h"

namespace {

// Paints the pendant's pictures with QPainter and writes them as PNG files. Each picture is a
// paint function handed to draw(), which supplies a fresh canvas and passes the result to save().
// Paths are relative, so main() must register the fonts and change into the output folder before
// the group functions run. The shape helpers set their own pen and brush and leave them set, so a
// caller that draws directly has to choose both again. A file that cannot be written throws, and
// main() turns that into exit code 1.
const QColor kFrameBlue("#2E5599");
const QColor kButtonBlue("#3672DF");
const QColor kPressedBlue("#78C3FF");
const QColor kDarkBlue("#203864");
const QColor kTabBlue("#4472C4");
const QColor kGrey("#D6D6D6");
const QColor kGreyBorder("#B3B3B3");
const QColor kDisabledGrey("#8C8C8C");
const QColor kAmber("#FFC107");
const QColor kGreen("#2EB82E");
const QColor kWhite("#FFFFFF");

// The size is in pixels, not points, so the text keeps its size whatever resolution the platform
// reports. Fractions are rounded to whole pixels, because setPixelSize() takes an int.
QFont pendant_font(double pixel_size, int weight = QFont::Bold) {
    QFont font(QStringLiteral("esamanru"));
    font.setPixelSize(qRound(pixel_size));
    font.setWeight(weight);
    return font;
}

void save(const QImage& image, const QString& relative) {
    // Relative to the output folder, which main() makes the current folder.
    const QString& path = relative;
    // QImage::save() does not create folders, so the picture's own folder is made first. The
    // result is not tested here: if the folder is missing, the save below fails and throws.
    QDir().mkpath(QFileInfo(path).path());
    if (!image.save(path, "PNG")) throw std::runtime_error("cannot write " + path.toStdString());
}

// Draws with `paint` on a transparent w x h canvas and saves it.
void draw(const QString& relative, int w, int h, const std::function<void(QPainter&)>& paint) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels. Without this fill, the parts that `paint` leaves alone
    // would show leftover memory instead of transparency.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    paint(p);
    // Ends painting before the image is read, so that no painter is active on it while it is
    // saved.
    p.end();
    save(image, relative);
}

// `flags` takes alignment and text flags together, so a caller can add Qt::TextWordWrap to break
// long text inside the box. The pen keeps the text colour afterwards, and a shape drawn next gets
// an outline in it unless the pen is changed.
void text(QPainter& p, const QRectF& box, const QString& s, double px, const QColor& color, int flags = Qt::AlignCenter,
          int weight = QFont::Bold) {
    p.setFont(pendant_font(px, weight));
    p.setPen(color);
    p.drawText(box, flags, s);
}

void rounded(QPainter& p, const QRectF& r, double radius, const QColor& fill, const QColor& border = Qt::transparent,
             double border_width = 0) {
    // No border means no pen at all: Qt draws a pen of width 0 as a one-pixel line. A border is
    // centred on the edge of `r`, half inside and half outside, so callers inset the rectangle to
    // keep it on the canvas.
    p.setPen(border_width > 0 ? QPen(border, border_width) : Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(r, radius, radius);
}

// The round cap reaches half the width past each end point, so a line needs that much room before
// the edge of the canvas.
QPen line_pen(const QColor& c, double w) { return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

// An arrow from `from` to `to` with a filled head.
void arrow(QPainter& p, QPointF from, QPointF to, const QColor& c, double width, double head) {
    const QLineF line(from, to);
    // QLineF measures the angle counterclockwise with y pointing up, while the canvas has y
    // pointing down, hence the minus before the sine below. From (48, 48) to (48, 10) the angle is
    // 90 degrees, and a head of 16 puts `back` at (48, 26).
    const double angle = qDegreesToRadians(line.angle());
    const QPointF back = to - QPointF(std::cos(angle) * head, -std::sin(angle) * head);
    p.setPen(line_pen(c, width));
    // The shaft stops at the base of the head. Drawn on to `to`, its round cap would stick out
    // around the sharp tip.
    p.drawLine(from, back);
    // A vector at right angles to the arrow. It reaches 0.6 of the head length to either side, so
    // a head of 16 is 19.2 wide at its base.
    const QPointF side(std::sin(angle) * head * 0.6, std::cos(angle) * head * 0.6);
    QPolygonF tip;
    tip << to << back + side << back - side;
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPolygon(tip);
}

// A circular arrow around `c` (radius r) from start to start+span degrees, head at the end.
void circular_arrow(QPainter& p, QPointF c, double r, double start, double span, const QColor& color, double width) {
    QRectF box(c.x() - r, c.y() - r, 2 * r, 2 * r);
    p.setPen(line_pen(color, width));
    p.setBrush(Qt::NoBrush);
    // Qt takes arc angles in sixteenths of a degree, counterclockwise from three o'clock. The arc
    // ends 12 degrees early, in either direction, to leave room for the head: start 100 and span
    // 150 draw from 100 to 238, while the head belongs to 250.
    p.drawArc(box, qRound(start * 16), qRound((span - 12 * (span > 0 ? 1 : -1)) * 16));
    const double end = qDegreesToRadians(start + span);
    const QPointF tip(c.x() + r * std::cos(end), c.y() - r * std::sin(end));
    const double dir = span > 0 ? 1 : -1;
    // The direction of travel at the end of the arc, turned round by `dir` for a clockwise span.
    // `normal` points outward from the centre, so the two together place the head along the
    // circle.
    const QPointF tangent(-std::sin(end) * dir, -std::cos(end) * dir);
    const QPointF normal(std::cos(end), -std::sin(end));
    const double head = width * 2.2;
    QPolygonF poly;
    // The point lies 0.9 of `head` beyond the end of the arc and the base 0.4 behind it. With a
    // width of 3, `head` is 6.6, which gives a triangle about 8.6 long and 10.6 wide.
    poly << tip + tangent * head * 0.9 << tip - tangent * head * 0.4 + normal * head * 0.8
         << tip - tangent * head * 0.4 - normal * head * 0.8;
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPolygon(poly);
}

// ---- menu and toolbar icons (96 x 96, drawn in one colour) ----------------------------------

using Glyph = std::function<void(QPainter&, const QColor&)>;

void glyph_home(QPainter& p, const QColor& c) {
    QPainterPath roof;
    roof.moveTo(12, 48);
    roof.lineTo(48, 16);
    roof.lineTo(84, 48);
    p.setPen(line_pen(c, 8));
    // The roof is an open path, and with a brush Qt would fill it as if it were closed.
    p.setBrush(Qt::NoBrush);
    p.drawPath(roof);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    QPainterPath body;
    body.addRect(24, 46, 48, 36);
    QPainterPath door;
    door.addRect(42, 60, 13, 22);
    // The door is cut out of the body, not painted over it, so the button behind shows through. A
    // glyph has one colour and does not know its background.
    p.drawPath(body.subtracted(door));
}

// Also drawn at half size for Main/menubar.png, so a change here alters that picture too.
void glyph_teaching(QPainter& p, const QColor& c) {  // a robot arm
    p.setPen(line_pen(c, 9));
    p.drawLine(QPointF(30, 78), QPointF(38, 44));
    p.drawLine(QPointF(38, 44), QPointF(70, 30));
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRoundedRect(QRectF(14, 76, 40, 12), 3, 3);
    p.drawEllipse(QPointF(38, 44), 9, 9);
    p.drawEllipse(QPointF(70, 30), 7, 7);
    p.setPen(line_pen(c, 6));
    p.drawLine(QPointF(74, 34), QPointF(84, 46));
    p.drawLine(QPointF(76, 26), QPointF(88, 30));
}

void glyph_setting(QPainter& p, const QColor& c) {  // a gear
    QPainterPath gear;
    const QPointF center(48, 48);
    for (int i = 0; i < 8; ++i) {
        QPainterPath tooth;
        tooth.addRoundedRect(QRectF(-7, -40, 14, 20), 3, 3);
        QTransform t;
        // QTransform applies the last call first: the tooth, built around the origin, is turned
        // there and then moved to the centre. With the two calls swapped, the teeth would swing
        // around the corner of the canvas.
        t.translate(center.x(), center.y());
        t.rotate(i * 45);
        gear.addPath(t.map(tooth));
    }
    QPainterPath ring;
    ring.addEllipse(center, 27, 27);
    // The teeth reach from radius 40 in to radius 20 and the disc has radius 27, so they overlap
    // by 7 and join into one outline. A disc smaller than 20 would leave the teeth floating.
    gear = gear.united(ring);
    QPainterPath hole;
    hole.addEllipse(center, 11, 11);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(gear.subtracted(hole));
}

// Stands left of the middle, between x 12 and 68, to leave room for the arrow that login and
// logout add. The shoulders rise to y 60, not to the control points at 52, so a gap of 15 stays
// below the head, which ends at 45.
void glyph_person(QPainter& p, const QColor& c) {
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QPointF(40, 30), 15, 15);
    QPainterPath body;
    body.moveTo(12, 84);
    body.cubicTo(12, 52, 68, 52, 68, 84);
    body.closeSubpath();
    p.drawPath(body);
}

void glyph_login(QPainter& p, const QColor& c) {
    glyph_person(p, c);
    arrow(p, QPointF(62, 52), QPointF(90, 52), c, 7, 14);
}

// Differs from the login glyph in the direction of the arrow: here it runs from x 90 back to 60,
// there from 62 out to 90.
void glyph_logout(QPainter& p, const QColor& c) {
    glyph_person(p, c);
    arrow(p, QPointF(90, 52), QPointF(60, 52), c, 7, 14);
}

void glyph_help(QPainter& p, const QColor& c) {
    p.setPen(line_pen(c, 7));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(48, 48), 36, 36);
    text(p, QRectF(0, 4, 96, 90), QStringLiteral("?"), 56, c);
}

void glyph_jog(QPainter& p, const QColor& c) {  // four-way arrows
    arrow(p, QPointF(48, 48), QPointF(48, 10), c, 8, 16);
    arrow(p, QPointF(48, 48), QPointF(48, 86), c, 8, 16);
    arrow(p, QPointF(48, 48), QPointF(10, 48), c, 8, 16);
    arrow(p, QPointF(48, 48), QPointF(86, 48), c, 8, 16);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // The four arrows start at the same centre point, and this disc covers the place where they
    // meet.
    p.drawEllipse(QPointF(48, 48), 10, 10);
}

void glyph_io(QPainter& p, const QColor& c) {  // a connector with pins
    rounded(p, QRectF(14, 30, 68, 46), 8, Qt::transparent, c, 7);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // The pins stand at x 28, 41.5, 55 and 68.5, which spreads them about evenly inside the frame
    // from 14 to 82.
    for (int i = 0; i < 4; ++i) p.drawEllipse(QPointF(28 + i * 13.5, 53), 4.5, 4.5);
    p.drawRect(QRectF(30, 14, 8, 16));
    p.drawRect(QRectF(58, 14, 8, 16));
}

void glyph_viewer(QPainter& p, const QColor& c) {  // a table
    rounded(p, QRectF(12, 16, 72, 64), 6, Qt::transparent, c, 7);
    p.setPen(line_pen(c, 5));
    p.drawLine(QPointF(12, 36), QPointF(84, 36));
    p.drawLine(QPointF(12, 58), QPointF(84, 58));
    p.drawLine(QPointF(38, 16), QPointF(38, 80));
}

void glyph_events(QPainter& p, const QColor& c) {  // a warning triangle over a list: the event log
    QPainterPath triangle;
    triangle.moveTo(34, 8);
    triangle.lineTo(62, 56);
    triangle.lineTo(6, 56);
    triangle.closeSubpath();
    p.setPen(QPen(c, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(triangle);
    text(p, QRectF(14, 18, 40, 40), QStringLiteral("!"), 30, c);
    p.setPen(line_pen(c, 6));
    for (int i = 0; i < 3; ++i) p.drawLine(QPointF(70, 30 + i * 20), QPointF(90, 30 + i * 20));
    p.drawLine(QPointF(10, 78), QPointF(90, 78));
}

// Writes one file per state: the plain name, "_sel" and, if `disabled` is given, "_disable". A
// null `disabled` writes no third file, and one left from an earlier run is not removed. The base
// "home" gives button_icon_menu_home.png and button_icon_menu_home_sel.png.
void icon_set(const QString& base, const Glyph& glyph, const QColor& normal, const QColor& selected,
              const QColor* disabled) {
    auto one = [&](const QString& suffix, const QColor& c) {
        // The inner function may hold `glyph` and `c` by reference because draw() calls it before
        // returning and does not keep it.
        draw(QStringLiteral("Button_icon/button_icon_menu_%1%2.png").arg(base, suffix), 96, 96,
             [&](QPainter& p) { glyph(p, c); });
    };
    one(QString(), normal);
    one(QStringLiteral("_sel"), selected);
    if (disabled != nullptr) one(QStringLiteral("_disable"), *disabled);
}

void menu_icons() {
    // The two disabled colours are named variables because icon_set() takes a pointer, where null
    // stands for "no disabled picture".
    const QColor top_disabled = kGreyBorder;
    const QColor side_disabled = kButtonBlue;
    // Top menu: dark on the white bar, white on the checked blue button.
    icon_set(QStringLiteral("home"), glyph_home, kFrameBlue, kWhite, nullptr);
    icon_set(QStringLiteral("teaching"), glyph_teaching, kFrameBlue, kWhite, &top_disabled);
    icon_set(QStringLiteral("setting"), glyph_setting, kFrameBlue, kWhite, &top_disabled);
    // Side toolbars: white on blue; amber when chosen.
    draw(QStringLiteral("Button_icon/button_icon_menu_home_login.png"), 96, 96,
         [](QPainter& p) { glyph_login(p, kWhite); });
    // Login, logout and help are single pictures without a "_sel" variant, so they go straight to
    // draw() and carry their final colour.
    draw(QStringLiteral("Button_icon/button_icon_menu_home_logout.png"), 96, 96,
         [](QPainter& p) { glyph_logout(p, kAmber); });
    draw(QStringLiteral("Button_icon/button_icon_menu_home_help.png"), 96, 96,
         [](QPainter& p) { glyph_help(p, kWhite); });
    icon_set(QStringLiteral("teaching_jog"), glyph_jog, kWhite, kAmber, nullptr);
    icon_set(QStringLiteral("teaching_IO"), glyph_io, kWhite, kAmber, nullptr);
    icon_set(QStringLiteral("teaching_viewer"), glyph_viewer, kWhite, kAmber, &side_disabled);
    icon_set(QStringLiteral("home_events"), glyph_events, kWhite, kAmber, nullptr);
}

// ---- motion button icons ------------------------------------------------------------------------

void big_icons() {
    auto home = [](QPainter& p, const QColor& c) {
        // The glyph is laid out on a 96 x 96 grid and this canvas is 56 x 56, so x 84 lands at 49.
        // The scale ends with this picture, since draw() makes a new painter for the next one.
        p.scale(56.0 / 96, 56.0 / 96);
        glyph_home(p, c);
    };
    auto encoder = [](QPainter& p, const QColor& c) {
        p.setPen(line_pen(c, 4));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(28, 28), 22, 22);
        for (int i = 0; i < 12; ++i) {
            // Twelve ticks, 30 degrees apart, run from radius 14 out to the ring at radius 22.
            const double a = qDegreesToRadians(i * 30.0);
            p.drawLine(QPointF(28 + 14 * std::cos(a), 28 + 14 * std::sin(a)),
                       QPointF(28 + 22 * std::cos(a), 28 + 22 * std::sin(a)));
        }
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(QPointF(28, 28), 6, 6);
        arrow(p, QPointF(28, 28), QPointF(28, 6), c, 3, 8);
    };
    auto hand = [](QPainter& p, const QColor& c) {
        p.setPen(line_pen(c, 4));
        p.drawLine(QPointF(8, 48), QPointF(48, 48));
        p.drawLine(QPointF(28, 48), QPointF(28, 8));
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawRoundedRect(QRectF(18, 20, 20, 10), 2, 2);
        p.drawRect(QRectF(18, 30, 4, 10));
        p.drawRect(QRectF(34, 30, 4, 10));
        p.setPen(line_pen(c, 2));
        // The arc goes from 30 to 150 degrees around (28, 28), which is over the top of the
        // picture.
        p.drawArc(QRectF(4, 4, 48, 48), 30 * 16, 120 * 16);
    };
    // The names go into the file names exactly as spelled here, so changing one changes the file
    // that is written. Each glyph is drawn twice, in white for the plain picture and in dark blue
    // for "_click".
    const std::pair<const char*, Glyph> icons[] = {
        {"homePostion", home}, {"encoderReset", encoder}, {"handAlignment", hand}};
    for (const auto& [name, glyph] : icons) {
        draw(QStringLiteral("Button_icon/button_icon_big_%1.png").arg(QLatin1String(name)), 56, 56,
             [&](QPainter& p) { glyph(p, kWhite); });
        draw(QStringLiteral("Button_icon/button_icon_big_%1_click.png").arg(QLatin1String(name)), 56, 56,
             [&](QPainter& p) { glyph(p, kDarkBlue); });
    }
}

void small_icons() {
    draw(QStringLiteral("Button_icon/button_icon_small_back.png"), 32, 32, [](QPainter& p) {
        p.setPen(line_pen(kWhite, 3.5));
        p.setBrush(Qt::NoBrush);
        // Starts at six o'clock and runs counterclockwise up the right side to twelve. Its lower
        // end is (18, 26), exactly where the arrow below sets off to the left.
        p.drawArc(QRectF(8, 6, 20, 20), -90 * 16, 180 * 16);
        arrow(p, QPointF(18, 26), QPointF(4, 26), kWhite, 3.5, 8);
    });
    draw(QStringLiteral("Button_icon/button_icon_small_cycle.png"), 32, 32, [](QPainter& p) {
        // Two arrows of 150 degrees, half a turn apart: one spans 100 to 250, the other 280 to
        // 430, which is 70 again. That leaves 30 degrees between them on both sides, into which
        // the heads extend.
        circular_arrow(p, QPointF(16, 16), 11, 100, 150, kWhite, 3);
        circular_arrow(p, QPointF(16, 16), 11, 280, 150, kWhite, 3);
    });
    draw(QStringLiteral("Button_icon/button_icon_small_moveToTarget.png"), 32, 32, [](QPainter& p) {
        p.setPen(line_pen(kWhite, 2.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(22, 16), 8, 8);
        p.drawEllipse(QPointF(22, 16), 2.5, 2.5);
        arrow(p, QPointF(2, 16), QPointF(14, 16), kWhite, 3, 7);
    });
    draw(QStringLiteral("Button_icon/button_icon_small_step.png"), 32, 32, [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(kWhite);
        // The three bars start at different heights but end on the same line, y 29: 22 + 7, 14 +
        // 15 and 6 + 23. Change a top and its height together.
        p.drawRect(QRectF(3, 22, 8, 7));
        p.drawRect(QRectF(12, 14, 8, 15));
        p.drawRect(QRectF(21, 6, 8, 23));
    });
    // "Pitch", not "Step": "Step" is the path check's button. The tab not chosen is white with
    // a blue frame and text, a choice to make, never the grey of a disabled control.
    const std::pair<const char*, const char*> tabs[] = {{"speed", "Speed"}, {"pitch", "Pitch"}};
    for (const auto& [name, label] : tabs) {
        for (bool on : {true, false}) {
            draw(
                QStringLiteral("Button_icon/button_tab_vertical_%1_%2.png").arg(QLatin1String(name), on ? "on" : "off"),
                112, 48, [&](QPainter& p) {
                    // The inset of 1.5 is half the border width. The rectangle runs from 1.5 to
                    // 110.5 across, so its border of 3 fills the canvas from 0 to 112 without
                    // being cut off.
                    rounded(p, QRectF(1.5, 1.5, 109, 45), 8, on ? kButtonBlue : kWhite, kFrameBlue, 3);
                    text(p, QRectF(0, 0, 112, 48), QString::fromLatin1(label), 20, on ? kWhite : kFrameBlue);
                });
        }
    }
}

// ---- general controls ---------------------------------------------------------------------------

void general_controls() {
    for (bool pressed : {false, true}) {
        draw(pressed ? QStringLiteral("Button_general/button_slider_click.png")
                     : QStringLiteral("Button_general/button_slider.png"),
             100, 40, [&](QPainter& p) {
                 rounded(p, QRectF(2, 2, 96, 36), 10, pressed ? kPressedBlue : kButtonBlue, kFrameBlue, 3);
                 p.setPen(line_pen(kWhite, 3));
                 // Three grip lines at x 40, 50 and 60, centred on the 100 pixel wide handle.
                 for (int i = -1; i <= 1; ++i) p.drawLine(QPointF(50 + i * 10, 12), QPointF(50 + i * 10, 28));
             });
    }
    draw(QStringLiteral("Button_general/button_checkBox_off.png"), 25, 25,
         [](QPainter& p) { rounded(p, QRectF(1.5, 1.5, 22, 22), 4, kWhite, kFrameBlue, 2.5); });
    draw(QStringLiteral("Button_general/button_checkBox_on.png"), 25, 25, [](QPainter& p) {
        rounded(p, QRectF(1.5, 1.5, 22, 22), 4, kButtonBlue, kFrameBlue, 2.5);
        QPainterPath tick;
        tick.moveTo(6, 13);
        tick.lineTo(10.5, 18);
        tick.lineTo(19, 7);
        p.setPen(line_pen(kWhite, 3));
        p.setBrush(Qt::NoBrush);
        p.drawPath(tick);
    });
    for (bool up : {true, false}) {
        draw(up ? QStringLiteral("Button_general/button_teaching_out_up.png")
                : QStringLiteral("Button_general/button_teaching_out_down.png"),
             64, 64, [&](QPainter& p) {
                 rounded(p, QRectF(2, 2, 60, 60), 10, kButtonBlue, kFrameBlue, 3);
                 QPolygonF tri;
                 if (up) {
                     tri << QPointF(32, 14) << QPointF(50, 44) << QPointF(14, 44);
                 } else {
                     // The up triangle mirrored in the 64 pixel canvas: y 14 becomes 50 and y 44
                     // becomes 20.
                     tri << QPointF(32, 50) << QPointF(50, 20) << QPointF(14, 20);
                 }
                 p.setPen(Qt::NoPen);
                 p.setBrush(kWhite);
                 p.drawPolygon(tri);
             });
    }
    // Radio button indicators, 30 x 30, in their six states.
    struct Radio {
        const char* name;
        bool checked;
        QColor ring;
        QColor fill;
    };
    // A checked state has the same ring and fill as its unchecked partner and differs by the dot
    // added below. A colour changed for one has to be changed for the other to keep the pairs
    // alike.
    const Radio radios[] = {{"unchecked", false, kFrameBlue, kWhite},
                            {"unchecked_hover", false, kButtonBlue, QColor("#EAF2FF")},
                            {"unchecked_pressed", false, kFrameBlue, kPressedBlue},
                            {"checked", true, kFrameBlue, kWhite},
                            {"checked_hover", true, kButtonBlue, QColor("#EAF2FF")},
                            {"checked_pressed", true, kFrameBlue, kPressedBlue}};
    for (const Radio& r : radios) {
        draw(QStringLiteral("QRadioButton/QRadiobutton_%1.png").arg(QLatin1String(r.name)), 30, 30, [&](QPainter& p) {
            p.setPen(QPen(r.ring, 3));
            p.setBrush(r.fill);
            // The radius of 12.5 plus half of the 3 wide ring makes 14, which leaves one pixel
            // free around the indicator on the 30 x 30 canvas.
            p.drawEllipse(QPointF(15, 15), 12.5, 12.5);
            if (r.checked) {
                p.setPen(Qt::NoPen);
                p.setBrush(kButtonBlue);
                p.drawEllipse(QPointF(15, 15), 7, 7);
            }
        });
    }
}

// ---- I/O ------------------------------------------------------------------------------------------

void lamp(QPainter& p, QPointF c, double r, bool on) {
    // The light spot sits up and left of the middle. For a lamp at (30, 30) with radius 24, the
    // gradient starts at (22.8, 22.8) and reaches its end colour 31.2 away; beyond that, at the
    // lower right edge, the end colour continues.
    QRadialGradient g(c - QPointF(r * 0.3, r * 0.3), r * 1.3);
    g.setColorAt(0, on ? QColor("#B9F6B9") : QColor("#F4F4F4"));
    g.setColorAt(1, on ? kGreen : QColor("#9E9E9E"));
    p.setPen(QPen(on ? QColor("#1B7A1B") : QColor("#6E6E6E"), 3));
    p.setBrush(g);
    p.drawEllipse(c, r, r);
}

void toggle(QPainter& p, const QRectF& r, bool on) {
    // Half the height as corner radius turns the rectangle into a pill with round ends.
    const double radius = r.height() / 2;
    rounded(p, r, radius, on ? kGreen : QColor("#BDBDBD"), on ? QColor("#1B7A1B") : QColor("#8C8C8C"), 2);
    const double knob = radius - 3;
    // The knob's centre lies one radius in from the end it rests at. For the rectangle at x 3, 54
    // wide and 30 high, that is x 42 when on and x 18 when off, with a knob of radius 12.
    const QPointF c(on ? r.right() - radius : r.left() + radius, r.center().y());
    p.setPen(QPen(QColor("#6E6E6E"), 1));
    p.setBrush(kWhite);
    p.drawEllipse(c, knob, knob);
}

void connector_diagram(QPainter& p, const QString& heading, const QStringList& inputs, const QStringList& outputs) {
    // Paints the whole canvas white first, so the diagram is opaque, unlike the icons, which keep
    // a transparent background.
    rounded(p, QRectF(0, 0, 500, 580), 0, kWhite);
    text(p, QRectF(0, 14, 500, 40), heading, 26, kFrameBlue);
    auto block = [&](double x, const QString& title, const QStringList& names) {
        rounded(p, QRectF(x, 70, 200, 480), 12, QColor("#EEF3FB"), kFrameBlue, 3);
        text(p, QRectF(x, 78, 200, 32), title, 20, kDarkBlue);
        for (int i = 0; i < names.size(); ++i) {
            // Rows are 26 apart and 22 high. The sixteenth starts at 512 and ends at 534, inside
            // the block that ends at 550; a seventeenth would end at 560 and run over the border,
            // so a block holds at most 16 names.
            const double y = 122 + i * 26;
            p.setPen(Qt::NoPen);
            p.setBrush(i % 2 == 0 ? kButtonBlue : kTabBlue);
            p.drawEllipse(QPointF(x + 22, y + 10), 6, 6);
            text(p, QRectF(x + 36, y, 160, 22), names.at(i), 15, QColor("#1A1A1A"), Qt::AlignLeft | Qt::AlignVCenter);
        }
    };
    block(30, QStringLiteral("Inputs"), inputs);
    block(270, QStringLiteral("Outputs"), outputs);
}

void io_images() {
    draw(QStringLiteral("IO/IO_On.png"), 60, 60, [](QPainter& p) { lamp(p, QPointF(30, 30), 24, true); });
    draw(QStringLiteral("IO/IO_Off.png"), 60, 60, [](QPainter& p) { lamp(p, QPointF(30, 30), 24, false); });
    draw(QStringLiteral("IO/IO_Toggle_On.png"), 60, 60, [](QPainter& p) { toggle(p, QRectF(3, 15, 54, 30), true); });
    draw(QStringLiteral("IO/IO_Toggle_Off.png"), 60, 60, [](QPainter& p) { toggle(p, QRectF(3, 15, 54, 30), false); });
    draw(QStringLiteral("IO/IO_tch_On.png"), 56, 30, [](QPainter& p) { toggle(p, QRectF(2, 2, 52, 26), true); });
    draw(QStringLiteral("IO/IO_tch_Off.png"), 56, 30, [](QPainter& p) { toggle(p, QRectF(2, 2, 52, 26), false); });
    QStringList di, dout;
    for (int i = 1; i <= 16; ++i) di << QStringLiteral("DI %1").arg(i);
    for (int i = 1; i <= 16; ++i) dout << QStringLiteral("DO %1").arg(i);
    draw(QStringLiteral("IO/DIO_img.png"), 500, 580,
         [&](QPainter& p) { connector_diagram(p, QStringLiteral("Digital I/O connector"), di, dout); });
    // The list order is the row order from top to bottom. These 16 names fill the left block,
    // while the six outputs below leave the lower part of the right one empty.
    const QStringList tqw_in = {
        QStringLiteral("C_H"),  QStringLiteral("C_L-"),  QStringLiteral("Jnt_L+"), QStringLiteral("Grip1"),
        QStringLiteral("Up"),   QStringLiteral("D_A2"),  QStringLiteral("D_A4"),   QStringLiteral("Resrv1"),
        QStringLiteral("C_L+"), QStringLiteral("Jnt_H"), QStringLiteral("Jnt_L-"), QStringLiteral("Grip2"),
        QStringLiteral("D_A1"), QStringLiteral("D_A3"),  QStringLiteral("Down"),   QStringLiteral("Resrv2")};
    const QStringList tqw_out = {QStringLiteral("G_ON"),  QStringLiteral("G_OFF"), QStringLiteral("D1ON"),
                                 QStringLiteral("D1OFF"), QStringLiteral("D2ON"),  QStringLiteral("D2OFF")};
    draw(QStringLiteral("IO/TQW_DIO_img.png"), 500, 580,
         [&](QPainter& p) { connector_diagram(p, QStringLiteral("TQW gripper and door I/O"), tqw_in, tqw_out); });
    QStringList ai, ao;
    for (int i = 1; i <= 8; ++i) ai << QStringLiteral("AI %1").arg(i);
    for (int i = 1; i <= 4; ++i) ao << QStringLiteral("AO %1").arg(i);
    draw(QStringLiteral("IO/AIO_img.png"), 500, 580,
         [&](QPainter& p) { connector_diagram(p, QStringLiteral("Arm I/O (tool flange)"), ai, ao); });
}

// ---- jog buttons ------------------------------------------------------------------------------------

enum class Look { Normal, Click, Disable };

// face(), edge() and ink() give the fill, the border and the symbol colour of a jog button. A
// further Look value would need a case in each: without one it would get the grey fill and border
// of a disabled button, but the white symbol of an enabled one.
QColor face(Look look) { return look == Look::Normal ? kButtonBlue : look == Look::Click ? kPressedBlue : kGrey; }
QColor edge(Look look) {
    return look == Look::Normal ? kFrameBlue : look == Look::Click ? QColor("#5B86A8") : kGreyBorder;
}
QColor ink(Look look) { return look == Look::Disable ? kDisabledGrey : kWhite; }

void axis_button(const QString& file, const QString& label, bool plus, Look look) {
    draw(file, 92, 92, [&](QPainter& p) {
        rounded(p, QRectF(2, 2, 88, 88), 12, face(look), edge(look), 3);
        // Plus points right and minus points left whichever axis is named, so the label is what
        // tells the axes apart.
        if (plus) {
            arrow(p, QPointF(20, 60), QPointF(72, 60), ink(look), 7, 16);
        } else {
            arrow(p, QPointF(72, 60), QPointF(20, 60), ink(look), 7, 16);
        }
        text(p, QRectF(0, 8, 92, 40), label, 28, ink(look));
    });
}

void rotation_button(const QString& file, bool plus, Look look) {
    draw(file, 92, 92, [&](QPainter& p) {
        p.setPen(QPen(edge(look), 3));
        p.setBrush(face(look));
        p.drawEllipse(QPointF(46, 46), 42, 42);
        // Both signs use the same arc over the top, open at the bottom, but run it in opposite
        // directions. Plus goes clockwise from 210 to -30 degrees and ends at the lower right;
        // minus goes back from -30 to 210 and ends at the lower left.
        circular_arrow(p, QPointF(46, 46), 26, plus ? 210 : -30, plus ? -240 : 240, ink(look), 6);
        text(p, QRectF(0, 0, 92, 92), plus ? QStringLiteral("+") : QStringLiteral("-"), 34, ink(look));
    });
}

void rotation_background(const QString& file, const QString& axis, bool grey) {
    draw(file, 280, 92, [&](QPainter& p) {
        QLinearGradient g(0, 0, 280, 0);
        g.setColorAt(0, grey ? QColor("#E0E0E0") : QColor("#DCE8FB"));
        g.setColorAt(0.5, grey ? QColor("#F2F2F2") : kWhite);
        g.setColorAt(1, grey ? QColor("#E0E0E0") : QColor("#DCE8FB"));
        p.setPen(QPen(grey ? kGreyBorder : kFrameBlue, 3));
        p.setBrush(g);
        // The pill is 72 high with a radius of 36, which makes both ends half circles.
        p.drawRoundedRect(QRectF(2, 10, 276, 72), 36, 36);
        text(p, QRectF(90, 0, 100, 92), axis, 30, grey ? kDisabledGrey : kFrameBlue);
    });
}

void jog_images() {
    const char* axes[] = {"X", "Y", "Z"};
    for (const char* axis : axes) {
        for (bool plus : {true, false}) {
            // For X and plus, `base` is "Xp" and the label "+X", which gives Xp.png, XpClick.png
            // and XpDisable.png.
            const QString base = QString::fromLatin1(axis) + (plus ? QLatin1Char('p') : QLatin1Char('m'));
            const QString label = (plus ? QStringLiteral("+") : QStringLiteral("-")) + QLatin1String(axis);
            axis_button(QStringLiteral("XYZ/%1.png").arg(base), label, plus, Look::Normal);
            axis_button(QStringLiteral("XYZ/%1Click.png").arg(base), label, plus, Look::Click);
            axis_button(QStringLiteral("XYZ/%1Disable.png").arg(base), label, plus, Look::Disable);
        }
    }
    const char* rots[] = {"Rz", "Ry", "Rx"};
    for (const char* axis : rots) {
        for (bool plus : {true, false}) {
            // The rotation names end in "Btn" before the state is added: RzpBtn.png and
            // RzpBtnClick.png.
            const QString base =
                QString::fromLatin1(axis) + (plus ? QLatin1Char('p') : QLatin1Char('m')) + QStringLiteral("Btn");
            rotation_button(QStringLiteral("XYZ/%1.png").arg(base), plus, Look::Normal);
            rotation_button(QStringLiteral("XYZ/%1Click.png").arg(base), plus, Look::Click);
        }
        rotation_background(QStringLiteral("XYZ/%1Backgrnd.png").arg(QLatin1String(axis)), QString::fromLatin1(axis),
                            false);
        rotation_background(QStringLiteral("XYZ/Gray%1BG.png").arg(QLatin1String(axis)), QString::fromLatin1(axis),
                            true);
    }
    // One disabled picture per sign is enough for the three rotation axes, because a rotation
    // button shows no axis name. The name is on the background strip, which has its own grey
    // version per axis.
    rotation_button(QStringLiteral("XYZ/GrayPlusBtn.png"), true, Look::Disable);
    rotation_button(QStringLiteral("XYZ/GrayMinusBtn.png"), false, Look::Disable);
}

// ---- robot pictures -----------------------------------------------------------------------------------

enum class Robot { SixAxis, Scara, Delta, Linear, Tqw, Mirel, Mvy };

struct Ink {
    QColor body = QColor("#D9E3F2");
    QColor outline = kFrameBlue;
    QColor joint = kAmber;
};

// Draws the same line twice, first 6 wider in the outline colour and then in the body colour,
// which leaves a border of 3 on each side. A width of 22 is laid over one of 28.
void link(QPainter& p, QPointF a, QPointF b, double width, const Ink& ink) {
    p.setPen(QPen(ink.outline, width + 6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(a, b);
    p.setPen(QPen(ink.body, width, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(a, b);
}

// `label_offset` runs from the centre of the joint to the centre of the label, whose box is 60 x
// 24. A joint at (200, 180) with offset (-44, 8) has its label centred on (156, 188). An empty
// name draws the joint without a label.
void joint(QPainter& p, QPointF c, double r, const QString& name, double label_px, QPointF label_offset) {
    p.setPen(QPen(kFrameBlue, 3));
    p.setBrush(kAmber);
    p.drawEllipse(c, r, r);
    if (!name.isEmpty()) {
        const QRectF box(c + label_offset - QPointF(30, 12), QSizeF(60, 24));
        text(p, box, name, label_px, kDarkBlue);
    }
}

// Draws the robot in a 400 x 300 box; joint labels when `labels`.
void robot(QPainter& p, Robot kind, bool labels) {
    const Ink ink;
    const double px = 20;
    // Returns an empty name when labels are off. The drawing code below can then make the same
    // joint() calls for both kinds of picture.
    auto J = [&](int n) { return labels ? QStringLiteral("J%1").arg(n) : QString(); };
    rounded(p, QRectF(110, 262, 180, 24), 6, QColor("#9FB4D6"), kFrameBlue, 3);  // base plate
    switch (kind) {
    case Robot::SixAxis:
    case Robot::Mvy: {
        // Both kinds share this arm. The linear axis takes the number J1, so the arm's joints move
        // up by one, and the last circle, J6 on the six-axis robot, has no label here.
        const bool mvy = kind == Robot::Mvy;
        if (mvy) {  // a linear axis under the arm
            rounded(p, QRectF(40, 236, 320, 26), 6, QColor("#BFD0EA"), kFrameBlue, 3);
            arrow(p, QPointF(140, 249), QPointF(60, 249), kFrameBlue, 3, 10);
            arrow(p, QPointF(260, 249), QPointF(340, 249), kFrameBlue, 3, 10);
        }
        // With the linear axis, the base sits 24 higher, so that it stands on the rail instead of
        // the plate. The shoulder and the rest of the arm stay where they are.
        const QPointF base(200, mvy ? 222 : 246), shoulder(200, 180), elbow(150, 96), wrist(270, 70), tool(320, 92);
        rounded(p, QRectF(170, base.y() - 30, 60, 40), 8, ink.body, ink.outline, 3);
        // The order is the stacking order: a later link covers the end of the one before, and the
        // joints drawn last cover the places where links meet.
        link(p, shoulder, elbow, 22, ink);
        link(p, elbow, wrist, 18, ink);
        link(p, wrist, tool, 12, ink);
        joint(p, QPointF(200, base.y() - 10), 9, mvy ? J(2) : J(1), px, QPointF(-46, 0));
        joint(p, shoulder, 12, mvy ? J(3) : J(2), px, QPointF(-44, 8));
        joint(p, elbow, 11, mvy ? J(4) : J(3), px, QPointF(-42, -8));
        joint(p, wrist, 9, mvy ? J(5) : J(4), px, QPointF(0, -28));
        // This joint lies about halfway along the last link, between (270, 70) and (320, 92). It
        // has to be moved by hand if either end moves.
        joint(p, QPointF(296, 81), 7, mvy ? J(6) : J(5), px, QPointF(24, -24));
        joint(p, tool, 6, mvy ? QString() : J(6), px, QPointF(30, 12));
        // The label sits on the rail, in the gap between the two arrows, which start at x 140 and
        // 260.
        if (mvy && labels) text(p, QRectF(170, 228, 60, 24), J(1), px, kDarkBlue);
        break;
    }
    case Robot::Scara:
    case Robot::Mirel: {
        rounded(p, QRectF(170, 120, 60, 142), 8, ink.body, ink.outline, 3);
        link(p, QPointF(200, 120), QPointF(290, 100), 24, ink);
        link(p, QPointF(290, 100), QPointF(350, 140), 20, ink);
        link(p, QPointF(350, 140), QPointF(350, 230), 8, ink);
        joint(p, QPointF(200, 120), 12, J(1), px, QPointF(-44, 0));
        joint(p, QPointF(290, 100), 11, J(2), px, QPointF(0, -30));
        joint(p, QPointF(350, 170), 7, J(3), px, QPointF(34, 0));
        joint(p, QPointF(350, 226), 7, J(4), px, QPointF(34, 0));
        // The same arm as the SCARA, with an arc added above the first joint, centred on it and
        // running from 20 to 160 degrees.
        if (kind == Robot::Mirel) {
            p.setPen(QPen(kFrameBlue, 3));
            p.setBrush(Qt::NoBrush);
            p.drawArc(QRectF(140, 60, 120, 120), 20 * 16, 140 * 16);
        }
        break;
    }
    case Robot::Delta: {
        rounded(p, QRectF(90, 30, 220, 40), 10, ink.body, ink.outline, 3);
        const QPointF top[] = {{130, 70}, {200, 70}, {270, 70}};
        const QPointF knee[] = {{90, 140}, {200, 130}, {310, 140}};
        const QPointF low[] = {{175, 220}, {200, 222}, {225, 220}};
        for (int i = 0; i < 3; ++i) {
            link(p, top[i], knee[i], 14, ink);
            link(p, knee[i], low[i], 6, ink);
            // The labels keep clear of the arms: the left one is 40 to the left, the right one 40
            // to the right, and the middle one 24 above its joint.
            joint(p, top[i], 9, J(i + 1), px, QPointF(i == 0 ? -40 : i == 2 ? 40 : 0, -2 + (i == 1 ? -22 : 0)));
        }
        rounded(p, QRectF(165, 214, 70, 20), 6, kAmber, kFrameBlue, 3);
        joint(p, QPointF(200, 244), 7, J(4), px, QPointF(36, 0));
        break;
    }
    case Robot::Linear: {
        rounded(p, QRectF(40, 200, 320, 40), 8, ink.body, ink.outline, 3);
        rounded(p, QRectF(170, 160, 60, 40), 6, kAmber, kFrameBlue, 3);
        arrow(p, QPointF(160, 120), QPointF(60, 120), kFrameBlue, 5, 16);
        arrow(p, QPointF(240, 120), QPointF(340, 120), kFrameBlue, 5, 16);
        if (labels) text(p, QRectF(170, 100, 60, 40), J(1), px, kDarkBlue);
        break;
    }
    case Robot::Tqw: {
        rounded(p, QRectF(60, 230, 280, 32), 6, ink.body, ink.outline, 3);
        rounded(p, QRectF(180, 70, 40, 160), 6, ink.body, ink.outline, 3);
        rounded(p, QRectF(150, 120, 140, 34), 6, QColor("#BFD0EA"), kFrameBlue, 3);
        rounded(p, QRectF(280, 110, 24, 60), 4, kAmber, kFrameBlue, 3);
        arrow(p, QPointF(200, 60), QPointF(200, 20), kFrameBlue, 5, 14);
        arrow(p, QPointF(110, 246), QPointF(70, 246), kFrameBlue, 5, 14);
        if (labels) {
            // J2 names the vertical movement beside the upper arrow, J1 the horizontal one above
            // the lower arrow.
            text(p, QRectF(210, 18, 60, 30), J(2), px, kDarkBlue);
            text(p, QRectF(70, 196, 60, 30), J(1), px, kDarkBlue);
        }
        break;
    }
    }
}

void robot_images() {
    struct Model {
        Robot kind;
        const char* main_file;
        const char* joint_file;
        const char* title;
    };
    // A null joint file means that the model gets the main picture but no joint picture. The array
    // order has no effect on the result, as each row names its own files.
    const Model models[] = {{Robot::SixAxis, "Varo.png", "Joint_6AXIS.png", "6-axis articulated"},
                            {Robot::Scara, "Scara.png", "Joint_SCARA.png", "4-axis SCARA"},
                            {Robot::Delta, "Delta.png", "Joint_DELTA.png", "4-axis delta"},
                            {Robot::Linear, "Cartesian.png", nullptr, "1-axis linear"},
                            {Robot::Tqw, "TQW.png", "Joint_TQW.png", "2-axis"},
                            {Robot::Mirel, "img_Mirel.png", "Joint_Mirel.png", "4-axis SCARA-like"},
                            {Robot::Mvy, "MVY.png", "Joint_MVY.png", "1 linear + 5-axis SCARA"}};
    for (const Model& m : models) {
        draw(QStringLiteral("Main/") + QLatin1String(m.main_file), 400, 300, [&](QPainter& p) {
            robot(p, m.kind, false);
            text(p, QRectF(0, 0, 400, 30), QString::fromLatin1(m.title), 18, kFrameBlue);
        });
        if (m.joint_file != nullptr) {
            draw(QStringLiteral("Joint/") + QLatin1String(m.joint_file), 190, 306, [&](QPainter& p) {
                rounded(p, QRectF(1.5, 1.5, 187, 303), 10, kWhite, kFrameBlue, 3);
                // The shift is set before the scale, so it counts in canvas pixels: a point (x, y)
                // lands at (0.5x - 10, 0.62y + 60). The 400 x 300 drawing then covers x -10 to 190
                // and y 60 to 246 of the panel. The unequal factors make the joints and labels
                // slightly taller than wide.
                p.translate(-10, 60);
                p.scale(0.5, 0.62);
                robot(p, m.kind, true);
            });
        }
    }
}

// ---- backgrounds, logo, help ------------------------------------------------------------------------

void logo(QPainter& p, const QRectF& r, bool on_dark) {
    const QColor main = on_dark ? kWhite : kFrameBlue;
    // The logo is laid out 54 high and about 200 wide, and the scale follows the height of `r`
    // alone. A rectangle of 400 x 108 gives a scale of 2; one with other proportions is not filled
    // in width.
    const double s = r.height() / 54.0;
    // Saved here and restored at the end, so the caller goes on drawing in its own coordinates
    // after the logo.
    p.save();
    p.translate(r.topLeft());
    p.scale(s, s);
    p.setPen(line_pen(main, 5));
    p.drawLine(QPointF(10, 44), QPointF(16, 24));
    p.drawLine(QPointF(16, 24), QPointF(36, 14));
    p.setPen(Qt::NoPen);
    p.setBrush(kAmber);
    p.drawEllipse(QPointF(16, 24), 5, 5);
    p.drawEllipse(QPointF(36, 14), 4, 4);
    p.setBrush(main);
    p.drawRoundedRect(QRectF(2, 44, 24, 7), 2, 2);
    text(p, QRectF(48, 2, 152, 30), QStringLiteral("TEACH"), 26, main, Qt::AlignLeft | Qt::AlignVCenter);
    text(p, QRectF(48, 28, 152, 24), QStringLiteral("PENDANT"), 19, on_dark ? kAmber : kButtonBlue,
         Qt::AlignLeft | Qt::AlignVCenter);
    p.restore();
}

void background(QPainter& p, int w, int h) {
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, QColor("#F3F6FB"));
    g.setColorAt(1, QColor("#D9E3F2"));
    p.fillRect(QRectF(0, 0, w, h), g);
    // The grid lines have an alpha of 18 out of 255, so the gradient shows through and they stay
    // faint.
    p.setPen(QPen(QColor(46, 85, 153, 18), 1));
    for (int x = 0; x < w; x += 40) p.drawLine(x, 0, x, h);
    for (int y = 0; y < h; y += 40) p.drawLine(0, y, w, y);
}

void main_images() {
    draw(QStringLiteral("Main/TP_GUI_BG.png"), 1280, 800, [](QPainter& p) { background(p, 1280, 800); });
    draw(QStringLiteral("Main/logo.png"), 200, 54, [](QPainter& p) { logo(p, QRectF(0, 0, 200, 54), false); });
    draw(QStringLiteral("Main/menubar.png"), 64, 64, [](QPainter& p) {
        rounded(p, QRectF(2, 2, 60, 60), 12, kFrameBlue);
        // The 96 x 96 glyph at half size is 48 wide, and a shift of 8 centres it on the 64 x 64
        // canvas.
        p.translate(8, 8);
        p.scale(0.5, 0.5);
        glyph_teaching(p, kWhite);
    });
    draw(QStringLiteral("Main/home_loading.png"), 1280, 800, [](QPainter& p) {
        // The gradient runs from corner to corner, so the picture darkens towards the lower right.
        QLinearGradient g(0, 0, 1280, 800);
        g.setColorAt(0, QColor("#2E5599"));
        g.setColorAt(1, QColor("#14254A"));
        p.fillRect(QRectF(0, 0, 1280, 800), g);
        logo(p, QRectF(80, 280, 400, 108), true);
        text(p, QRectF(80, 420, 640, 50), QStringLiteral("Starting the teach pendant"), 34, kWhite,
             Qt::AlignLeft | Qt::AlignVCenter);
        // The line under the title is the init screen's step label, which changes with each step.
        rounded(p, QRectF(770, 90, 500, 280), 16, QColor(0, 0, 0, 70), QColor(255, 255, 255, 90), 2);
    });
}

void help_placeholder(const QString& file, const QString& heading, const QString& body) {
    draw(QStringLiteral("Help/") + file, 940, 640, [&](QPainter& p) {
        p.fillRect(QRectF(0, 0, 940, 640), kWhite);
        rounded(p, QRectF(20, 20, 900, 600), 16, QColor("#F3F6FB"), kFrameBlue, 3);
        text(p, QRectF(40, 60, 860, 70), heading, 40, kFrameBlue);
        // The wrap flag is what breaks the body text to the 780 pixel wide box. The heading above
        // has no such flag and must fit on one line.
        text(p, QRectF(80, 150, 780, 420), body, 22, QColor("#1A1A1A"),
             Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, QFont::Normal);
    });
}

void help_images() {
    draw(QStringLiteral("Help/help_home.png"), 940, 640, [](QPainter& p) {
        QLinearGradient g(0, 0, 940, 640);
        g.setColorAt(0, QColor("#2E5599"));
        g.setColorAt(1, QColor("#14254A"));
        p.fillRect(QRectF(0, 0, 940, 640), g);
        logo(p, QRectF(270, 150, 400, 108), true);
        text(p, QRectF(0, 300, 940, 70), QStringLiteral("User Guide"), 56, kWhite);
        text(p, QRectF(0, 380, 940, 50), QStringLiteral("Teach pendant software 1.0.4.0"), 26, QColor("#BFD0EA"),
             Qt::AlignCenter, QFont::Normal);
        text(p, QRectF(0, 520, 940, 40), QStringLiteral("Choose a topic on the left or press Next"), 22, kAmber);
    });
    // The licence page uses the placeholder layout but is a finished page, so it is written again
    // on each run, without the check for an existing file that the pages below have.
    help_placeholder(
        QStringLiteral("license.png"), QStringLiteral("Licenses"),
        QStringLiteral("This software uses Qt 5 (GNU LGPL version 3), spdlog and fmt (MIT), RapidJSON (MIT), "
                       "libssh (GNU LGPL 2.1), libcurl (curl licence), SDL2 and SDL2_mixer (zlib), and "
                       "libgpiod (GNU LGPL 2.1).\n\nThe pendant's typeface is Lato by Lukasz Dziedzic, "
                       "licensed under the SIL Open Font License 1.1; the licence text is shipped in "
                       "Font/LICENSE-Lato.txt.\n\nThe pictures of this guide were drawn for this software."));
    // The pictures of the pendant's own pages are screenshots (tools/screenshot/take_screens.sh);
    // these placeholders stand in until that script has run.
    const std::pair<const char*, const char*> pages[] = {{"mainPage1.png", "Main page: robot"},
                                                         {"mainPage2.png", "Main page: operator, pendant, memo"},
                                                         {"login.png", "Login"},
                                                         {"tchPage1.png", "Teaching page"},
                                                         {"tchPage2.png", "Teaching page: target"},
                                                         {"tchFile.png", "Teach files"},
                                                         {"tchTab.png", "Jog tabs"},
                                                         {"toolOffset.png", "Tool offset"},
                                                         {"IOPage1.png", "I/O page: digital"},
                                                         {"IOPage2.png", "I/O page: arm"},
                                                         {"viewerPage.png", "Viewer page"},
                                                         {"settingPage.png", "Settings page"}};
    for (const auto& [file, heading] : pages) {
        const QString path = QStringLiteral("Help/") + QLatin1String(file);
        // The path is looked up in the output folder, which is the current one by now. The check
        // cannot tell a screenshot from an older placeholder, so a changed heading shows up only
        // once the old file has been deleted.
        if (QFileInfo::exists(path)) continue;  // keep the screenshot once it was taken
        help_placeholder(QString::fromLatin1(file), QString::fromLatin1(heading),
                         QStringLiteral("Picture of this page: run tools/screenshot/take_screens.sh"));
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Qt reads this variable when the application object is created, so it has to be set before
    // the next line. The offscreen platform needs no display; a value already set by the caller is
    // kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Tested after the QApplication is made, because that removes the options Qt itself
    // understands from argc and argv. What is left must be the program name and the two folders.
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s OUTPUT_IMAGE_DIR FONT_DIR\n", argv[0]);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    // Fonts are registered while the starting folder is still current, so a relative font folder
    // is found. They also have to be in place before the first text is drawn.
    const auto fonts =
        pendant::ui::register_pendant_fonts(QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath());
    // Stops before anything is written. Qt silently substitutes another font for a missing one,
    // and the pictures would then differ from the committed ones without any error.
    if (!fonts.failures.isEmpty()) {
        std::fprintf(stderr, "make_images: %s\n", qPrintable(fonts.failures.join(QStringLiteral("; "))));
        return 1;
    }
    // mkpath() also succeeds when the folder already exists. After setCurrent(), the relative
    // names given to save() and the check for existing help pages refer to this folder.
    if (!QDir().mkpath(out) || !QDir::setCurrent(out)) {
        std::fprintf(stderr, "make_images: cannot write into %s\n", qPrintable(out));
        return 1;
    }
    // The first picture that cannot be written ends the run: the groups after it are skipped, and
    // files already written stay.
    try {
        menu_icons();
        big_icons();
        small_icons();
        general_controls();
        io_images();
        jog_images();
        robot_images();
        main_images();
        help_images();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_images: %s\n", e.what());
        return 1;
    }
    std::printf("make_images: wrote the pictures into %s\n", qPrintable(out));
    return 0;
}
