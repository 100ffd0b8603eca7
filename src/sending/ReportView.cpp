#include "sending/ReportView.h"

#include "platform/Platform.h"
#include "platform/UserPrompts.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <climits>
#include <cmath>

namespace {

// The same inset from the frame as a plain text box's.
constexpr int Margin = 4;

// A tab moves to the next stop, as in a plain text box.
constexpr int TabStop = 80;

// A line as painted: its start only, when it is very long.
QString painted(const QString &line)
{
    if (line.size() <= ReportView::MaxShownChars)
        return line;
    return line.left(ReportView::MaxShownChars) + QChar(0x2026);
}

// Draws a line at x and returns its width.
int drawLine(QPainter &painter, const QFontMetrics &metrics, int x, int baseline,
             const QString &text)
{
    int at = 0;
    qsizetype from = 0;
    for (;;) {
        const qsizetype tab = text.indexOf(QLatin1Char('\t'), from);
        const QString part = text.mid(from, tab < 0 ? -1 : tab - from);
        if (!part.isEmpty())
            painter.drawText(x + at, baseline, part);
        at += metrics.horizontalAdvance(part);
        if (tab < 0)
            return at;
        at = (at / TabStop + 1) * TabStop;
        from = tab + 1;
    }
}

int clampedInt(qint64 value)
{
    return int(std::clamp<qint64>(value, 0, INT_MAX));
}

} // namespace

ReportView::ReportView(QWidget *parent, const ReportLines::Limits &limits)
    : QAbstractScrollArea(parent)
    , m_lines(limits)
{
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    verticalScrollBar()->setSingleStep(1);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (!m_scrollingItself)
            m_following = value >= verticalScrollBar()->maximum();
    });
    updateRanges();
}

void ReportView::clear()
{
    m_lines.clear();
    m_anchor = m_caret = -1;
    m_selecting = false;
    m_following = true;
    m_widest = 0;
    updateRanges();
    viewport()->update();
}

void ReportView::setLimits(const ReportLines::Limits &limits)
{
    m_lines = ReportLines(limits);
    clear();
}

void ReportView::setFile(const QString &path)
{
    if (path != m_lines.file())
        m_lines.setFile(path);
}

void ReportView::append(const QString &text)
{
    if (text.isEmpty())
        return;
    const qint64 before = m_lines.lineCount();
    const qint64 first = firstVisibleLine();
    const bool hadSelection = hasSelection();
    m_lines.append(text);
    // Every change of the report puts the caret after its last character, as the
    // box always has, so that the newest lines stay in view: a selection made
    // meanwhile is collapsed, and a view scrolled up goes back to the end. Between
    // changes, and after the run, the user scrolls and selects freely.
    m_anchor = m_caret = -1;
    m_selecting = false;
    m_following = true;
    updateRanges();
    // Only lines from the last one before the addition can have changed.
    if (hadSelection || before - 1 < first + fullRowsInView() + 1)
        viewport()->update();
}

QString ReportView::toPlainText() const
{
    return m_lines.text(0, m_lines.lineCount() - 1, m_lines.limits().copyBytes).value_or(QString());
}

int ReportView::lineHeight() const
{
    return std::max(1, fontMetrics().lineSpacing());
}

int ReportView::fullRowsInView() const
{
    return std::max(1, (viewport()->height() - Margin) / lineHeight());
}

qint64 ReportView::firstVisibleLine() const
{
    return verticalScrollBar()->value();
}

qint64 ReportView::lineAt(int y) const
{
    const qint64 row = qint64(std::floor(double(y - Margin) / lineHeight()));
    const qint64 line = firstVisibleLine() + row;
    return std::clamp<qint64>(line, 0, m_lines.lineCount() - 1);
}

void ReportView::updateRanges()
{
    const int rows = fullRowsInView();
    QScrollBar *bar = verticalScrollBar();
    m_scrollingItself = true;
    bar->setPageStep(rows);
    bar->setRange(0, clampedInt(m_lines.lineCount() - rows));
    if (m_following)
        bar->setValue(bar->maximum());
    m_scrollingItself = false;
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setSingleStep(fontMetrics().averageCharWidth() * 2);
    horizontalScrollBar()->setRange(0, std::max(0, m_widest + 2 * Margin - viewport()->width()));
}

void ReportView::scrollToLine(qint64 line)
{
    QScrollBar *bar = verticalScrollBar();
    const qint64 first = firstVisibleLine();
    if (line < first)
        bar->setValue(clampedInt(line));
    else if (line >= first + fullRowsInView())
        bar->setValue(clampedInt(line - fullRowsInView() + 1));
}

void ReportView::selectAll()
{
    m_anchor = 0;
    m_caret = m_lines.lineCount() - 1;
    viewport()->update();
}

void ReportView::copy()
{
    if (!hasSelection())
        return;
    const std::optional<QString> text =
        m_lines.text(selectionStart(), selectionEnd(), m_lines.limits().copyBytes);
    if (!text) {
        // A copy of part of it would pass for all of it; the user is told instead.
        Platform::prompts().messageBox(
            QString::fromLatin1(TooLargeToCopy).arg(QDir::toNativeSeparators(m_lines.file())),
            MessageIcon::Information);
        return;
    }
    QApplication::clipboard()->setText(*text);
}

void ReportView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    const QFontMetrics metrics = fontMetrics();
    const int height = lineHeight();
    const int x = Margin - horizontalScrollBar()->value();
    const qint64 first = firstVisibleLine();
    const qint64 last =
        std::min(m_lines.lineCount() - 1, first + viewport()->height() / height + 1);
    const QPalette &colours = palette();
    int widest = m_widest;
    for (qint64 i = first; i <= last; ++i) {
        const int top = Margin + int(i - first) * height;
        const std::optional<QString> line = m_lines.line(i);
        const bool selected = hasSelection() && i >= selectionStart() && i <= selectionEnd();
        if (selected) {
            painter.fillRect(QRect(0, top, viewport()->width(), height),
                             colours.brush(QPalette::Highlight));
        }
        painter.setPen(colours.color(selected   ? QPalette::HighlightedText
                                         : line ? QPalette::Text
                                                : QPalette::PlaceholderText));
        // Text from outside drawn as it is: never read as markup.
        const QString text = line ? painted(*line) : QString::fromLatin1(NotReadable);
        widest = std::max(widest, drawLine(painter, metrics, x, top + metrics.ascent(), text));
    }
    if (widest != m_widest) {
        // The scroll bar learns of wider lines as they come into view, as a text
        // box that lays out only what it shows does.
        m_widest = widest;
        QMetaObject::invokeMethod(
            this, [this] { updateRanges(); }, Qt::QueuedConnection);
    }
}

void ReportView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateRanges();
}

void ReportView::scrollContentsBy(int, int)
{
    viewport()->update();
}

void ReportView::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        m_widest = 0;
        updateRanges();
    }
}

void ReportView::keyPressEvent(QKeyEvent *event)
{
    QScrollBar *bar = verticalScrollBar();
    if (event == QKeySequence::Copy) {
        copy();
    } else if (event == QKeySequence::SelectAll) {
        selectAll();
    } else if (event->key() == Qt::Key_PageUp) {
        bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    } else if (event->key() == Qt::Key_PageDown) {
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    } else if (event->key() == Qt::Key_Up) {
        bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    } else if (event->key() == Qt::Key_Down) {
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    } else if (event->key() == Qt::Key_Home) {
        bar->triggerAction(QAbstractSlider::SliderToMinimum);
    } else if (event->key() == Qt::Key_End) {
        bar->triggerAction(QAbstractSlider::SliderToMaximum);
    } else if (event->key() == Qt::Key_Left) {
        horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    } else if (event->key() == Qt::Key_Right) {
        horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    } else {
        // Enter, Escape and the rest go on to the window and its default button.
        event->ignore();
        return;
    }
    event->accept();
}

void ReportView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const qint64 line = lineAt(event->position().toPoint().y());
    if (!(event->modifiers() & Qt::ShiftModifier) || !hasSelection())
        m_anchor = line;
    m_caret = line;
    m_selecting = true;
    viewport()->update();
}

void ReportView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_selecting)
        return;
    m_caret = lineAt(event->position().toPoint().y());
    // Dragging past an edge scrolls the view a line at a time.
    scrollToLine(m_caret);
    viewport()->update();
}

void ReportView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_selecting = false;
}

void ReportView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    QAction *copyAction = menu.addAction(QStringLiteral("&Copy"), this, &ReportView::copy);
    copyAction->setShortcut(QKeySequence::Copy);
    copyAction->setEnabled(hasSelection());
    QAction *all = menu.addAction(QStringLiteral("Select All"), this, &ReportView::selectAll);
    all->setShortcut(QKeySequence::SelectAll);
    menu.exec(event->globalPos());
}
