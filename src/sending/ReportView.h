#pragma once

#include "sending/ReportLines.h"

#include <QAbstractScrollArea>

// The sending window's report box: a read-only view of a run's report that lays
// out and paints only the lines in view, over ReportLines, so that the whole
// report of any run can be scrolled through at a flat cost in memory. Every
// change of the report brings its end into view and collapses a selection.
// Lines are selected whole, with the mouse or Ctrl+A, and copied with Ctrl+C.
class ReportView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit ReportView(QWidget *parent = nullptr,
                        const ReportLines::Limits &limits = ReportLines::Limits());

    void clear();
    // Clears the view and holds its lines within these limits from now on.
    void setLimits(const ReportLines::Limits &limits);
    // The run's report file, which holds what was appended from its first byte.
    void setFile(const QString &path);
    // Adds text (CR LF line ends, or lone LF); shown at the next paint.
    void append(const QString &text);

    const ReportLines &lines() const { return m_lines; }
    // The whole report as shown (LF line ends), while it is small enough to hold:
    // a null string for a report over the copy limit.
    QString toPlainText() const;
    qint64 firstVisibleLine() const;
    bool hasSelection() const { return m_anchor >= 0; }
    qint64 selectionStart() const { return std::min(m_anchor, m_caret); }
    qint64 selectionEnd() const { return std::max(m_anchor, m_caret); }
    void selectAll();
    // Puts the selected lines on the clipboard; a selection too large to hold is
    // refused and the user told where the whole report is.
    void copy();

    // Longer lines show their start only; a copy has them whole.
    static constexpr int MaxShownChars = 4096;
    static constexpr char TooLargeToCopy[] =
        "The selection is too large to copy. The whole report is in the file %1.";
    static constexpr char NotReadable[] =
        "(This line could not be read back from the report file.)";

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    int lineHeight() const;
    int fullRowsInView() const;
    qint64 lineAt(int y) const;
    void updateRanges();
    void scrollToLine(qint64 line);

    ReportLines m_lines;
    // The view sticks to the end until the user scrolls away from it, and goes
    // back to it at the next change of the report.
    bool m_following = true;
    bool m_scrollingItself = false;
    qint64 m_anchor = -1;
    qint64 m_caret = -1;
    bool m_selecting = false;
    int m_widest = 0;
};
