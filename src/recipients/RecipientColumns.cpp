#include "recipients/RecipientColumns.h"

int RecipientColumnIndex(const QString &name)
{
    for (int i = 0; i < RecipientColumnCount; ++i) {
        if (name.compare(QLatin1String(RecipientColumns[size_t(i)].name), Qt::CaseInsensitive)
            == 0)
            return i;
    }
    return -1;
}

QString RecipientColumnSql(int index)
{
    if (index < 0 || index >= RecipientColumnCount)
        return QString();
    return u'[' + QLatin1String(RecipientColumns[size_t(index)].name) + u']';
}
