#include "journal/LabjournalController.h"

#include "common/CalendarDate.h"
#include "common/Clock.h"
#include "common/JournalAppend.h"
#include "common/NotificationCenter.h"
#include "common/Sheets.h"
#include "common/StoreFile.h"
#include "common/rtf/RtfAttachment.h"
#include "common/rtf/RtfdBundle.h"
#include "journal/JournalAutosave.h"
#include "journal/JournalExport.h"
#include "journal/JournalTextView.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QtDebug>

const QString LabjournalController::header = QStringLiteral("Corvantimble Logbook \r\r");
const QString LabjournalController::storeFileName = QStringLiteral("Current Labjournal.rtfd");

namespace {

const QString kWillTerminate = QStringLiteral("NSApplicationWillTerminateNotification");
const QString kQuickEntry = QStringLiteral("quickLabournalEntry");
const QString kSave = QStringLiteral("saveLabjournal");
const QString kExtension = QStringLiteral("rtfd");

QString defaultExportPath(QWidget *parent)
{
    QFileDialog dialog(parent, QStringLiteral("Export Labjournal"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(journalexport::nameFilters());
    dialog.setDefaultSuffix(kExtension);
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString &f) {
        dialog.setDefaultSuffix(journalexport::suffixForFilter(f));
    });
    dialog.setDirectory(QDir::homePath());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

bool defaultPrintDialog(QPrinter &printer, QWidget *parent)
{
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace

LabjournalController::LabjournalController(QObject *parent)
    : QObject(parent), chooseExportPath(defaultExportPath), runPrintDialog(defaultPrintDialog)
{
}

LabjournalController::~LabjournalController()
{
    if (nc)
        nc->removeObserver(this);
}

QString LabjournalController::storePath()
{
    return StoreFile::dataFolder() + QLatin1Char('/') + storeFileName;
}

void LabjournalController::awakeFromNib()
{
    // Graphics import goes on before the read, so that the stored pictures are taken in.
    if (auto *view = qobject_cast<JournalTextView *>(labjournalTextView))
        view->setImportsGraphics(true);
    restoreLabjournal();
    tools = installJournalTools(
        labjournalTextView, tabView, [this] { return storeLabjournal(true); }, this);

    nc = &NotificationCenter::defaultCenter();
    nc->addObserver(this, kWillTerminate, [this](const QVariant &) { storeLabjournal(); });
    nc->addObserver(this, kQuickEntry, [this](const QVariant &) { quickEntry(); });
    nc->addObserver(this, kSave, [this](const QVariant &) { storeLabjournal(); });
}

void LabjournalController::restoreLabjournal()
{
    QTextDocument *journal = labjournalTextView->document();
    // A bundle that cannot be read is moved aside; the reader may then find a whole
    // leftover of an interrupted save (NAME.rtfd.new or .old), so it looks again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Read once, straight into the journal (nothing to keep at start: a failed read is
        // replaced by a new journal below); pictures are decoded when first shown.
        journal->setUndoRedoEnabled(false);
        const rtf::BundleResult result = rtf::readRtfd(storePath(), journal);
        journal->setUndoRedoEnabled(true);
        if (result.ok) {
            journal->setModified(false);
            labjournalTextView->moveCursor(QTextCursor::Start);
            qInfo().noquote() << "Restoring labjournal";
            if (!result.warnings.isEmpty()) {
                StoreFile::reportFailure(
                    QStringLiteral("Parts of \"%1\" could not be read: %2")
                        .arg(storeFileName, result.warnings.join(QStringLiteral("; "))));
            }
            return;
        }
        if (result.notFound)
            break;
        const QString from = result.readFrom.isEmpty() ? storePath() : result.readFrom;
        if (!moveAside(from, result.error))
            break;
    }
    clearLog();
    // The journal starts here: nothing before it to undo.
    journal->clearUndoRedoStacks();
}

bool LabjournalController::moveAside(const QString &from, const QString &reason)
{
    // Named after the store whatever leftover was read, so that no later read or save
    // takes it for the journal.
    const QString to = StoreFile::asidePath(storePath());
    if (QDir().rename(from, to)) {
        StoreFile::reportFailure(
            QStringLiteral("Could not read the labjournal \"%1\" (%2). It was moved aside to "
                           "\"%3\"; a new labjournal is started.")
                .arg(QFileInfo(from).fileName(), reason, QFileInfo(to).fileName()));
        return true;
    }
    m_saveBlocked = true;
    StoreFile::reportFailure(
        QStringLiteral("Could not read the labjournal \"%1\" (%2), nor move it aside. It is "
                       "left untouched and the labjournal is not saved.")
            .arg(QFileInfo(from).fileName(), reason));
    return false;
}

bool LabjournalController::storeLabjournal(bool inBackground)
{
    auto fail = [](const QString &why) {
        StoreFile::reportFailure(
            QStringLiteral("Could not save \"%1\": %2").arg(storeFileName, why));
        return false;
    };
    if (m_saveBlocked)
        return fail(QStringLiteral("the existing labjournal could not be read and is kept "
                                   "as it is"));
    if (!QDir().mkpath(StoreFile::dataFolder()))
        return fail(QStringLiteral("cannot create the folder \"%1\"").arg(StoreFile::dataFolder()));
    // Autosave: the files go to disk on a worker thread. Every other save waits for a running
    // one and then writes the journal as it is now, so that nothing is lost at quit.
    if (inBackground && tools.autosave)
        return tools.autosave->writeInBackground(storePath(), fail);
    if (tools.autosave)
        tools.autosave->finishBackgroundSave();
    const rtf::BundleResult result = rtf::writeRtfd(labjournalTextView->document(), storePath());
    if (!result.ok)
        return fail(result.error);
    return true;
}

void LabjournalController::quickEntry()
{
    labjournalTextView->setFocus(Qt::OtherFocusReason);
    const QString stamp = Clock::nowDate().format(QStringLiteral("%a %d %B %Y %H:%M"));
    appendJournalEntry(labjournalTextView, {QStringLiteral("\r\r") + stamp + QLatin1Char('\r')});
}

void LabjournalController::clearLog()
{
    // Text, pictures, paragraph and character formats all go; the header is plain. Done as
    // one edit, so that a clearing chosen by mistake can be undone until the next restart.
    QTextCursor cursor(labjournalTextView->document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    cursor.setBlockFormat(QTextBlockFormat());
    cursor.setBlockCharFormat(QTextCharFormat());
    cursor.insertText(header, QTextCharFormat());
    cursor.endEditBlock();
    labjournalTextView->setTextCursor(cursor);
    labjournalTextView->setCurrentCharFormat(QTextCharFormat());
}

void LabjournalController::exportLog()
{
    const QString path = chooseExportPath ? chooseExportPath(mainWindow) : QString();
    if (path.isEmpty())
        return;
    // RTFD, PDF or OpenDocument by the name chosen; the store is not touched.
    QString error;
    if (!journalexport::exportJournal(labjournalTextView->document(), path, &error).isEmpty())
        return;
    qWarning().noquote() << "Could not export the labjournal to" << path << ":" << error;
    Sheets::instance().beginAlert(
        mainWindow, QStringLiteral("The labjournal could not be exported."), QStringLiteral("OK"),
        {}, {}, QStringLiteral("Writing \"%1\" failed: %2").arg(path, error), [](int) {});
}

QPrinter &LabjournalController::printSettings()
{
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_printer;
}

std::unique_ptr<QTextDocument> LabjournalController::documentForPrinting(QPrinter &printer) const
{
    std::unique_ptr<QTextDocument> doc(labjournalTextView->document()->clone());
    rtf::ensureAttachmentResources(doc.get());
    // Laid out in the printer's own units, so print() draws it unscaled; with the page size
    // set, print() keeps this layout and adds no page numbers.
    doc->documentLayout()->setPaintDevice(&printer);
    doc->setPageSize(printer.pageRect(QPrinter::DevicePixel).size());
    return doc;
}

void LabjournalController::printLabjournal()
{
    QPrinter &printer = printSettings();
    if (!runPrintDialog || !runPrintDialog(printer, mainWindow))
        return;
    // Laid out after the dialog, which may have changed the paper or the margins.
    const std::unique_ptr<QTextDocument> doc = documentForPrinting(printer);
    doc->print(&printer);
}
