// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

class QLineEdit;

// A number field of an editor read and set as a number. A missing field reads as 0 and is
// not set.
namespace TextFields {

// The leading integer of the field's text (leadingInt), 0 when it holds none.
int intValue(const QLineEdit *field);
// The number in decimal, replacing the text.
void setIntValue(QLineEdit *field, qint64 value);

} // namespace TextFields
