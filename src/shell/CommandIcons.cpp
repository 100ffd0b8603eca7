/*
 * Paints the pictures of the commands with QPainter, or fetches them from the widget style, and
 * draws the program's own icon. A request enters at icon(), which picks a drawing function by
 * command id; that function hands a lambda to tile() or smoothTile(), which prepare a blank
 * 16-pixel pixmap and an ink pen, run the lambda at once and wrap the result. Page, envelope,
 * arrow and cross are parts painted into a painter the caller already holds. Later shapes cover
 * earlier ones, so the order of the draw calls is part of each picture. Pixmaps and the style need
 * a living QApplication.
 */
#include "shell/CommandIcons.h"

#include <QApplication>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>

#include <cmath>

namespace {

QIcon standard(QStyle::StandardPixmap pixmap)
{
    // The picture belongs to the style in use, so its look and sizes can differ from one desktop
    // to another, unlike the tiles drawn below.
    return QApplication::style()->standardIcon(pixmap);
}

// A 16-pixel tile drawn in the icons' ink, for commands the style has no picture of.
template <typename Draw>
QIcon tile(Draw draw)
{
    QPixmap pixmap(16, 16);
    // A new pixmap holds undefined pixels until it is filled.
    pixmap.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is handed to QIcon; a pixmap should
        // not be copied while a painter is still active on it.
        QPainter painter(&pixmap);
        // Same values as Ink, which is declared further down; change both together or the tiles
        // will mix two inks.
        painter.setPen(QColor(20, 50, 120));  // the icons' ink
        // The callback starts with a 1-pixel pen, no brush and no smoothing, and may leave the
        // painter in any state, since nothing is drawn after it.
        draw(painter);
    }
    return QIcon(pixmap);
}

QIcon glyph(const QString &text, const QFont &font)
{
    // Capturing by reference is sound here because tile() calls the lambda before it returns and
    // does not keep it.
    return tile([&](QPainter &painter) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setFont(font);
        painter.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, text);
    });
}

// Two sheets, the second over the first (copy), or a board with a sheet (paste).
QIcon sheets(bool paste)
{
    return tile([paste](QPainter &painter) {
        if (paste) {
            painter.setBrush(QColor(200, 160, 90));
            painter.drawRect(2, 2, 9, 12);
            painter.setBrush(Qt::white);
            // Without smoothing, a 1-pixel pen makes drawRect cover one pixel more than the given
            // width and height: this sheet takes columns 7 to 14 and rows 6 to 15, the last row of
            // the tile.
            painter.drawRect(7, 6, 7, 9);
        } else {
            painter.setBrush(Qt::white);
            painter.drawRect(1, 1, 8, 10);
            painter.drawRect(6, 5, 8, 10);
        }
    });
}

// The layouts lines() can draw. Its switch has no default, so a value added here needs a case
// there or the tile stays blank.
enum class Lines { Left, Centre, Right, Bulleted };

// Four lines of text, long and short, set as a paragraph is aligned or listed.
QIcon lines(Lines kind)
{
    return tile([kind](QPainter &painter) {
        const int widths[] = {12, 8, 12, 8};
        for (int i = 0; i < 4; ++i) {
            // The four rows fall at y = 3, 6, 9 and 12.
            const int y = 3 + i * 3;
            const int w = widths[i];
            switch (kind) {
            case Lines::Left:
                painter.drawLine(2, y, 2 + w, y);
                break;
            case Lines::Centre:
                // The leftover width is split evenly: a row of 12 runs from 2 to 14, a row of 8
                // from 4 to 12.
                painter.drawLine((16 - w) / 2, y, (16 - w) / 2 + w, y);
                break;
            case Lines::Right:
                // Rows share the end at 14 and differ at the start: 2 for a width of 12, 6 for a
                // width of 8.
                painter.drawLine(14 - w, y, 14, y);
                break;
            case Lines::Bulleted:
                // A listed row ignores the width; its dot stands at 3 and its text runs from 6 to
                // 14.
                painter.drawPoint(3, y);
                painter.drawLine(6, y, 14, y);
                break;
            }
        }
    });
}

// The palette shared by the drawing functions; Ink repeats the pen that tile() sets, for code that
// has to return to it.
const QColor Ink(20, 50, 120);
const QColor Paper(255, 255, 255);
const QColor Green(30, 140, 60);
const QColor Red(200, 30, 30);
const QColor Gold(230, 180, 40);

// A tile whose shapes are drawn smooth: rounds, slants and arrows.
template <typename Draw>
QIcon smoothTile(Draw draw)
{
    // Builds on tile(), so pen and size stay the same. With smoothing on, thin lines at whole
    // coordinates blur over two pixels, which is why several pictures switch it off again for
    // their upright frames.
    return tile([&](QPainter &painter) {
        painter.setRenderHint(QPainter::Antialiasing);
        draw(painter);
    });
}

// A sheet of paper with a folded corner, lines of text on it when `lines`.
void page(QPainter &p, const QRect &r, bool lines = true)
{
    const int fold = 3;
    QPolygon outline;
    // QRect's right() is left + width - 1, so the outline stays inside r: QRect(5, 0, 10, 14)
    // gives a sheet over columns 5 to 14 and rows 0 to 13. The corner is cut 3 pixels in.
    outline << r.topLeft() << QPoint(r.right() - fold, r.top())
            << QPoint(r.right(), r.top() + fold) << r.bottomRight() << r.bottomLeft();
    // The outline takes whatever pen the caller has set, and the brush is left white for what the
    // caller draws next.
    p.setBrush(Paper);
    p.drawPolygon(outline);
    p.drawLine(r.right() - fold, r.top(), r.right() - fold, r.top() + fold);
    p.drawLine(r.right() - fold, r.top() + fold, r.right(), r.top() + fold);
    if (!lines)
        return;
    // Rows stand two pixels apart and stop short of the lower edge. One whose y is a multiple of 4
    // ends 2 pixels earlier, so a sheet with its top at 1 gets rows 4 (short), 6, 8 (short) and so
    // on.
    for (int y = r.top() + 3; y < r.bottom() - 1; y += 2)
        p.drawLine(r.left() + 2, y, r.right() - 2 - (y % 4 == 0 ? 2 : 0), y);
}

// A closed envelope.
void envelope(QPainter &p, const QRect &r, const QColor &fill = Paper)
{
    p.setBrush(fill);
    // The outline reaches one pixel past r's right and bottom: QRect(0, 8, 9, 7) is drawn down to
    // row 15. Callers have to leave that pixel free.
    p.drawRect(r);
    p.drawLine(r.left(), r.top(), r.center().x(), r.center().y() + 1);
    // An even width has two middle columns, so the right half of the flap starts one further on to
    // mirror the left. For a left of 0 and a width of 12 the halves run 0 to 5 and 6 to 11; for a
    // width of 11 they meet at 5.
    p.drawLine(r.center().x() + (r.width() % 2 ? 0 : 1), r.center().y() + 1, r.right(), r.top());
}

// A short thick arrow from `from` to `to`, in `colour`.
void arrow(QPainter &p, QPointF from, QPointF to, const QColor &colour)
{
    // Saved and restored because pen, brush and smoothing all change here, and callers go on
    // drawing afterwards with their own.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The flat cap ends the shaft exactly at the base of the head.
    QPen pen(colour, 2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    p.setPen(pen);
    const QLineF shaft(from, to);
    // The two points must differ, as a line of no length has no direction, and should lie more
    // than 3 apart, or the base of the head falls behind the start.
    const QLineF unit = shaft.unitVector();
    const QPointF back = to - QPointF(unit.dx(), unit.dy()) * 3.0;
    p.drawLine(from, back);
    // The direction turned a quarter and stretched to 3, half the width of the head. From (0,
    // 12.5) to (8, 12.5) the base is at (5, 12.5), its corners at (5, 15.5) and (5, 9.5), and the
    // tip at (8.5, 12.5).
    const QPointF side(-unit.dy() * 3.0, unit.dx() * 3.0);
    // With the pen left on, its 2-pixel outline would fatten the head.
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(QPolygonF() << to + QPointF(unit.dx(), unit.dy()) * 0.5 << back + side
                              << back - side);
    p.restore();
}

// A red cross over the lower right corner: the thing is taken away.
void cross(QPainter &p)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Round caps add half the pen's width, so the strokes reach 15.5 and still fit the tile.
    p.setPen(QPen(Red, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(9.5, 9.5), QPointF(14.5, 14.5));
    p.drawLine(QPointF(14.5, 9.5), QPointF(9.5, 14.5));
    p.restore();
}

// Shows what goes into the printer: an envelope when `mail`, otherwise a blank sheet.
QIcon printer(bool mail)
{
    return tile([mail](QPainter &p) {
        if (mail)
            envelope(p, QRect(4, 0, 8, 6));
        else
            page(p, QRect(4, 0, 8, 6), false);
        p.setBrush(QColor(200, 205, 215));
        // Drawn after the sheet or envelope, so the body covers the envelope's lower edge at row
        // 6; the printed sheet below is drawn later still and hides part of the body.
        p.drawRect(1, 6, 14, 6);
        p.setBrush(Paper);
        p.drawRect(4, 10, 8, 5);
        p.drawLine(6, 12, 10, 12);
        // The green pen is not put back, because the lamp is the last thing drawn.
        p.setPen(Green);
        p.drawPoint(13, 8);
    });
}

// A plain clock face, or with `history` the same face and an arrow running backwards round it.
QIcon clock(bool history)
{
    return smoothTile([history](QPainter &p) {
        p.setBrush(Paper);
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.drawLine(QPointF(8, 8), QPointF(8, 4));
        p.drawLine(QPointF(8, 8), QPointF(11, 9.5));
        if (history) {
            // The hands turned back: a green arrow round the face.
            p.setPen(QPen(Green, 1.5));
            p.setBrush(Qt::NoBrush);
            // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock. This one
            // starts at 100 degrees, just left of the top, and runs down the left side to 240; the
            // arrow head is laid over it there.
            p.drawArc(QRectF(0.5, 0.5, 15, 15), 100 * 16, 140 * 16);
            arrow(p, QPointF(2, 5), QPointF(1.5, 10), Green);
        }
    });
}

// The wire is a single open path, so its bends join without gaps; `remove` adds the cross last, on
// top.
QIcon paperclip(bool remove)
{
    return smoothTile([remove](QPainter &p) {
        p.setPen(QPen(Ink, 1.3));
        p.setBrush(Qt::NoBrush);
        QPainterPath clip;
        clip.moveTo(6, 11);
        clip.lineTo(6, 3.5);
        // A negative sweep goes clockwise: from the left end at (6, 3.5) over the top to (11,
        // 3.5).
        clip.arcTo(QRectF(6, 1, 5, 5), 180, -180);
        clip.lineTo(11, 12);
        // Clockwise again from the right end, this time under the bottom; arcTo first joins (11,
        // 12) to the arc's start at (11, 12.5).
        clip.arcTo(QRectF(3, 9.5, 8, 6), 0, -180);
        clip.lineTo(3, 4);
        p.drawPath(clip);
        if (remove)
            cross(p);
    });
}

QIcon picture()
{
    return smoothTile([](QPainter &p) {
        // The frame is drawn without smoothing to keep its edges on whole pixels; the disc and the
        // slopes after it need smoothing.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setBrush(QColor(200, 225, 250));
        p.drawRect(1, 2, 14, 12);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Gold);
        p.drawEllipse(QRectF(9.5, 3.5, 3.5, 3.5));
        p.setBrush(Green);
        // The base at 13.5 keeps the green inside the frame, whose lower edge lies at 14.
        p.drawPolygon(QPolygonF() << QPointF(2, 13.5) << QPointF(6.5, 6.5)
                                  << QPointF(10, 11) << QPointF(11.5, 9.5)
                                  << QPointF(14.5, 13.5));
    });
}

QIcon chain()
{
    return smoothTile([](QPainter &p) {
        p.setPen(QPen(Ink, 1.6));
        p.setBrush(Qt::NoBrush);
        p.translate(8, 8);
        // Turning after the shift makes the tile's middle the pivot. A negative angle is
        // anticlockwise, so the chain rises from lower left to upper right.
        p.rotate(-45);
        p.drawRoundedRect(QRectF(-7.5, -2.5, 8, 5), 2.5, 2.5);
        p.setPen(QPen(QColor(60, 120, 210), 1.6));
        // The first link ends at 0.5 and this one begins at -0.5, so they overlap by one unit
        // round the centre.
        p.drawRoundedRect(QRectF(-0.5, -2.5, 8, 5), 2.5, 2.5);
    });
}

QIcon table()
{
    return tile([](QPainter &p) {
        p.setBrush(Paper);
        p.drawRect(1, 2, 14, 12);
        // Fills columns 2 to 14 and rows 3 to 5, inside the frame and above the first rule at 6.
        // The grid comes afterwards so that its lines cross the band.
        p.fillRect(2, 3, 13, 3, QColor(170, 195, 235));
        for (int x : {5, 10})
            p.drawLine(x, 2, x, 14);
        for (int y : {6, 10})
            p.drawLine(1, y, 15, y);
    });
}

QIcon horizontalLine()
{
    return tile([](QPainter &p) {
        // Text above and below a full-width rule.
        p.drawLine(1, 3, 11, 3);
        p.drawLine(1, 5, 8, 5);
        // fillRect uses no pen, so the rule is exactly rows 7 to 9 across the whole tile.
        p.fillRect(0, 7, 16, 3, QColor(90, 95, 110));
        p.drawLine(1, 12, 12, 12);
        p.drawLine(1, 14, 9, 14);
    });
}

QIcon pageColours()
{
    return tile([](QPainter &p) {
        page(p, QRect(2, 1, 11, 14), false);
        // Two fills go round the folded corner: columns 3 to 9 from row 2, then columns 3 to 11
        // from row 5, below the fold. A single rectangle would spill colour outside the cut
        // corner.
        p.fillRect(3, 2, 7, 12, QColor(255, 236, 150));
        p.fillRect(3, 5, 9, 9, QColor(255, 236, 150));
        p.drawLine(4, 5, 10, 5);
        p.setPen(QColor(40, 90, 220));
        p.drawLine(4, 8, 10, 8);
        // Back to ink, or the last line would come out blue like the one before it.
        p.setPen(Ink);
        p.drawLine(4, 11, 9, 11);
    });
}

QIcon font()
{
    return smoothTile([](QPainter &p) {
        QFont f(QStringLiteral("DejaVu Serif"), 10, QFont::Bold);
        p.setFont(f);
        // The box starts above the tile to lift the letter: its middle lies at 5.5, leaving room
        // for the bar at 13.5. Qt substitutes another font where the named family is not
        // installed, so the fit can shift slightly.
        p.drawText(QRect(0, -2, 12, 15), Qt::AlignCenter, QStringLiteral("A"));
        QFont small(QStringLiteral("DejaVu Sans"), 7);
        p.setFont(small);
        p.drawText(QRect(8, 4, 8, 11), Qt::AlignCenter, QStringLiteral("a"));
        p.fillRect(QRectF(1, 13.5, 14, 2), Red);
    });
}

QIcon removeFormatting()
{
    return smoothTile([](QPainter &p) {
        QFont f(QStringLiteral("DejaVu Serif"), 10, QFont::Bold);
        f.setItalic(true);
        p.setFont(f);
        p.drawText(QRect(0, -1, 12, 14), Qt::AlignCenter, QStringLiteral("A"));
        // An eraser over the letter's foot.
        p.translate(11, 11);
        // The painter has been moved to (11, 11), so the eraser turns about its own middle. The
        // shift and turn are never undone, hence the letter has to be drawn first.
        p.rotate(-40);
        p.setBrush(QColor(240, 140, 160));
        p.drawRect(QRectF(-4, -2, 8, 4));
        p.setBrush(Paper);
        p.drawRect(QRectF(-4, -2, 3, 4));
    });
}

QIcon preview()
{
    return smoothTile([](QPainter &p) {
        // The message looked at through a glass.
        p.setRenderHint(QPainter::Antialiasing, false);
        envelope(p, QRect(0, 1, 12, 9));
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Ink, 1.4));
        // An alpha of 220 out of 255 lets the envelope show faintly through the glass.
        p.setBrush(QColor(220, 235, 255, 220));
        p.drawEllipse(QRectF(6.5, 6.5, 6, 6));
        p.setPen(QPen(Ink, 2.2, Qt::SolidLine, Qt::RoundCap));
        // The handle starts just outside the circle, whose rim crosses the diagonal at about 11.6;
        // the round cap closes the gap.
        p.drawLine(QPointF(12, 12), QPointF(14.8, 14.8));
    });
}

QIcon send()
{
    return smoothTile([](QPainter &p) {
        // A paper plane.
        p.setBrush(Paper);
        p.drawPolygon(QPolygonF() << QPointF(1, 7.5) << QPointF(15, 1.5) << QPointF(6, 10));
        p.setBrush(QColor(180, 200, 235));
        // The far wing shares the edge from (6, 10) to (15, 1.5) with the white one, and its
        // darker fill sets the two apart.
        p.drawPolygon(QPolygonF() << QPointF(6, 10) << QPointF(15, 1.5) << QPointF(11, 14.5));
        p.drawPolygon(QPolygonF() << QPointF(6, 10) << QPointF(7, 14.5) << QPointF(8.5, 11.5));
    });
}

QIcon emailAccount()
{
    return tile([](QPainter &p) {
        envelope(p, QRect(0, 3, 12, 9));
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(Paper);
        p.drawEllipse(QRectF(7.5, 7.5, 8, 8));
        QFont f(QStringLiteral("DejaVu Sans"), 6, QFont::Bold);
        p.setFont(f);
        // The text box sits half a pixel higher than the disc, which raises the sign a little
        // within it.
        p.drawText(QRectF(7.5, 7, 8, 8), Qt::AlignCenter, QStringLiteral("@"));
    });
}

QIcon people()
{
    return smoothTile([](QPainter &p) {
        const QColor back(120, 150, 200);
        const QColor front(60, 100, 180);
        p.setPen(Qt::NoPen);
        p.setBrush(back);
        p.drawEllipse(QRectF(8, 1.5, 5, 5));
        p.drawRoundedRect(QRectF(6.5, 7, 8.5, 7), 3, 3);
        // The white pen puts a rim round the front figure, which keeps it apart from the one it
        // partly covers.
        p.setPen(Paper);
        p.setBrush(front);
        p.drawEllipse(QRectF(2.5, 3.5, 5.5, 5.5));
        p.drawRoundedRect(QRectF(0.5, 9, 9.5, 7), 3, 3);
    });
}

QIcon signature()
{
    return smoothTile([](QPainter &p) {
        p.setBrush(Qt::NoBrush);
        QPainterPath scrawl;
        scrawl.moveTo(1, 13);
        scrawl.cubicTo(3, 6, 5, 16, 7, 11);
        scrawl.cubicTo(8, 9, 9, 14, 11, 12.5);
        p.drawPath(scrawl);
        p.drawLine(QPointF(1, 15), QPointF(12, 15));
        // The pen.
        p.translate(12, 5);
        // Turned 45 degrees clockwise about (12, 5), the nib at (0, 6) lands near (7.8, 9.2), on
        // the scrawl. Transforms stay in force to the end, so the scrawl and its line come first.
        p.rotate(45);
        p.setBrush(QColor(60, 100, 180));
        p.drawRect(QRectF(-1.5, -5, 3, 8));
        p.setBrush(Gold);
        p.drawPolygon(QPolygonF() << QPointF(-1.5, 3) << QPointF(1.5, 3) << QPointF(0, 6));
    });
}

// A list of people with an arrow into it (import) or out of it (export).
QIcon recipientsTransfer(bool import)
{
    return tile([import](QPainter &p) {
        page(p, QRect(5, 0, 10, 14), false);
        for (int y : {3, 6, 9}) {
            p.fillRect(7, y - 1, 2, 2, QColor(60, 100, 180));
            p.drawLine(10, y, 13, y);
        }
        // Both arrows run at the foot of the sheet: import from the tile's left edge onto it,
        // export from the sheet to the right edge.
        if (import)
            arrow(p, QPointF(0, 12.5), QPointF(8, 12.5), Green);
        else
            arrow(p, QPointF(8, 12.5), QPointF(15.5, 12.5), Green);
    });
}

QIcon gear()
{
    return smoothTile([](QPainter &p) {
        p.setBrush(QColor(170, 180, 200));
        // Eight teeth: each a step out and a step back on the rim.
        QPolygonF rim;
        const int steps = 8 * 4;
        for (int i = 0; i < steps; ++i) {
            // Of each four points the middle two lie on the outer radius, which makes one tooth.
            // Points are 11.25 degrees apart: point 0 is at (13, 8) on the inner radius, point 1
            // at about (15.2, 9.4) on the outer.
            const double radius = (i % 4 == 1 || i % 4 == 2) ? 7.3 : 5.0;
            const double angle = i * 2 * M_PI / steps;
            rim << QPointF(8 + radius * std::cos(angle), 8 + radius * std::sin(angle));
        }
        p.drawPolygon(rim);
        p.setBrush(Paper);
        // The hub is a white disc, not a hole, so it stays white on a dark toolbar.
        p.drawEllipse(QPointF(8, 8), 2.2, 2.2);
    });
}

QIcon help()
{
    return smoothTile([](QPainter &p) {
        p.setBrush(QColor(60, 110, 200));
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        // Changed after the disc is drawn, so the disc keeps its ink outline and the mark turns
        // white.
        p.setPen(Paper);
        p.setFont(QFont(QStringLiteral("DejaVu Sans"), 8, QFont::Bold));
        p.drawText(QRectF(1.5, 1.5, 13, 13), Qt::AlignCenter, QStringLiteral("?"));
    });
}

QIcon globe()
{
    return smoothTile([](QPainter &p) {
        p.setBrush(QColor(170, 210, 250));
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(5, 1.5, 6, 13));
        p.drawLine(QPointF(8, 1.5), QPointF(8, 14.5));
        p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
        // At this height the circle spans about 2.5 to 13.5, so the line ends just inside the rim.
        p.drawLine(QPointF(3, 4.5), QPointF(13, 4.5));
        p.drawLine(QPointF(3, 11.5), QPointF(13, 11.5));
    });
}

// An envelope with an arrow coming in (import) or going out (export).
QIcon mailTransfer(bool import)
{
    return tile([import](QPainter &p) {
        envelope(p, QRect(0, 2, 11, 8));
        // The import arrow points down beside the envelope, the export arrow to the right below
        // it.
        if (import)
            arrow(p, QPointF(15, 5), QPointF(15, 14), Green);
        else
            arrow(p, QPointF(6, 13), QPointF(15.5, 13), Green);
    });
}

QIcon extractMail()
{
    return tile([](QPainter &p) {
        // An open envelope with its letter half out.
        page(p, QRect(3, 0, 10, 10));
        p.setBrush(Paper);
        // The envelope's front covers the letter from row 7 down, which is what makes the letter
        // look half pulled out.
        p.drawRect(0, 7, 15, 8);
        p.drawLine(0, 7, 7, 12);
        p.drawLine(8, 12, 15, 7);
        arrow(p, QPointF(13.5, 7), QPointF(13.5, 0.5), Green);
    });
}

QIcon serverInformation()
{
    return smoothTile([](QPainter &p) {
        // The cabinet, its slots and the lamp want whole pixels; smoothing returns for the round
        // badge.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setBrush(QColor(200, 205, 215));
        p.drawRect(2, 0, 8, 15);
        for (int y : {3, 6, 9})
            p.drawLine(4, y, 8, y);
        p.setPen(Green);
        p.drawPoint(4, 12);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Ink);
        p.setBrush(QColor(60, 100, 200));
        p.drawEllipse(QRectF(8.5, 8.5, 7, 7));
        p.setPen(QPen(Paper, 1.3));
        p.drawLine(QPointF(12, 11.5), QPointF(12, 14));
        p.drawPoint(QPointF(12, 10.3));
    });
}

QIcon book()
{
    return smoothTile([](QPainter &p) {
        p.setBrush(Paper);
        // The two pages mirror each other about the spine at x = 8, and the text lines dip towards
        // it by 0.6 to follow the paper.
        p.drawPolygon(QPolygonF() << QPointF(8, 4) << QPointF(8, 14) << QPointF(1, 12.5)
                                  << QPointF(1, 2.5));
        p.drawPolygon(QPolygonF() << QPointF(8, 4) << QPointF(8, 14) << QPointF(15, 12.5)
                                  << QPointF(15, 2.5));
        for (double y : {5.5, 8.0, 10.5}) {
            p.drawLine(QPointF(3, y - 0.6), QPointF(6.5, y));
            p.drawLine(QPointF(9.5, y), QPointF(13, y - 0.6));
        }
    });
}

QIcon bulb()
{
    return smoothTile([](QPainter &p) {
        p.setBrush(QColor(255, 225, 80));
        QPainterPath glass;
        glass.moveTo(6, 11);
        glass.cubicTo(6, 8.5, 3, 8, 3, 5.5);
        // Passes clockwise over the top, from (3, 5.5) to (13, 5.5), joining the two curved sides.
        glass.arcTo(QRectF(3, 0.5, 10, 10), 180, -180);
        glass.cubicTo(13, 8, 10, 8.5, 10, 11);
        glass.closeSubpath();
        p.drawPath(glass);
        p.setBrush(QColor(170, 175, 185));
        // Its upper edge lies on the line that closes the glass at y = 11, so the two shapes meet
        // without a gap.
        p.drawRect(QRectF(6, 11, 4, 3));
        p.drawLine(QPointF(6, 12.5), QPointF(10, 12.5));
        p.drawLine(QPointF(7, 15), QPointF(9, 15));
    });
}

QIcon lifebuoy()
{
    return smoothTile([](QPainter &p) {
        const QRectF ring(1.5, 1.5, 13, 13);
        p.setBrush(Paper);
        p.drawEllipse(ring);
        p.setPen(Qt::NoPen);
        p.setBrush(Red);
        // Wedges of 50 degrees from 20, 110, 200 and 290 centre on the diagonals and leave 40
        // degrees of white between them. The disc drawn next covers their points and turns them
        // into bands.
        for (int quarter = 0; quarter < 4; ++quarter)
            p.drawPie(ring.adjusted(0.5, 0.5, -0.5, -0.5), (quarter * 90 + 20) * 16, 50 * 16);
        p.setPen(Ink);
        p.setBrush(Paper);
        p.drawEllipse(QRectF(5, 5, 6, 6));
        p.setBrush(Qt::NoBrush);
        // The rim is drawn again without a fill, over the edges of the red bands.
        p.drawEllipse(ring);
    });
}

QIcon updates()
{
    return smoothTile([](QPainter &p) {
        // Two arrows chasing each other round.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Green, 2));
        // Arcs from 30 to 170 and from 210 to 350 degrees leave 40-degree gaps at the left and
        // right, where the two arrow heads go, both pointing clockwise.
        p.drawArc(QRectF(2, 2, 12, 12), 30 * 16, 140 * 16);
        p.drawArc(QRectF(2, 2, 12, 12), 210 * 16, 140 * 16);
        arrow(p, QPointF(13, 6), QPointF(13.5, 10), Green);
        arrow(p, QPointF(3, 10), QPointF(2.5, 6), Green);
    });
}

QIcon house()
{
    return smoothTile([](QPainter &p) {
        p.setBrush(QColor(200, 60, 50));
        p.drawPolygon(QPolygonF() << QPointF(0.5, 8) << QPointF(8, 1) << QPointF(15.5, 8));
        // The roof's slants are smoothed; the walls and door are upright and stay sharp.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setBrush(Paper);
        p.drawRect(3, 8, 10, 7);
        p.setBrush(QColor(150, 100, 60));
        p.drawRect(7, 10, 3, 5);
    });
}

QIcon emailTemplate()
{
    return tile([](QPainter &p) {
        page(p, QRect(4, 0, 11, 13), false);
        p.fillRect(6, 2, 7, 3, QColor(170, 195, 235));
        p.drawLine(6, 7, 12, 7);
        p.drawLine(6, 9, 12, 9);
        // Drawn last to lie over the sheet's lower left corner.
        envelope(p, QRect(0, 8, 9, 7));
    });
}

} // namespace

// Maps a command id to its picture. The ids are those of the menu entries in the command table; a
// toolbar button is looked up by the command it stands for, not by its own id. Pictures are built
// afresh on each call, so a caller that needs one often should keep it.
QIcon CommandIcons::icon(int id)
{
    QFont bold(QStringLiteral("DejaVu Sans"), 9, QFont::Bold);
    QFont plain(QStringLiteral("DejaVu Sans"), 8);
    QFont italic = plain;
    italic.setItalic(true);
    italic.setBold(true);
    QFont underline = plain;
    underline.setUnderline(true);
    underline.setBold(true);
    switch (id) {
    case 1020: return standard(QStyle::SP_FileIcon);
    case 1021: return standard(QStyle::SP_DialogOpenButton);
    case 1022: return standard(QStyle::SP_DialogSaveButton);
    // Save As shares the picture of Save.
    case 1023: return standard(QStyle::SP_DialogSaveButton);
    case 1025: return standard(QStyle::SP_FileDialogInfoView);
    case 1026: return standard(QStyle::SP_DialogCloseButton);
    case 1027: return standard(QStyle::SP_ArrowBack);
    case 1028: return standard(QStyle::SP_ArrowForward);
    case 1029: return glyph(QStringLiteral("✂"), plain);
    case 1030: return sheets(false);
    case 1031: return sheets(true);
    case 1032: return standard(QStyle::SP_TrashIcon);
    case 1033: return glyph(QStringLiteral("A"), plain);
    case 1034: return standard(QStyle::SP_FileDialogContentsView);
    case 1047: return glyph(QStringLiteral("B"), bold);
    case 1048: return glyph(QStringLiteral("I"), italic);
    case 1049: return glyph(QStringLiteral("U"), underline);
    case 1050: return lines(Lines::Left);
    case 1051: return lines(Lines::Centre);
    case 1052: return lines(Lines::Right);
    case 1053: return glyph(QStringLiteral("⇥"), bold);
    case 1054: return glyph(QStringLiteral("⇤"), bold);
    case 1055: return lines(Lines::Bulleted);
    case 1056: return glyph(QStringLiteral("1."), plain);
    case 1024: return printer(false);
    case 1035: return clock(false);
    case 1036: return emailTemplate();
    case 1037: return paperclip(false);
    case 1038: return paperclip(true);
    case 1039: return font();
    case 1040: return pageColours();
    case 1041: return horizontalLine();
    case 1042: return table();
    case 1043: return picture();
    case 1044: return chain();
    case 1046: return removeFormatting();
    case 1057: return preview();
    case 1058: return send();
    case 1059: return emailAccount();
    case 1060: return people();
    case 1061: return clock(true);
    case 1062: return signature();
    case 1063: return recipientsTransfer(true);
    case 1064: return recipientsTransfer(false);
    case 1072: return gear();
    case 1073: return globe();
    case 1074: return printer(true);
    case 1075: return mailTransfer(true);
    case 1076: return mailTransfer(false);
    case 1077: return extractMail();
    case 1078: return serverInformation();
    case 1080: return book();
    case 1081: return bulb();
    case 1083: return lifebuoy();
    case 1084: return updates();
    case 1085: return house();
    case 1079: return help();
    case 1086: return standard(QStyle::SP_MessageBoxInformation);
    default: break;
    }
    // An id with no case gets a null icon, for example Remove Hyperlink (1045) and the merge
    // commands; callers can test it with isNull().
    return {};
}

// Draws the application picture at whatever size is asked for, not limited to the 16-pixel tiles.
// The size must be above zero, since a null image cannot be painted on.
QImage CommandIcons::applicationImage(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn on a 256-unit square.
    p.scale(size / 256.0, size / 256.0);
    // The gradient follows the painter's scale too; its ends at 8 and 248 are the top and bottom
    // of the rounded tile.
    QLinearGradient tileColour(0, 8, 0, 248);
    tileColour.setColorAt(0, QColor(79, 134, 217));
    tileColour.setColorAt(1, QColor(27, 63, 133));
    p.setPen(Qt::NoPen);
    p.setBrush(tileColour);
    p.drawRoundedRect(QRectF(8, 8, 240, 240), 44, 44);

    // Round caps add 7 units at each end: the strokes stop at 75, clear of the envelope, whose
    // outline begins at 80.
    p.setPen(QPen(QColor(242, 182, 58), 14, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(28, 104), QPointF(68, 104));
    p.drawLine(QPointF(42, 136), QPointF(68, 136));
    p.drawLine(QPointF(28, 168), QPointF(68, 168));

    QLinearGradient paper(0, 72, 0, 184);
    paper.setColorAt(0, Qt::white);
    paper.setColorAt(1, QColor(221, 232, 247));
    p.setPen(QPen(QColor(20, 48, 106), 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(paper);
    p.drawRoundedRect(QRectF(84, 72, 148, 112), 10, 10);
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF() << QPointF(88, 78) << QPointF(158, 136) << QPointF(228, 78));
    // The lower folds mirror each other about the envelope's middle at x = 158: 90 and 226 lie 68
    // to either side, 138 and 178 lie 20.
    p.drawLine(QPointF(90, 178), QPointF(138, 126));
    p.drawLine(QPointF(226, 178), QPointF(178, 126));
    return image;
}

QIcon CommandIcons::applicationIcon()
{
    QIcon icon;
    // Each size is painted from the shapes instead of shrinking one large picture, and QIcon then
    // chooses among them for the size a window or desktop asks for.
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(QPixmap::fromImage(applicationImage(size)));
    return icon;
}
