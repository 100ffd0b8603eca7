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

// A glyph on a small tile, for commands the style has no picture of.
QIcon glyph(const QString &text, const QFont &font, const QColor &color = QColor(20, 50, 120))
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(color);
    painter.setFont(font);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, text);
    return QIcon(pixmap);
}

// Two sheets, the second over the first (copy), or a board with a sheet (paste).
QIcon sheets(bool paste)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QColor(20, 50, 120));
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
    return QIcon(pixmap);
}

QIcon lines(int kind)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QColor(20, 50, 120));
    const int widths[] = {12, 8, 12, 8};
    for (int i = 0; i < 4; ++i) {
        const int y = 3 + i * 3;
        const int w = widths[i];
        int x = 2;
        if (kind == 1)
            x = (16 - w) / 2;
        else if (kind == 2)
            x = 14 - w;
        else if (kind == 3 || kind == 4)
            x = 6, painter.drawPoint(3, y);
        painter.drawLine(x, y, kind >= 3 ? 14 : x + w, y);
    }
    return QIcon(pixmap);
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
    case 1050: return lines(0);
    case 1051: return lines(1);
    case 1052: return lines(2);
    case 1053: return glyph(QStringLiteral("⇥"), bold);
    case 1054: return glyph(QStringLiteral("⇤"), bold);
    case 1055: return lines(3);
    case 1056: return glyph(QStringLiteral("1."), plain);
    case 1079: return standard(QStyle::SP_DialogHelpButton);
    case 1086: return standard(QStyle::SP_MessageBoxInformation);
    default: break;
    }
    return {};
}
