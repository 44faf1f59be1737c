// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/LabjournalController.h"

#include "formats/CalendarDate.h"
#include "formats/Clock.h"
#include "common/NotificationCenter.h"
#include "common/NotificationNames.h"
#include "common/PageHost.h"
#include "common/Sheets.h"
#include "formats/rtf/RtfAttachment.h"
#include "formats/rtf/RtfdBundle.h"
#include "journal/Journal.h"
#include "journal/JournalAutosave.h"
#include "journal/JournalExport.h"
#include "journal/JournalLog.h"
#include "journal/JournalTextView.h"
#include "ui_LabjournalDrawerView.h"
#include "ui_LabjournalPage.h"
#include "ui_QuickEntryView.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QtDebug>

namespace {

const QString kExtension = QStringLiteral("rtfd");

QString defaultExportPath(QWidget *parent)
{
    QFileDialog dialog(parent, LabjournalController::tr("Export Labjournal"));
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

LabjournalController::LabjournalController(const PageHost &host, Journal *journal, QObject *parent)
    : QObject(parent), chooseExportPath(defaultExportPath), runPrintDialog(defaultPrintDialog),
      m_window(host.window), m_journal(journal), m_pageUi(std::make_unique<Ui::LabjournalPage>()),
      m_quickEntryUi(std::make_unique<Ui::QuickEntryView>()),
      m_drawerUi(std::make_unique<Ui::LabjournalDrawerView>())
{
    m_page = new QWidget;
    m_pageUi->setupUi(m_page);
    m_quickEntryView = new QWidget;
    m_quickEntryUi->setupUi(m_quickEntryView);
    m_drawerView = new QWidget;
    m_drawerUi->setupUi(m_drawerView);

    m_view = m_pageUi->labjournalTextView;
    m_view->setImportsGraphics(true);
    m_tabs = host.tabView;
    if (m_journal->isLoaded()) {
        showJournal();
    } else {
        // Restored in the background: the view shows the journal once it is there, and
        // turning to this page waits for it.
        m_view->setReadOnly(true);
        connect(m_journal, &Journal::loaded, this, &LabjournalController::showJournal);
        if (m_tabs)
            connect(m_tabs, &QTabWidget::currentChanged, this, [this] {
                if (m_tabs->currentWidget() == m_page && !m_journal->isLoaded())
                    m_journal->document();
            });
    }

    m_nc = &NotificationCenter::defaultCenter();
    m_nc->addObserver(this, Notifications::kQuickLabjournalEntry,
                      [this](const QVariant &) { quickEntry(); });
}

void LabjournalController::showJournal()
{
    if (m_tools.autosave || !m_view)
        return;
    m_view->setReadOnly(false);
    m_view->setJournalDocument(m_journal->document());
    // A restored journal opens at its top; a new one where the user starts typing.
    m_view->moveCursor(m_journal->wasRestored() ? QTextCursor::Start : QTextCursor::End);
    // An entry from any page leaves the cursor after it, where the user goes on typing.
    connect(m_journal, &Journal::appended, m_view, [this](int position) {
        QTextCursor cursor(m_journal->document());
        cursor.setPosition(position);
        m_view->setTextCursor(cursor);
    });

    // The format bar above the view, the find bar below it, saving as the user types (and
    // when the user turns to another page).
    m_tools = installJournalTools(
        m_view, m_tabs,
        // The autosave writes the files on a worker thread.
        [this] { return m_journal->save(m_tools.autosave); }, this);
}

LabjournalController::~LabjournalController()
{
    if (m_nc)
        m_nc->removeObserver(this);
    // A page that goes saves nothing on its way out: only a quit or a save request does.
    delete m_tools.autosave;
    // The view lets go of the journal's document, which outlives it.
    if (m_view)
        m_view->setDocument(nullptr);
    delete m_page;
    delete m_quickEntryView;
    delete m_drawerView;
}

bool LabjournalController::storeLabjournal()
{
    return m_journal->save();
}

void LabjournalController::quickEntry()
{
    m_journal->document(); // the entry goes where the user sees it

    m_view->setFocus(Qt::OtherFocusReason);
    const QString stamp = Clock::nowDate().format(QStringLiteral("%a %d %B %Y %H:%M"));
    m_journal->append({QStringLiteral("\r\r") + stamp + QLatin1Char('\r')});
}

void LabjournalController::clearLog()
{
    // Done as one edit, so that a clearing chosen by mistake can be undone until the next
    // restart.
    m_journal->clear();
    QTextCursor cursor(m_journal->document());
    cursor.movePosition(QTextCursor::End);
    m_view->setTextCursor(cursor);
    m_view->setCurrentCharFormat(QTextCharFormat());
}

void LabjournalController::exportLog()
{
    const QString path = chooseExportPath ? chooseExportPath(m_window) : QString();
    if (path.isEmpty())
        return;
    // RTFD, PDF or OpenDocument by the name chosen; the store is not touched.
    QString error;
    if (!journalexport::exportJournal(m_journal->document(), path, &error).isEmpty())
        return;
    qCWarning(lcJournal).noquote() << "Could not export the labjournal to" << path << ":" << error;
    Sheets::instance().beginAlert(
        m_window, LabjournalController::tr("The labjournal could not be exported."),
        LabjournalController::tr("OK"), {}, {},
        LabjournalController::tr("Writing \"%1\" failed: %2").arg(path, error), [](int) {});
}

QPrinter &LabjournalController::printSettings()
{
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_printer;
}

std::unique_ptr<QTextDocument> LabjournalController::documentForPrinting(QPrinter &printer) const
{
    std::unique_ptr<QTextDocument> doc(m_journal->document()->clone());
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
    if (!runPrintDialog || !runPrintDialog(printer, m_window))
        return;
    // Laid out after the dialog, which may have changed the paper or the margins.
    const std::unique_ptr<QTextDocument> doc = documentForPrinting(printer);
    doc->print(&printer);
}
