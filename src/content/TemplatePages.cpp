#include "content/TemplatePages.h"

#include <QFile>
#include <QUrl>

// Outside any namespace, as the resource system requires.
static void initTemplateResources()
{
    Q_INIT_RESOURCE(templates);
}

QStringList TemplatePages::names()
{
    return {QStringLiteral("Government"), QStringLiteral("Health"), QStringLiteral("Legal"),
            QStringLiteral("Sports"), QStringLiteral("Travel")};
}

QString TemplatePages::page(int index)
{
    const QStringList list = names();
    if (index < 0 || index >= list.size())
        return QString();
    initTemplateResources();
    QFile file(QStringLiteral(":/templates/%1.htm").arg(list.at(index)));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // The pages are kept with LF ends in the source tree; mail pages use CR LF.
    QString text = QString::fromLatin1(file.readAll());
    text.remove(u'\r');
    text.replace(u'\n', QStringLiteral("\r\n"));
    return text;
}

QString TemplatePages::pictureName(int index)
{
    return QStringLiteral("Template%1.jpg").arg(index + 1);
}

namespace {

// What a mail link may carry unencoded (RFC 6068): the merge tokens' "$" and "*"
// among it, so that a token typed into the subject is still resolved per
// recipient. In the address a "," would start a second address.
const QByteArray LinkSubjectKeeps = "!$'()*+,;:@";
const QByteArray LinkAddressKeeps = "!$'()*+;:@";

// Puts `typed` for every `placeholder` as it stands there: percent-encoded inside
// a link's address, as text everywhere else, escaped for HTML in both. The typed
// texts put in before are escaped too, so every link still ends at its own quote.
void fillIn(QString &html, QLatin1String placeholder, const QString &typed,
            const QByteArray &linkKeeps)
{
    const QString asText = typed.toHtmlEscaped();
    const QString inLink =
        QString::fromLatin1(QUrl::toPercentEncoding(typed, linkKeeps)).toHtmlEscaped();
    static const QLatin1String linkStart("href=\"");
    QString filled;
    qsizetype from = 0;
    for (;;) {
        const qsizetype start = html.indexOf(linkStart, from);
        const qsizetype end =
            start < 0 ? -1 : html.indexOf(u'"', start + linkStart.size());
        if (end < 0)
            break;
        const qsizetype address = start + linkStart.size();
        filled += html.mid(from, address - from).replace(placeholder, asText);
        filled += html.mid(address, end - address).replace(placeholder, inLink);
        from = end;
    }
    filled += html.mid(from).replace(placeholder, asText);
    html = filled;
}

} // namespace

QString TemplatePages::fill(int index, const Inputs &inputs, const QString &programFolder)
{
    QString html = page(index);
    const QString picture = pictureName(index);
    html.replace(picture, (programFolder + picture).toHtmlEscaped());
    fillIn(html, QLatin1String(CompanyPlaceholder), inputs.company, LinkSubjectKeeps);
    fillIn(html, QLatin1String(WebSitePlaceholder), inputs.webSite, LinkSubjectKeeps);
    fillIn(html, QLatin1String(AddressPlaceholder), inputs.email, LinkAddressKeeps);
    fillIn(html, QLatin1String(SubjectPlaceholder), inputs.subject, LinkSubjectKeeps);
    return html;
}
