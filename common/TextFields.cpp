// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/TextFields.h"

#include "common/TextNumbers.h"

#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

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

void fitWidthToDigits(QLineEdit *field, int digits)
{
    if (!field)
        return;
    // As QLineEdit sizes itself: the text with one digit to spare, so that the field does not
    // look cramped, its fixed margin of 2 on each side (and one more for the cursor), the text
    // margins, then the style's frame around it.
    constexpr int kMargins = 2 * 2 + 1;
    const QFontMetrics metrics = field->fontMetrics();
    const QMargins text = field->textMargins();
    const QSize contents(metrics.horizontalAdvance(QString(digits + 1, QLatin1Char('0'))) +
                             kMargins + text.left() + text.right(),
                         metrics.height());
    QStyleOptionFrame option;
    option.initFrom(field);
    option.lineWidth = field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth,
                                                                       &option, field)
                                         : 0;
    option.features = QStyleOptionFrame::None;
    field->setMaximumWidth(
        field->style()->sizeFromContents(QStyle::CT_LineEdit, &option, contents, field).width());
}

} // namespace TextFields
