#include "shell/CommandIcons.h"

#include <QApplication>
#include <QFont>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

namespace {

QIcon standard(QStyle::StandardPixmap pixmap)
{
    return QApplication::style()->standardIcon(pixmap);
}

// A 16-pixel tile drawn in the icons' ink, for commands the style has no picture of.
template <typename Draw>
QIcon tile(Draw draw)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        painter.setPen(QColor(20, 50, 120));
        draw(painter);
    }
    return QIcon(pixmap);
}

QIcon glyph(const QString &text, const QFont &font)
{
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
            painter.drawRect(7, 6, 7, 9);
        } else {
            painter.setBrush(Qt::white);
            painter.drawRect(1, 1, 8, 10);
            painter.drawRect(6, 5, 8, 10);
        }
    });
}

enum class Lines { Left, Centre, Right, Bulleted };

// Four lines of text, long and short, set as a paragraph is aligned or listed.
QIcon lines(Lines kind)
{
    return tile([kind](QPainter &painter) {
        const int widths[] = {12, 8, 12, 8};
        for (int i = 0; i < 4; ++i) {
            const int y = 3 + i * 3;
            const int w = widths[i];
            switch (kind) {
            case Lines::Left:
                painter.drawLine(2, y, 2 + w, y);
                break;
            case Lines::Centre:
                painter.drawLine((16 - w) / 2, y, (16 - w) / 2 + w, y);
                break;
            case Lines::Right:
                painter.drawLine(14 - w, y, 14, y);
                break;
            case Lines::Bulleted:
                painter.drawPoint(3, y);
                painter.drawLine(6, y, 14, y);
                break;
            }
        }
    });
}

} // namespace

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
    case 1023: return standard(QStyle::SP_DialogSaveButton);
    case 1024: return glyph(QStringLiteral("P"), bold);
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
    case 1079: return standard(QStyle::SP_DialogHelpButton);
    case 1086: return standard(QStyle::SP_MessageBoxInformation);
    default: break;
    }
    return {};
}
