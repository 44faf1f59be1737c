// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/TextFields.h"

#include "common/TextNumbers.h"

#include <QLineEdit>

namespace TextFields {

int intValue(const QLineEdit *field)
{
    return field ? leadingInt(field->text()) : 0;
}

void setIntValue(QLineEdit *field, qint64 value)
{
    if (field)
        field->setText(QString::number(value));
}

} // namespace TextFields
