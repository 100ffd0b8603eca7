#pragma once

#include <QString>

// The per-user settings store: text values under application, section and key.
// Every window reads its settings at the moment of use through this seam.
class SettingsStore
{
public:
    virtual ~SettingsStore() = default;

    virtual QString GetSetting(const QString &section, const QString &key,
                               const QString &defaultValue = QString()) const = 0;
    virtual void SaveSetting(const QString &section, const QString &key,
                             const QString &value) = 0;
    virtual void DeleteSection(const QString &section) = 0;
    // True when the key holds a value (even an empty one).
    virtual bool HasSetting(const QString &section, const QString &key) const = 0;

    // Writes between beginBatch and commitBatch reach the store together: all of
    // them, or none when it cannot be written (it then holds what it held before).
    // Batches nest; the outermost commit writes. False when that write failed.
    virtual void beginBatch() {}
    virtual bool commitBatch() { return true; }
    // Where the store keeps its texts, as the user may look for it; "" when nowhere.
    virtual QString location() const { return QString(); }

    // The writes that did not reach the store so far, and the system's reason for
    // the last of them.
    quint64 failedWrites() const { return m_failedWrites; }
    QString writeFailure() const { return m_writeFailure; }

protected:
    void noteWriteFailure(const QString &reason)
    {
        ++m_failedWrites;
        m_writeFailure = reason;
    }

private:
    quint64 m_failedWrites = 0;
    QString m_writeFailure;
};

// The application name under which the settings are kept.
inline constexpr char SettingsApplication[] = "Postrider Lindel";

// Reads a text "as a number" the way the program always has: leading blanks are
// skipped, then the longest leading decimal number counts; a text without one is 0.
double SettingAsNumber(const QString &text);
