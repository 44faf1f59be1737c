#include "common/rtf/RtfAttachment.h"
#include "common/rtf/RtfdBundle.h"
#include "tools/Inspect.h"

#include <QFile>
#include <QTextDocument>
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

// Prints the journal's text with each paragraph break as a line break and each attachment as
// "[attachment NAME]" (a line break is added when the text does not end in one), then
// "--- attachments ---" and one line per attachment: name, size in bytes, detected type
// ("missing" when the bundle did not hold the file), separated by tabs.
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
    const QString raw = doc.toRawText();
    int next = 0;
    for (QChar c : raw) {
        if (c == QChar::ParagraphSeparator) {
            out += QLatin1Char('\n');
        } else if (c == QChar::ObjectReplacementCharacter) {
            if (next < atts.size())
                out += QStringLiteral("[attachment %1]").arg(atts.at(next++).name);
        } else {
            out += c;
        }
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
