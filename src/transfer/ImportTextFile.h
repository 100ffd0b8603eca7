#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>

#include <functional>

// How the bytes of a recipient file become text: UTF-8 when the whole file is valid
// UTF-8, else Windows-1252, the code page such files were written in on Windows.
enum class ImportEncoding { Utf8, Windows1252 };

bool IsValidUtf8(QByteArrayView bytes);
QString DecodeImportText(QByteArrayView bytes, ImportEncoding encoding);

// Reads a recipient file a line at a time, holding no more of it than the line in
// hand. A line ends at CR LF, at CR or at LF alone (files from Windows, old Macs and
// Linux alike); the line end is not part of the line, and a last line without one
// still counts. A UTF-8 byte-order mark at the start of the file is skipped.
class ImportLineReader
{
public:
    bool open(const QString &fileName);
    // The next line's bytes; false at the end of the file or when reading failed.
    bool readLine(QByteArray *line);
    // Reading stopped on an error rather than at the end of the file.
    bool failed() const { return m_failed; }
    void close();

private:
    bool fill();

    QFile m_file;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    bool m_end = false;
    bool m_failed = false;
    bool m_started = false;
};

// What the first reading of a file finds: how many lines it has and how its text is
// written. `readable` is false when it could not be opened or read to its end.
struct ImportFileSurvey
{
    qint64 lines = 0;
    ImportEncoding encoding = ImportEncoding::Utf8;
    bool readable = false;
};

// Reads the whole file once; `step` (may be empty) is called every few thousand lines
// so that a long file lets the window breathe, and returns false to stop early.
ImportFileSurvey SurveyImportFile(const QString &fileName,
                                  const std::function<bool()> &step = {});
