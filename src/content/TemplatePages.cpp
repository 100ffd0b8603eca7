#include "content/TemplatePages.h"

#include <QFile>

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

QString TemplatePages::fill(int index, const Inputs &inputs, const QString &programFolder)
{
    QString html = page(index);
    const QString picture = pictureName(index);
    html.replace(picture, programFolder + picture);
    html.replace(QLatin1String(CompanyPlaceholder), inputs.company);
    html.replace(QLatin1String(WebSitePlaceholder), inputs.webSite);
    html.replace(QLatin1String(AddressPlaceholder), inputs.email);
    html.replace(QLatin1String(SubjectPlaceholder), inputs.subject);
    return html;
}
