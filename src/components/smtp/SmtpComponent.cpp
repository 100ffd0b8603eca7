#include "components/smtp/SmtpComponent.h"

#include "components/smtp/HeaderEncoder.h"
#include "components/smtp/HtmlBodyImport.h"
#include "components/smtp/MergedText.h"
#include "components/smtp/SmtpMessageWriter.h"
#include "platform/FileRead.h"
#include "platform/FileSave.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace {

// As QString::replace (left to right, never searching what went in), but found
// by the token's first character, a vectorised scan: a run replaces every
// token in every body of every message, and the pattern matcher showed in its
// profile.
void replaceAll(QString &text, const QString &token, const QString &value)
{
    const QStringView view(text);
    const QChar first = token.front();
    QList<qsizetype> places;
    for (qsizetype at = view.indexOf(first); at >= 0 && at + token.size() <= view.size();
         at = view.indexOf(first, at + 1)) {
        if (view.sliced(at, token.size()) == token) {
            places.append(at);
            at += token.size() - 1;
        }
    }
    if (places.isEmpty())
        return;
    QString out;
    out.reserve(text.size() + places.size() * (value.size() - token.size()));
    qsizetype last = 0;
    for (const qsizetype at : std::as_const(places)) {
        out += view.sliced(last, at - last);
        out += value;
        last = at + token.size();
    }
    out += view.sliced(last);
    text = std::move(out);
}

// Every replacement in turn, as replaceAll one after the other would make
// them; in one pass where that gives the same result (see MergedText::merge).
void replaceInTurn(QString &text, const QList<std::pair<QString, QString>> &replacements,
                   MergedText::Places &places)
{
    if (const std::optional<MergedText> merged = MergedText::merge(text, replacements, places)) {
        text = merged->text();
        return;
    }
    for (const auto &[token, value] : replacements)
        replaceAll(text, token, value);
}

// A body text merged anew, kept with where its values went while it is the
// first merge of what the import gave: the writer then encodes only the lines
// the values stand in. Any other text is merged as it is.
void mergeInto(QString &text, std::optional<MergedText> &merge,
               const QList<std::pair<QString, QString>> &replacements,
               MergedText::Places &places)
{
    if (merge) {
        text = merge->text();
        merge.reset();
        replaceInTurn(text, replacements, places);
        return;
    }
    merge = MergedText::merge(text, replacements, places);
    if (!merge)
        replaceInTurn(text, replacements, places);
}

} // namespace

SmtpComponent::SmtpComponent(QObject *parent)
    : QObject(parent)
{
}

SmtpComponent::~SmtpComponent() = default;

void SmtpComponent::AddRecipient(const QString &name, const QString &address, int kind)
{
    m_recipients.append({name, address, kind == Cc ? int(Cc) : int(To)});
}

void SmtpComponent::AddHeader(const QString &name, const QString &value)
{
    // A name that is no header field name would break the header block; drop it.
    if (!HeaderEncoder::isValidName(name))
        return;
    m_headers.append({name, value});
}

int SmtpComponent::readAttachment(const QString &path, QByteArray *data)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        return FileOpenError;
    // The same file, unchanged since it was last read, is not read again.
    const qint64 modified = HtmlBodyImport::modifiedMsecs(path);
    const auto cached = m_files.constFind(info.absoluteFilePath());
    if (cached != m_files.constEnd() && cached->size == info.size()
        && cached->modified == modified) {
        *data = cached->data;
        return Ok;
    }
    FileRead::Result file = FileRead::read(path, MaxAttachmentBytes);
    if (!file)
        return file.notOpened() ? FileOpenError : FileReadError;
    *data = std::move(file.bytes);
    constexpr qint64 MaxCachedBytes = 64 * 1024 * 1024;
    if (m_cachedBytes + data->size() > MaxCachedBytes) {
        m_files.clear();
        m_cachedBytes = 0;
    }
    if (data->size() == info.size() && data->size() <= MaxCachedBytes) {
        m_cachedBytes += data->size() - m_files.value(info.absoluteFilePath()).data.size();
        m_files.insert(info.absoluteFilePath(), {info.size(), modified, *data});
    }
    return Ok;
}

int SmtpComponent::AddAttachment(const QString &path, const QString &reserved, int flags)
{
    Q_UNUSED(reserved);
    Attachment a;
    const int status = readAttachment(path, &a.data);
    if (status != Ok)
        return status;
    a.path = path;
    a.fileName = QFileInfo(path).fileName();
    a.flags = flags;
    m_attachments.append(a);
    return Ok;
}

int SmtpComponent::AddPlainAttachment(const QString &path, int flags)
{
    const int status = AddAttachment(path, QString(), flags);
    if (status == Ok)
        m_attachments.last().plain = true;
    return status;
}

int SmtpComponent::ImportHtmlBody(const QString &path, int flags, const QString &baseFolder,
                                  const FileConfinement &files)
{
    m_picturesLeftOut.clear();
    if (path.isEmpty() || (flags & ~(ImportEmbedPictures | ImportTextPart)) != 0)
        return ImportInvalidParameter;
    // The file is read for every message, as the run writes it for every
    // message; what is made from it is made again only when its bytes, the
    // arguments or a file it names have changed.
    QByteArray bytes;
    const int status = HtmlBodyImport::readDocument(path, &bytes);
    if (status != ImportOk)
        return status;
    // Tokens replaced before the import went into the body text and the body
    // it replaces, never into the new one.
    mergePendingTokens();
    ImportedDocument &last = m_lastImport;
    if (last.import.status == ImportOk && last.path == path && last.flags == flags
        && last.baseFolder == baseFolder && last.files == files && last.bytes == bytes
        && last.import.referencesUnchanged()) {
        last.import = last.import.withNewContentIds();
    } else {
        last = {path, flags, baseFolder, files, bytes,
                HtmlBodyImport::fromBytes(bytes, path, flags, baseFolder, files)};
        if (last.import.status != ImportOk)
            return last.import.status;
    }
    const HtmlBodyImport &imported = last.import;
    m_htmlMerge.reset();
    m_htmlTextMerge.reset();
    m_htmlBody = imported.html;
    m_hasHtmlBody = true;
    m_hasHtmlTextPart = (flags & ImportTextPart) != 0;
    m_htmlTextPart = imported.text;
    m_related.clear();
    m_picturesLeftOut = imported.leftOut;
    for (const HtmlBodyImport::Picture &p : imported.pictures)
        m_related.append({p.contentId, p.fileName, p.mimeType, p.data});
    return ImportOk;
}

int SmtpComponent::ReplaceToken(const QString &token, const QString &value, int flags)
{
    Q_UNUSED(flags);
    if (token.isEmpty())
        return ImportInvalidParameter;
    // Every occurrence, case-sensitive, in every body part; the value goes in as
    // given (an HTML body receives it unchanged). A run replaces its tokens one
    // after the other: they are merged together when the message is next used.
    m_pendingTokens.append({token, value});
    return Ok;
}

int SmtpComponent::ReplaceTokens(const QList<std::pair<QString, QString>> &replacements)
{
    for (const auto &[token, value] : replacements) {
        if (token.isEmpty())
            return ImportInvalidParameter;
    }
    m_pendingTokens.append(replacements);
    mergePendingTokens();
    return Ok;
}

void SmtpComponent::mergePendingTokens() const
{
    if (m_pendingTokens.isEmpty())
        return;
    const QList<std::pair<QString, QString>> replacements = std::exchange(m_pendingTokens, {});
    replaceInTurn(m_bodyText, replacements, m_bodyPlaces);
    mergeInto(m_htmlBody, m_htmlMerge, replacements, m_htmlPlaces);
    mergeInto(m_htmlTextPart, m_htmlTextMerge, replacements, m_htmlTextPlaces);
}

QString SmtpComponent::EncodeHeader(const QString &text, const QString &charset, int method,
                                    int flags)
{
    Q_UNUSED(flags);
    if (method != 1 && method != 2)
        return QStringLiteral("ERR: unknown encoding method");
    const std::optional<QByteArray> words = HeaderEncoder::encodedWords(
        HeaderEncoder::singleLine(text), charset,
        method == 1 ? HeaderEncoder::Method::Q : HeaderEncoder::Method::B);
    if (!words)
        return QStringLiteral("ERR: the text cannot be written in charset \"%1\"").arg(charset);
    return QString::fromLatin1(*words);
}

int SmtpComponent::SaveMessage(const QString &path)
{
    m_saveError.clear();
    int status = Ok;
    const QByteArray bytes = messageBytes(&status);
    if (status != Ok)
        return status;
    const FileSave::Result saved = FileSave::write(path, bytes);
    m_saveError = saved.error;
    return saved ? Ok : FileOpenError;
}

void SmtpComponent::ResetMessage(int flags)
{
    Q_UNUSED(flags);
    m_recipients.clear();
    m_attachments.clear();
    m_pendingTokens.clear();
    m_bodyText.clear();
    m_htmlBody.clear();
    m_htmlTextPart.clear();
    m_htmlMerge.reset();
    m_htmlTextMerge.reset();
    m_hasHtmlBody = false;
    m_hasHtmlTextPart = false;
    m_related.clear();
    m_picturesLeftOut.clear();
    // A recipient whose merged subject is empty must not get the one before.
    m_subject.reset();
    m_messageId.clear();
    m_date.clear();
    m_boundarySeed = 0;
}

QByteArray SmtpComponent::messageBytes(int *status, bool eightBitAllowed) const
{
    mergePendingTokens();
    return SmtpMessageWriter::write(*this, status, eightBitAllowed, &m_wire);
}

QString SmtpComponent::envelopeFrom() const
{
    return m_fromAddress.value_or(QString());
}

QStringList SmtpComponent::envelopeRecipients() const
{
    QStringList list;
    for (const Recipient &r : m_recipients)
        list << r.address;
    return list;
}
