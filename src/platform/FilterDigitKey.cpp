/*
 * Gives a line edit a validator that accepts only ASCII digits or empty text.
 */
#include "platform/FilterDigitKey.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

void FilterDigitKey(QLineEdit *box)
{
    static const QRegularExpression digits(QStringLiteral("[0-9]*"));
    box->setValidator(new QRegularExpressionValidator(digits, box));
}
