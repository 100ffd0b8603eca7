#pragma once

#include <QString>

// One window's writes to the settings store, from its start to `commit`: they
// reach the store together, all of them or none, and when they cannot, the user
// is told once, with the system's reason. The window then stays as it is, with
// its values on screen, and nothing is taken for saved.
//     SettingsSave save;
//     store.SaveSetting(...); ...
//     if (!save.commit())
//         return;
class SettingsSave
{
public:
    // `told`, when given, belongs to the window: once it is set, a later failure
    // of the same window is not told again.
    explicit SettingsSave(bool *told = nullptr);
    // Commits what was not committed.
    ~SettingsSave();
    SettingsSave(const SettingsSave &) = delete;
    SettingsSave &operator=(const SettingsSave &) = delete;

    // True when every write since the start is in the store.
    bool commit();

    // "%1" the system's reason, "%2" where the settings are kept.
    static constexpr char FailureText[] =
        "The settings could not be saved (%1).\r\n%2\r\n\r\nThe changes have not been kept.";

private:
    bool *m_told;
    quint64 m_failuresBefore;
    bool m_open = true;
};
