// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/JournalExport.h"

#include "formats/rtf/RtfAttachment.h"
#include "formats/rtf/RtfdBundle.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QTextDocument>
#include <QTextDocumentWriter>
#include <memory>

namespace journalexport {

// The patterns in brackets are also what suffixForFilter() searches for, so a translation must
// keep "*.pdf" and "*.odt" as they are.
QString nameFilters()
{
    return QCoreApplication::translate("JournalExport",
                                       "Rich text with attachments (*.rtfd);;PDF (*.pdf);;"
                                       "OpenDocument text (*.odt)");
}

// A filter that names neither PDF nor ODT, an empty one included, gives rtfd.
QString suffixForFilter(const QString &filter)
{
    if (filter.contains(QLatin1String("*.pdf")))
        return QStringLiteral("pdf");
    if (filter.contains(QLatin1String("*.odt")))
        return QStringLiteral("odt");
    return QStringLiteral("rtfd");
}

// Returns the path actually written, which may be longer than the one given, or an empty string on
// failure, with the reason in error unless that is null.
QString exportJournal(const QTextDocument *journal, const QString &givenPath, QString *error)
{
    QString path = givenPath;
    // Only the part after the last dot counts, in any case: "Log.PDF" stays as it is, while
    // "log.v2" has the suffix "v2" and becomes "log.v2.rtfd".
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != QLatin1String("pdf") && suffix != QLatin1String("odt") &&
        suffix != QLatin1String("rtfd"))
        path += QStringLiteral(".rtfd");
    auto failed = [&](const QString &why) {
        if (error)
            *error = why;
        return QString();
    };

    if (path.endsWith(QLatin1String(".rtfd"), Qt::CaseInsensitive)) {
        const rtf::BundleResult r = rtf::writeRtfd(journal, path);
        return r.ok ? path : failed(r.error);
    }

    // A copy with every picture registered: the writers ask the document for them.
    std::unique_ptr<QTextDocument> copy(journal->clone());
    rtf::ensureAttachmentResources(copy.get());

    if (path.endsWith(QLatin1String(".odt"), Qt::CaseInsensitive)) {
        // The format is named outright, so the writer need not derive it from the file name.
        QTextDocumentWriter writer(path, "odf");
        if (!writer.write(copy.get()))
            return failed(writer.device() ? writer.device()->errorString()
                                          : QCoreApplication::translate("JournalExport",
                                                                        "cannot write the file"));
        return path;
    }

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                      QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter));
    // Laid out in the printer's units at the printable width, as printing does.
    copy->documentLayout()->setPaintDevice(&printer);
    // A4 less 20 mm on each side leaves 170 by 257 mm. With a page height set, print() keeps this
    // pagination instead of making its own with page numbers.
    copy->setPageSize(printer.pageRect(QPrinter::DevicePixel).size());
    copy->print(&printer);
    // print() returns nothing, so the outcome is judged by the file: a missing or empty one counts
    // as failure.
    if (!QFileInfo(path).isFile() || QFileInfo(path).size() == 0)
        return failed(QStringLiteral("cannot write \"%1\"").arg(path));
    return path;
}

} // namespace journalexport
