// Draws the pictures of the five template pages into the program folder at build
// time: Template1.jpg to Template5.jpg, in the sizes the pages give them.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>

#include <cstdio>
#include <functional>

namespace {

// Paints the area with a vertical blend. The gradient's end points are taken from the area itself,
// so a strip lower in the picture, such as the lake in travel, still runs through both colours in
// full.
void sky(QPainter &p, const QRectF &area, QColor top, QColor bottom)
{
    QLinearGradient gradient(area.topLeft(), area.bottomLeft());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    p.fillRect(area, gradient);
}

// A town hall with columns, a pediment and a flag.
void government(QPainter &p, const QSize &size)
{
    // Positions are fractions of the size, so the drawing scales with it; y grows downwards, so h
    // * 0.82 is near the bottom.
    const qreal w = size.width();
    const qreal h = size.height();
    sky(p, QRectF(0, 0, w, h), QColor(120, 170, 230), QColor(220, 235, 250));
    p.fillRect(QRectF(0, h * 0.82, w, h * 0.18), QColor(110, 150, 80));
    const QColor stone(235, 230, 215);
    p.setPen(QPen(QColor(120, 110, 95), 2));
    p.setBrush(stone);
    p.drawRect(QRectF(w * 0.15, h * 0.76, w * 0.7, h * 0.06));      // steps
    p.drawRect(QRectF(w * 0.2, h * 0.4, w * 0.6, h * 0.08));        // entablature
    p.drawPolygon(QPolygonF({QPointF(w * 0.18, h * 0.4), QPointF(w * 0.5, h * 0.22),
                             QPointF(w * 0.82, h * 0.4)}));
    // The six columns fill the gap between entablature and steps, from 0.48 to 0.76 of the height.
    // At a width of 450 the first starts at 103.5 and the last ends at 357.75, just inside the
    // entablature's right edge at 360.
    for (int i = 0; i < 6; ++i) {
        const qreal x = w * 0.23 + i * w * 0.105;
        p.drawRect(QRectF(x, h * 0.48, w * 0.04, h * 0.28));
    }
    p.drawLine(QPointF(w * 0.5, h * 0.22), QPointF(w * 0.5, h * 0.06));
    p.setBrush(QColor(200, 40, 40));
    p.drawRect(QRectF(w * 0.5, h * 0.06, w * 0.08, h * 0.05));
}

// A red ribbon over a soft white cross.
void health(QPainter &p, const QSize &size)
{
    const qreal w = size.width();
    const qreal h = size.height();
    sky(p, QRectF(0, 0, w, h), QColor(255, 245, 240), QColor(250, 215, 200));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawRect(QRectF(w * 0.62, h * 0.2, w * 0.08, h * 0.6));
    p.drawRect(QRectF(w * 0.54, h * 0.42, w * 0.24, h * 0.16));
    QPainterPath ribbon;
    const qreal cx = w * 0.3;
    // One strand runs from the lower left up to the top, the next back down to the lower right
    // with mirrored control points, so the two cross on the line x = cx below the loop.
    ribbon.moveTo(cx - w * 0.07, h * 0.9);
    ribbon.cubicTo(cx - w * 0.02, h * 0.55, cx + w * 0.12, h * 0.25, cx, h * 0.12);
    ribbon.cubicTo(cx - w * 0.12, h * 0.25, cx + w * 0.02, h * 0.55, cx + w * 0.07, h * 0.9);
    p.setPen(QPen(QColor(204, 51, 0), 14, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Without a brush only the stroke is drawn; the white brush set above would fill the inside of
    // the loop.
    p.setBrush(Qt::NoBrush);
    p.drawPath(ribbon);
    p.setPen(QColor(204, 51, 0));
    QFont font(QStringLiteral("Sans"), 22, QFont::Bold);
    p.setFont(font);
    p.drawText(QRectF(w * 0.45, h * 0.78, w * 0.5, h * 0.2), Qt::AlignCenter,
               QStringLiteral("Health News"));
}

// A banner with a pair of scales.
void legal(QPainter &p, const QSize &size)
{
    const qreal w = size.width();
    const qreal h = size.height();
    sky(p, QRectF(0, 0, w, h), QColor(102, 102, 51), QColor(150, 150, 90));
    p.setPen(QPen(QColor(240, 230, 180), 2));
    // The scales are measured in heights, not widths, so they keep their shape however long the
    // banner is. At 400 by 70 the post stands at 56 and the beam reaches from 24.5 to 87.5, which
    // leaves room for the text to start at 112.
    const qreal cx = h * 0.8;
    p.drawLine(QPointF(cx, h * 0.12), QPointF(cx, h * 0.85));
    p.drawLine(QPointF(cx - h * 0.45, h * 0.25), QPointF(cx + h * 0.45, h * 0.25));
    for (const qreal x : {cx - h * 0.45, cx + h * 0.45}) {
        p.drawLine(QPointF(x, h * 0.25), QPointF(x - h * 0.15, h * 0.55));
        p.drawLine(QPointF(x, h * 0.25), QPointF(x + h * 0.15, h * 0.55));
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock: half a
        // turn starting at 180 degrees gives the lower half of the ellipse, a pan open at the top.
        p.drawArc(QRectF(x - h * 0.18, h * 0.42, h * 0.36, h * 0.26), 180 * 16, 180 * 16);
    }
    p.drawLine(QPointF(cx - h * 0.2, h * 0.85), QPointF(cx + h * 0.2, h * 0.85));
    QFont font(QStringLiteral("Serif"), 24, QFont::Bold);
    p.setFont(font);
    p.drawText(QRectF(h * 1.6, 0, w - h * 1.7, h), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("Legal Notes"));
}

// A billiard table seen from above, with a few balls.
void sports(QPainter &p, const QSize &size)
{
    const qreal w = size.width();
    const qreal h = size.height();
    p.fillRect(QRectF(0, 0, w, h), QColor(110, 60, 30));
    p.fillRect(QRectF(w * 0.08, h * 0.1, w * 0.84, h * 0.8), QColor(30, 120, 60));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    // Pockets are given as fractions of the picture; both radii use the width, so they stay round
    // although the picture is not square.
    for (const QPointF &pocket : {QPointF(0.08, 0.1), QPointF(0.5, 0.1), QPointF(0.92, 0.1),
                                  QPointF(0.08, 0.9), QPointF(0.5, 0.9), QPointF(0.92, 0.9)})
        p.drawEllipse(QPointF(w * pocket.x(), h * pocket.y()), w * 0.04, w * 0.04);
    const struct { qreal x, y; QColor colour; } balls[] = {
        {0.3, 0.5, Qt::white},         {0.62, 0.42, QColor(220, 30, 30)},
        {0.68, 0.5, QColor(240, 200, 0)}, {0.62, 0.58, QColor(30, 60, 200)},
        {0.74, 0.46, QColor(120, 20, 140)},
    };
    for (const auto &ball : balls) {
        // The gradient's centre sits two pixels up and left of the ball's, which puts the
        // highlight there and the darkest tone at the lower right rim.
        QRadialGradient shine(QPointF(w * ball.x - 2, h * ball.y - 2), w * 0.05);
        shine.setColorAt(0, Qt::white);
        shine.setColorAt(0.4, ball.colour);
        shine.setColorAt(1, ball.colour.darker(160));
        p.setBrush(shine);
        p.drawEllipse(QPointF(w * ball.x, h * ball.y), w * 0.035, w * 0.035);
    }
    p.setPen(QPen(QColor(230, 200, 150), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(w * 0.05, h * 0.75), QPointF(w * 0.26, h * 0.53));
}

// Mountains at sunset over a lake.
void travel(QPainter &p, const QSize &size)
{
    const qreal w = size.width();
    const qreal h = size.height();
    sky(p, QRectF(0, 0, w, h * 0.65), QColor(250, 150, 80), QColor(255, 220, 150));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 240, 180));
    // Drawn before the mountains, whose right slope then hides the lower part of the sun.
    p.drawEllipse(QPointF(w * 0.7, h * 0.35), w * 0.08, w * 0.08);
    p.setBrush(QColor(90, 70, 110));
    p.drawPolygon(QPolygonF({QPointF(0, h * 0.65), QPointF(w * 0.25, h * 0.25),
                             QPointF(w * 0.45, h * 0.5), QPointF(w * 0.6, h * 0.3),
                             QPointF(w, h * 0.65)}));
    p.setBrush(QColor(255, 255, 255));
    p.drawPolygon(QPolygonF({QPointF(w * 0.25, h * 0.25), QPointF(w * 0.2, h * 0.33),
                             QPointF(w * 0.3, h * 0.33)}));
    sky(p, QRectF(0, h * 0.65, w, h * 0.35), QColor(70, 110, 160), QColor(30, 60, 100));
    p.setBrush(QColor(40, 30, 30));
    p.drawPolygon(QPolygonF({QPointF(w * 0.1, h * 0.86), QPointF(w * 0.3, h * 0.86),
                             QPointF(w * 0.27, h * 0.9), QPointF(w * 0.13, h * 0.9)}));
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    // Checked after the application object exists, because Qt removes the options it knows, such
    // as -platform, from argc; what remains must be the folder alone.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <program folder>\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const struct
    {
        const char *name;
        QSize size;
        std::function<void(QPainter &, const QSize &)> draw;
    } pictures[] = {
        {"Template1.jpg", QSize(450, 340), government},
        {"Template2.jpg", QSize(450, 200), health},
        {"Template3.jpg", QSize(400, 70), legal},
        {"Template4.jpg", QSize(175, 135), sports},
        {"Template5.jpg", QSize(400, 300), travel},
    };
    for (const auto &picture : pictures) {
        QImage image(picture.size, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        picture.draw(painter, picture.size);
        // The painter has to let go of the image before it is saved.
        painter.end();
        const QString path = folder.filePath(QString::fromLatin1(picture.name));
        // The folder is not created here, so a missing one ends the run with 1; pictures already
        // written stay.
        if (!image.save(path, "JPG", 85)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
