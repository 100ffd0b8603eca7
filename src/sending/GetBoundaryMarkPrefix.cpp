#include "sending/GetBoundaryMarkPrefix.h"

#include <QRandomGenerator>

QString GetBoundaryMarkPrefix::NewBoundaryMarkPrefix()
{
    // The system generator, not a generator reseeded from the clock: two runs
    // started within the same clock tick must still get different prefixes.
    QRandomGenerator *random = QRandomGenerator::system();
    QString prefix;
    for (int position = 1; position <= 10; ++position) {
        if (position % 2 == 1)
            prefix += QChar(u'A' + random->bounded(26));
        else
            prefix += QChar(u'1' + random->bounded(9));
    }
    return prefix;
}
