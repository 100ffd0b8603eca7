#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

// What the export window holds when Export is pressed.
struct ExportChoice
{
    int groupEntries = 0;       // the number of groups in the window's list
    QString groupName;          // "" when no group is chosen
    QString outputPath;         // "" when no file is chosen
    bool selectFields = false;  // "Select Fields"; otherwise "Only Email Address"
    QChar delimiter = u'\t';
    QList<int> columns;         // the record columns of the marked rows, in list order
};

// How a run ended. A cancelled run is no failure: its count is what it wrote.
struct ExportOutcome
{
    enum class Failure { None, Open, Write, Database };
    qint64 count = 0;
    Failure failure = Failure::None;
    QString reason;  // the system's words for a failure; the whole message for Database
    // Why the group's stored order was not used (GroupDatabase::DroppedOrderMessage);
    // told after the outcome.
    QString droppedOrder;
};

// The export of one group to a delimited text file, one line per recipient in the
// group's order, each line ended by CR LF. It runs on the window's thread and gives the
// event loop a turn every time slice, so that Cancel and the close request are heard;
// a confirmed cancel ends the run after the recipient in hand.
class ExportRun : public QObject
{
    Q_OBJECT
public:
    explicit ExportRun(QObject *parent = nullptr);

    // "Tab", "Colon", "Space", "Comma", "Semicolon", in the list's order.
    static QStringList delimiterNames();
    // The character a delimiter name stands for; a tab for any other text.
    static QChar delimiterCharacter(const QString &name);

    // The message of the first check the choice fails; empty when it may run.
    static QString refusal(const ExportChoice &choice);

    ExportOutcome run(const ExportChoice &choice);
    bool isRunning() const { return m_running; }

    // The completion box: the count, or what went wrong with the file.
    static void reportOutcome(const ExportOutcome &outcome);
    // Cancel or a close request during a run: asks, and on Yes ends the run after the
    // recipient in hand. Nothing else changes whatever the answer.
    void askToCancel();
    void requestCancel() { m_cancelRequested = true; }

    // How the run gives the event loop its turn (tests script it) and how long it may
    // work between two turns; 0 gives a turn after every recipient.
    void setYield(std::function<void()> yield) { m_yield = std::move(yield); }
    void setTimeSlice(int milliseconds) { m_timeSliceMs = milliseconds; }

signals:
    // The bar: `maximum` is the group's size plus one, `value` one more than the
    // recipients written; a `maximum` of 0 while the group is being counted.
    void progressChanged(qint64 value, qint64 maximum);

private:
    ExportOutcome write(const ExportChoice &choice);

    std::function<void()> m_yield;
    int m_timeSliceMs = 20;
    bool m_running = false;
    bool m_cancelRequested = false;
};
