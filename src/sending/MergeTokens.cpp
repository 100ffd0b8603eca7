/*
 * Puts one recipient's values into the message body and subject, and hands the finished subject to
 * the mail component. Body and subject share one token table and a list of record columns matched
 * to it by position. The body's replacement is left to the component, while the subject is merged
 * here as a plain string. `SetMessageSubject` does no merging, so a subject with tokens has to go
 * through `MergeSubject` first.
 */
#include "sending/MergeTokens.h"

#include "components/smtp/SmtpComponent.h"
#include "sending/AccountSettings.h"
#include "sending/CharacterSettings.h"
#include "sending/RecipientRow.h"
#include "recipients/RecipientColumns.h"

#include <array>

const QList<QPair<QString, QString>> &MergeTokens::tokens()
{
    // Built on the first call and then shared. The row order decides the outcome of
    // `MergeSubject`, and the row count must stay equal to the array size in `tokenColumns`, which
    // is indexed with the same positions.
    static const QList<QPair<QString, QString>> table = {
        {QStringLiteral("$*MergeEmail*$"), QStringLiteral("G-Email")},
        {QStringLiteral("$*MergeTitle*$"), QStringLiteral("G-Title")},
        {QStringLiteral("$*MergeFirstName*$"), QStringLiteral("G-FirstName")},
        {QStringLiteral("$*MergeLastName*$"), QStringLiteral("G-LastName")},
        {QStringLiteral("$*MergeCountry*$"), QStringLiteral("G-Country")},
        {QStringLiteral("$*MergeState*$"), QStringLiteral("G-State")},
        {QStringLiteral("$*MergeCity*$"), QStringLiteral("G-City")},
        {QStringLiteral("$*MergeAddress1*$"), QStringLiteral("G-Address1")},
        {QStringLiteral("$*MergeAddress2*$"), QStringLiteral("G-Address2")},
        {QStringLiteral("$*MergeZIPCode*$"), QStringLiteral("G-ZIPCode")},
        {QStringLiteral("$*MergePhone*$"), QStringLiteral("G-Phone")},
        {QStringLiteral("$*MergeFax*$"), QStringLiteral("G-Fax")},
        {QStringLiteral("$*MergeCompany*$"), QStringLiteral("G-Company")},
        {QStringLiteral("$*MergeJobTitle*$"), QStringLiteral("G-JobTitle")},
        {QStringLiteral("$*MergeWebSite*$"), QStringLiteral("G-WebSite")},
        {QStringLiteral("$*MergeField1*$"), QStringLiteral("G-Add1")},
        {QStringLiteral("$*MergeField2*$"), QStringLiteral("G-Add2")},
        {QStringLiteral("$*MergeField3*$"), QStringLiteral("G-Add3")},
    };
    return table;
}

namespace {

// The record column of each token, by position.
const std::array<int, 18> &tokenColumns()
{
    // The column names are looked up once per process, so that merging a recipient costs only
    // index accesses.
    static const std::array<int, 18> columns = [] {
        std::array<int, 18> c{};
        for (size_t i = 0; i < c.size(); ++i)
            c[i] = RecipientColumnIndex(MergeTokens::tokens()[qsizetype(i)].second);
        return c;
    }();
    return columns;
}

} // namespace

void MergeTokens::ReplaceBodyTokens(SmtpComponent &smtp, const RecipientRow &row)
{
    // All tokens in one call: the component then walks each body part once
    // instead of once per token.
    QList<std::pair<QString, QString>> replacements;
    replacements.reserve(tokens().size());
    for (qsizetype i = 0; i < tokens().size(); ++i) {
        // Only a Null is skipped. An empty string is a value like any other and removes the token
        // from the text.
        if (const std::optional<QString> &value = row.at(tokenColumns()[size_t(i)]))
            replacements.append({tokens()[i].first, *value});
    }
    smtp.ReplaceTokens(replacements);
}

QString MergeTokens::MergeSubject(const QString &subject, const RecipientRow &row)
{
    QString text = subject;
    // Order matters here: a title of "$*MergeCity*$" ends up as the city, since City comes after
    // Title in the table. A city of "$*MergeTitle*$" stays as it is, because Title has already had
    // its turn.
    for (qsizetype i = 0; i < tokens().size(); ++i) {
        // QString::replace goes left to right over non-overlapping matches and does
        // not search the inserted text again.
        if (const std::optional<QString> &value = row.at(tokenColumns()[size_t(i)]))
            text.replace(tokens()[i].first, *value, Qt::CaseSensitive);
    }
    return text;
}

void MergeTokens::SetMessageSubject(SmtpComponent &smtp, const QString &text,
                                    const std::function<void(const QString &)> &report)
{
    const QString mode = AccountSettings::advanced(QStringLiteral("Encoding"), QStringLiteral("MIME"));
    if (mode == QLatin1String("Plain")) {
        smtp.setSubject(text);
        return;
    }
    // `HeaderEncoding` counts in MIME mode only; other modes never read it.
    if (mode != QLatin1String("MIME"))
        return;

    const QString headerEncoding = AccountSettings::account(QStringLiteral("HeaderEncoding"),
                                                            QStringLiteral("Quoted Printable"));
    if (headerEncoding == QLatin1String("None")) {
        smtp.setSubject(text);
        return;
    }
    // 0 marks a setting that is neither of the two encodings, and such a setting never reaches
    // `EncodeHeader`.
    int method = 0;
    if (headerEncoding == QLatin1String("Quoted Printable"))
        method = 1;
    else if (headerEncoding == QLatin1String("Base 64"))
        method = 2;
    if (method == 0 || text.isEmpty())
        return;

    const QString encoded = smtp.EncodeHeader(text, CharacterSettings::GetCharSet(), method, 0);
    // The returned string carries failure as well as success. Empty text was turned away above, so
    // an empty result can be taken as a failure too.
    if (encoded.isEmpty() || encoded.startsWith(QLatin1String("ERR:"))) {
        smtp.setSubject(text);
        // The plain subject is already set by now, so a caller without a `report` function still
        // gets the fallback, just without the notice.
        if (report)
            report(QLatin1String(SubjectEncodingFailed) + QStringLiteral("\r\n\r\n"));
        return;
    }
    smtp.setSubject(encoded);
}
