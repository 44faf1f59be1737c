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
// Keeps a number field no wider than its widest number of `digits` needs in the field's own
// font, frame and margins included: narrow beside its neighbours, and never cutting a digit
// at a large font size.
void fitWidthToDigits(QLineEdit *field, int digits);

} // namespace TextFields
