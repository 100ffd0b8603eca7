#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <functional>

class RecipientRow;
class SmtpComponent;

// The merge tokens and the subject rule.
class MergeTokens
{
public:
    // The eighteen tokens with their recipient columns, in the order of replacement.
    static const QList<QPair<QString, QString>> &tokens();

    // Each token of the body, in table order, through the component; a Null column
    // leaves its token in place. Statuses are not looked at.
    static void ReplaceBodyTokens(SmtpComponent &smtp, const RecipientRow &row);

    // The subject with every token replaced by the row's value, in table order over
    // the whole text: a token that an earlier value brings in is replaced when its
    // own row comes later. A Null column leaves its token.
    static QString MergeSubject(const QString &subject, const RecipientRow &row);

    static constexpr char SubjectEncodingFailed[] = "Error encoding subject.";

    // Sets the subject plain or encoded, by Advanced\Encoding and
    // Account\HeaderEncoding (default "Quoted Printable"). A failed encoding falls
    // back to the plain text; when `report` is given it receives
    // "Error encoding subject." and two line breaks.
    static void SetMessageSubject(SmtpComponent &smtp, const QString &text,
                                  const std::function<void(const QString &)> &report = {});
};
