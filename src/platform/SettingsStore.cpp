/*
 * Implements the settings stores, one in an INI file and one in memory, and the reading of a
 * setting as a number. The INI store loads its file when constructed and answers reads from
 * memory. A change outside a batch edits a copy, writes the whole file from it, and adopts the
 * copy only once the write succeeded. Inside a batch, edits and reads use a second copy, which the
 * outermost commit writes in one go. The bytes are built by hand but read back by QSettings, so
 * the escaping must match its rules.
 */
#include "platform/SettingsStore.h"
#include "platform/IniSettingsStore.h"
#include "platform/MemorySettingsStore.h"

#include "platform/FileSave.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <utility>

double SettingAsNumber(const QString &text)
{
    int i = 0;
    const int n = text.size();
    while (i < n && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\n' || text[i] == u'\r'))
        ++i;
    const int start = i;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    bool digits = false;
    // isDigit also accepts digits of other scripts; the limit of 128 keeps to 0-9.
    while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
        ++i;
        digits = true;
    }
    if (i < n && text[i] == u'.') {
        ++i;
        while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
            ++i;
            digits = true;
        }
    }
    if (!digits)
        return 0;
    // The exponent counts only if it has digits, so end moves past it only then: "2e" and "2e+"
    // both give 2.
    int end = i;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        int j = i + 1;
        if (j < n && (text[j] == u'+' || text[j] == u'-'))
            ++j;
        bool expDigits = false;
        while (j < n && text[j].isDigit() && text[j].unicode() < 128) {
            ++j;
            expDigits = true;
        }
        if (expDigits)
            end = j;
    }
    return text.mid(start, end - start).toDouble();
}

static QString defaultSettingsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

namespace {

// Keys outside any section: Qt's reader files them under "[General]".
const QString RootSection;

const char HexDigits[] = "0123456789ABCDEF";

// A section or key name as Qt's INI reader reads it back: "/" as "\", letters,
// digits, "_", "-" and "." as they are, other characters as %XX or %UXXXX.
void appendKey(QByteArray &out, const QString &key)
{
    for (const QChar c : key) {
        const char16_t ch = c.unicode();
        if (ch == u'/') {
            out += '\\';
        } else if ((ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z')
                   || (ch >= u'0' && ch <= u'9') || ch == u'_' || ch == u'-' || ch == u'.') {
            out += char(ch);
        } else if (ch <= 0xff) {
            // Two hex digits suffice up to 0xFF: a blank becomes %20.
            out += '%';
            out += HexDigits[ch >> 4];
            out += HexDigits[ch & 0xf];
        } else {
            // Four digits, highest first: U+0142 becomes %U0142. A character beyond U+FFFF is two
            // QChars and gives two such groups.
            out += "%U";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += HexDigits[(ch >> shift) & 0xf];
        }
    }
}

bool isHexDigit(char32_t c)
{
    return (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'f') || (c >= U'A' && c <= U'F');
}

// A text as one quoted value: inside quotes Qt's reader takes ";", "," and "="
// and blanks at either end as they are. Backslash and quote are escaped; control
// characters as \x, and a hex digit right after one too, since the reader would
// take it into the number. A text beginning with "@" gets a second one, as the
// reader takes "@..." for a typed value.
void appendValue(QByteArray &out, const QString &value)
{
    out += '"';
    const QString text = value.startsWith(u'@') ? u'@' + value : value;
    bool escapeHexDigit = false;
    for (const char32_t c : text.toUcs4()) {
        // The flag stays set after an escaped digit, because that escape is open-ended too:
        // character 1 followed by "ab" becomes \x1\x61\x62. The first character that is no hex
        // digit clears it.
        if (escapeHexDigit && isHexDigit(c)) {
            out += "\\x" + QByteArray::number(uint(c), 16);
            continue;
        }
        escapeHexDigit = false;
        if (c == U'\\' || c == U'"') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20 || c == 0x7f) {
            out += "\\x" + QByteArray::number(uint(c), 16);
            escapeHexDigit = true;
        } else {
            out += QString::fromUcs4(&c, 1).toUtf8();
        }
    }
    out += '"';
}

} // namespace

IniSettingsStore::IniSettingsStore()
    : IniSettingsStore(defaultSettingsFolder())
{
}

IniSettingsStore::IniSettingsStore(const QString &folder)
    : m_fileName(QDir(folder).filePath(QStringLiteral("%1.ini").arg(SettingsApplication)))
{
    const QSettings file(m_fileName, QSettings::IniFormat);
    for (const QString &path : file.allKeys()) {
        const qsizetype slash = path.indexOf(u'/');
        const QVariant value = file.value(path);
        // An unquoted value with commas, as in a file edited by hand, is read as a list; joining
        // it gives one text again.
        const QString text = value.typeId() == QMetaType::QStringList
                                 ? value.toStringList().join(QStringLiteral(", "))
                                 : value.toString();
        // Only the first slash parts section from key: "Mail/Box/Name" is key "Box/Name" in
        // section "Mail". A path without one belongs to the root section.
        if (slash < 0)
            m_values[RootSection][path] = text;
        else
            m_values[path.left(slash)][path.mid(slash + 1)] = text;
    }
}

QByteArray IniSettingsStore::iniBytes(const Sections &sections)
{
    QByteArray out;
    for (auto section = sections.begin(); section != sections.end(); ++section) {
        if (section.value().isEmpty())
            continue;
        if (!out.isEmpty())
            out += '\n';
        out += '[';
        if (section.key() == RootSection)
            out += "General";
        else if (section.key() == QLatin1String("General"))
            out += "%General";
        else
            appendKey(out, section.key());
        out += "]\n";
        for (auto key = section.value().begin(); key != section.value().end(); ++key) {
            appendKey(out, key.key());
            out += '=';
            appendValue(out, key.value());
            out += '\n';
        }
    }
    return out;
}

QString IniSettingsStore::GetSetting(const QString &section, const QString &key,
                                     const QString &defaultValue) const
{
    // A batch's own writes are visible to reads before they are committed.
    const Sections &values = m_batchDepth > 0 ? m_batch : m_values;
    const auto found = values.constFind(section);
    if (found == values.constEnd())
        return defaultValue;
    return found->value(key, defaultValue);
}

bool IniSettingsStore::HasSetting(const QString &section, const QString &key) const
{
    const Sections &values = m_batchDepth > 0 ? m_batch : m_values;
    const auto found = values.constFind(section);
    return found != values.constEnd() && found->contains(key);
}

void IniSettingsStore::SaveSetting(const QString &section, const QString &key,
                                   const QString &value)
{
    change([&](Sections &values) { values[section][key] = value; });
}

void IniSettingsStore::DeleteSection(const QString &section)
{
    change([&](Sections &values) { values.remove(section); });
}

void IniSettingsStore::change(const std::function<void(Sections &)> &edit)
{
    if (m_batchDepth > 0) {
        edit(m_batch);
        m_batchChanged = true;
        return;
    }
    // Editing a copy keeps m_values equal to what was last loaded or written when the write fails.
    Sections changed = m_values;
    edit(changed);
    if (write(changed))
        m_values = std::move(changed);
}

void IniSettingsStore::beginBatch()
{
    // Only the outermost begin takes the copy; an inner one must not discard edits already made.
    if (m_batchDepth++ == 0) {
        m_batch = m_values;
        m_batchChanged = false;
    }
}

bool IniSettingsStore::commitBatch()
{
    // With two batches open, the first commit lowers the depth to 1 and just returns true; the
    // second reaches 0 and writes. A commit without a begin does nothing.
    if (m_batchDepth == 0 || --m_batchDepth > 0)
        return true;
    // The batch is emptied whatever follows, so after a failed write its edits are gone and reads
    // give the old values.
    Sections batch = std::exchange(m_batch, {});
    if (!m_batchChanged)
        return true;
    if (!write(batch))
        return false;
    m_values = std::move(batch);
    return true;
}

QString IniSettingsStore::location() const
{
    return QDir::toNativeSeparators(m_fileName);
}

bool IniSettingsStore::write(const Sections &sections)
{
    const QString folder = QFileInfo(m_fileName).absolutePath();
    if (!QDir().mkpath(folder)) {
        // errno is read before other calls can change it; if it is 0, EACCES stands in so that the
        // user still gets a reason.
        const int error = errno;
        noteWriteFailure(QString::fromLocal8Bit(std::strerror(error != 0 ? error : EACCES)));
        return false;
    }
    const FileSave::Result saved = FileSave::write(m_fileName, iniBytes(sections));
    if (!saved)
        noteWriteFailure(saved.error);
    return saved.ok;
}

QString MemorySettingsStore::GetSetting(const QString &section, const QString &key,
                                        const QString &defaultValue) const
{
    // Section and key are lower-cased here and in the other methods, so names match whatever their
    // case.
    return m_values.value({section.toLower(), key.toLower()}, defaultValue);
}

bool MemorySettingsStore::refused()
{
    // While a failure text is set, writes are refused and counted, and the values stay as they
    // were.
    if (m_failure.isEmpty())
        return false;
    noteWriteFailure(m_failure);
    return true;
}

void MemorySettingsStore::SaveSetting(const QString &section, const QString &key,
                                      const QString &value)
{
    if (refused())
        return;
    m_values.insert({section.toLower(), key.toLower()}, value);
}

void MemorySettingsStore::DeleteSection(const QString &section)
{
    if (refused())
        return;
    const QString s = section.toLower();
    // erase returns the next entry, so the iterator advances by hand only when nothing was
    // removed.
    for (auto it = m_values.begin(); it != m_values.end();) {
        if (it.key().first == s)
            it = m_values.erase(it);
        else
            ++it;
    }
}

bool MemorySettingsStore::HasSetting(const QString &section, const QString &key) const
{
    return m_values.contains({section.toLower(), key.toLower()});
}
