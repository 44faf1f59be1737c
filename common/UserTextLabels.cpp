// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/UserTextLabels.h"

#include <QEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QStringList>
#include <QStyle>
#include <QToolTip>

namespace {

// A tooltip is read as markup when it looks like it: the text is converted first, and a huge
// one is cut, as nobody reads 100 KB in a tooltip.
constexpr int kLongestTip = 2000;

// The labels that show a record's name or description.
const QStringList kUserTextLabels{
    QStringLiteral("nextToFinishExperiment"), QStringLiteral("descriptionField"),
    QStringLiteral("toDoDescriptionField"),   QStringLiteral("reminderDescriptionField"),
    QStringLiteral("finishedExpName"),        QStringLiteral("finishedTitle"),
    QStringLiteral("finishedReminderName")};

class ElidingPainter : public QObject
{
public:
    explicit ElidingPainter(QLabel *label) : QObject(label), m_label(label) {}

    static QString oneLine(const QString &text)
    {
        QString line = text;
        line.replace(QLatin1Char('\n'), QLatin1Char(' '));
        line.replace(QLatin1Char('\r'), QLatin1Char(' '));
        return line;
    }
    bool isElided() const
    {
        return !m_label->wordWrap() &&
               m_label->fontMetrics().horizontalAdvance(oneLine(m_label->text())) >
                   m_label->contentsRect().width();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_label || !m_label->pixmap().isNull())
            return false;
        if (event->type() == QEvent::Paint && !m_label->wordWrap() && isElided()) {
            QPainter painter(m_label);
            const QRect area = m_label->contentsRect();
            const QString shown = m_label->fontMetrics().elidedText(oneLine(m_label->text()),
                                                                    Qt::ElideRight, area.width());
            m_label->style()->drawItemText(&painter, area, int(m_label->alignment()),
                                           m_label->palette(), m_label->isEnabled(), shown,
                                           m_label->foregroundRole());
            return true;
        }
        if (event->type() == QEvent::ToolTip && m_label->toolTip().isEmpty()) {
            const bool cut =
                m_label->wordWrap() ? m_label->sizeHint().width() > m_label->width() : isElided();
            if (!cut) {
                QToolTip::hideText();
                return true;
            }
            QString text = m_label->text();
            if (text.size() > kLongestTip)
                text = text.left(kLongestTip) + QChar(0x2026);
            QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(),
                               Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal), m_label);
            return true;
        }
        return false;
    }

private:
    QLabel *m_label;
};

} // namespace

void showUserTextPlainly(QWidget *root)
{
    if (!root)
        return;
    for (QLabel *label : root->findChildren<QLabel *>()) {
        if (label->property("showsUserTextPlainly").toBool())
            continue;
        label->setProperty("showsUserTextPlainly", true);
        label->setTextFormat(Qt::PlainText);
        label->setTextInteractionFlags(label->textInteractionFlags() & ~Qt::LinksAccessibleByMouse);
        label->setOpenExternalLinks(false);
        // The width of a label that shows a name or a description comes from the layout, not
        // from the text: a 100 KB name does not push the panel's buttons off the screen.
        if (kUserTextLabels.contains(label->objectName())) {
            QSizePolicy policy = label->sizePolicy();
            policy.setHorizontalPolicy(QSizePolicy::Ignored);
            label->setSizePolicy(policy);
        }
        label->installEventFilter(new ElidingPainter(label));
    }
}
