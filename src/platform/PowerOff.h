#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

// True once the program has asked the system to power off (the countdown after a
// sending run) or the system is going down (SIGTERM, logind's PrepareForShutdown).
// While it is set, the main window's close asks nothing and goes straight on.
inline bool ShuttingDown = false;

// Asks the system to power the computer off. The request never overrides other
// programs' inhibitors: the system may refuse it, and the caller hears so.
class PowerOff
{
public:
    virtual ~PowerOff() = default;
    // True when the system took the request.
    virtual bool requestPowerOff() = 0;

    // The program-wide one: logind unless a test installed its own.
    static PowerOff &instance();
    static void setInstance(PowerOff *powerOff);
};

// logind over the system bus: CanPowerOff, then PowerOff without interaction.
// logind refuses the request while another program holds a block inhibitor and
// we lack the right to ignore it, which is the behaviour wanted here.
class LogindPowerOff : public PowerOff
{
public:
    bool requestPowerOff() override;
    // What logind says of CanPowerOff ("yes", "no", "challenge", "na"), or an
    // empty text when it cannot be asked.
    static QString canPowerOff();
};

// Test double: records the requests and answers as told.
class RecordingPowerOff : public PowerOff
{
public:
    bool accept = true;
    int requests = 0;
    // What had happened when the request came (set by the test through `probe`).
    QStringList seen;
    std::function<QString()> probe;

    bool requestPowerOff() override
    {
        ++requests;
        if (probe)
            seen.append(probe());
        return accept;
    }
};

// Reports that the system is about to go down: SIGTERM to this process (logind
// ends a session's programs so), or logind's PrepareForShutdown(true) on the system
// bus. The program closes its main window with ShuttingDown set, clean-up included.
class SystemShutdownWatch : public QObject
{
    Q_OBJECT

public:
    explicit SystemShutdownWatch(QObject *parent = nullptr);
    ~SystemShutdownWatch() override;

signals:
    void shutdownRequested();

private slots:
    void onPrepareForShutdown(bool starting);

private:
    void onSignalPipe();

    int m_pipe[2] = {-1, -1};
};
