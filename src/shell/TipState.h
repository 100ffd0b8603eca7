#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class SettingsStore;

// The tip of the day's state, kept for the whole run: it outlives the dialog, so
// that the first-run tip shows at most once per run and the last random tip stays.
class TipState
{
public:
    static const QString FirstRunTip;

    // The program's one instance.
    static TipState &instance();

    // A uniform number in [0, 1); tests give their own.
    void setRandom(std::function<double()> random);
    void seedFromClock();

    // LoadTips: appends the tips and chooses the first one to show.
    bool LoadTips(SettingsStore &settings);
    // DoNextTip: the first-run tip in the first three runs, a random tip otherwise.
    void DoNextTip(SettingsStore &settings);

    // Whether the dialog opens at all (Options\Tips, unless opened from the menu).
    static bool opensAtStartup(const SettingsStore &settings, bool fromMenu);

    QString text() const { return m_text; }
    const QStringList &TipList() const { return m_tipList; }
    int CurrentTip() const { return m_currentTip; }
    bool FirstTipShown() const { return m_firstTipShown; }

    // A fresh run, for tests.
    void reset();

private:
    void DisplayCurrentTip();

    QStringList m_tipList;
    int m_currentTip = 0;
    bool m_firstTipShown = false;
    QString m_text;
    std::function<double()> m_random;
};
