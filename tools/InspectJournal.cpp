// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/rtf/RtfAttachment.h"
#include "formats/rtf/RtfdBundle.h"
#include "tools/Inspect.h"

#include <QFile>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QTextStream>
#include <cstdio>

namespace {

int fail(const QString &message)
{
    QTextStream(stderr) << "corvantimble-inspect: " << message << '\n';
    return 2;
}

int usage(const char *line)
{
    QTextStream(stderr) << "usage: corvantimble-inspect " << line << '\n';
    return 1;
}

} // namespace

// The marker a word processor's plain-text export puts before a list item: a bullet for the
// bulleted styles, the number as shown ("1.", "b.") for the numbered ones.
QString listMarker(const QTextBlock &block)
{
    QTextList *list = block.textList();
    const QTextListFormat::Style style = list->format().style();
    if (style == QTextListFormat::ListDisc || style == QTextListFormat::ListCircle ||
        style == QTextListFormat::ListSquare)
        return QString(QChar(0x2022));
    return list->itemText(block);
}

// Prints the journal's text with each paragraph break as a line break and each attachment as
// "[attachment NAME]" (a line break is added when the text does not end in one), then
// "--- attachments ---" and one line per attachment: name, size in bytes, detected type
// ("missing" when the bundle did not hold the file), separated by tabs. A list item starts
// with its marker and a tab; a table prints cell by cell, each cell's paragraphs on their own
// lines, as word processors' plain-text export does.
int inspectJournal(const QStringList &args)
{
    if (args.size() != 1)
        return usage("journal PATH");
    QTextDocument doc;
    const rtf::BundleResult r = rtf::readRtfd(args.first(), &doc);
    if (!r.ok)
        return fail(r.error);
    const QList<rtf::Attachment> atts = rtf::attachments(&doc);
    QString out;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const QChar end = doc.characterAt(block.position() + block.length() - 1);
        // Qt keeps an empty paragraph in front of every table (ended by the frame's start
        // mark, U+FDD0): it is not the user's.
        if (block.length() == 1 && end == QChar(0xfdd0))
            continue;
        if (block.textList())
            out += listMarker(block) + QLatin1Char('\t');
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (rtf::isAttachmentFormat(frag.charFormat())) {
                const QString name = frag.charFormat().stringProperty(rtf::AttachmentNameProperty);
                for (QChar c : frag.text()) {
                    if (c == QChar::ObjectReplacementCharacter)
                        out += QStringLiteral("[attachment %1]").arg(name);
                }
                continue;
            }
            QString text = frag.text();
            text.remove(QChar::ObjectReplacementCharacter);
            out += text;
        }
        if (block.next().isValid())
            out += QLatin1Char('\n');
    }
    if (!out.endsWith(QLatin1Char('\n')))
        out += QLatin1Char('\n');
    out += QStringLiteral("--- attachments ---\n");
    for (const rtf::Attachment &a : atts) {
        const QString type = a.missing ? QStringLiteral("missing")
                                       : rtf::attachmentTypeName(rtf::sniffAttachmentType(a.bytes));
        out += QStringLiteral("%1\t%2\t%3\n").arg(a.name).arg(a.bytes.size()).arg(type);
    }
    const QByteArray utf8 = out.toUtf8();
    std::fwrite(utf8.constData(), 1, size_t(utf8.size()), stdout);
    for (const QString &w : r.warnings)
        QTextStream(stderr) << "corvantimble-inspect: warning: " << w << '\n';
    return 0;
}

int inspectJournalCopy(const QStringList &args)
{
    if (args.size() != 2)
        return usage("journal-copy SRC DST");
    QTextDocument doc;
    const rtf::BundleResult r = rtf::readRtfd(args.at(0), &doc);
    if (!r.ok)
        return fail(r.error);
    const rtf::BundleResult w = rtf::writeRtfd(&doc, args.at(1));
    if (!w.ok)
        return fail(w.error);
    return 0;
}
