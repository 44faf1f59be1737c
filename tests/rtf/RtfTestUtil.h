// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/rtf/RtfAttachment.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <functional>

namespace rtftest {

// The document's text with paragraph and line breaks as '\n' and each attachment replaced
// by what attachmentText gives for it.
inline QString plainText(const QTextDocument &doc,
                         const std::function<QString(const rtf::Attachment &)> &attachmentText,
                         bool lineSeparatorAsNewline = true)
{
    const QList<rtf::Attachment> atts = rtf::attachments(&doc);
    QString out;
    int next = 0;
    for (QChar c : doc.toRawText()) {
        if (c == QChar::ParagraphSeparator || (c == QChar::LineSeparator && lineSeparatorAsNewline))
            out += QLatin1Char('\n');
        else if (c == QChar::ObjectReplacementCharacter)
            out += next < atts.size() ? attachmentText(atts.at(next++)) : QString();
        else
            out += c;
    }
    return out;
}

// The journal text as the journal counts it: paragraph breaks are carriage returns.
inline QString journalText(const QTextDocument &doc)
{
    QString t = doc.toRawText();
    t.replace(QChar::ParagraphSeparator, QLatin1Char('\r'));
    return t;
}

inline QByteArray encodedImage(int w, int h, QColor color, const char *format)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(color);
    img.setDotsPerMeterX(2835); // 72 dpi: one pixel is one point
    img.setDotsPerMeterY(2835);
    QPainter(&img).fillRect(0, 0, w / 2, h / 2, Qt::black);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format);
    return bytes;
}

inline QByteArray fakePdf()
{
    return QByteArray("%PDF-1.4\n1 0 obj <<>> endobj\n\x00\xff binary tail\n%%EOF\n", 48);
}

} // namespace rtftest
