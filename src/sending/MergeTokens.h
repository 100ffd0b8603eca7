#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <functional>

class SmtpComponent;

// The merge tokens and the subject rule.
class MergeTokens
{
public:
    // The eighteen tokens with their recipient columns, in the order of replacement.
    static const QList<QPair<QString, QString>> &tokens();

    static constexpr char SubjectEncodingFailed[] = "Error encoding subject.";

    // Sets the subject plain or encoded, by Advanced\Encoding and
    // Account\HeaderEncoding (default "Quoted Printable"). A failed encoding falls
    // back to the plain text; when `report` is given it receives
    // "Error encoding subject." and two line breaks.
    static void SetMessageSubject(SmtpComponent &smtp, const QString &text,
                                  const std::function<void(const QString &)> &report = {});
};
