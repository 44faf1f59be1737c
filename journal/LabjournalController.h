// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "journal/JournalTextView.h"
#include "journal/JournalTools.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class Journal;
class NotificationCenter;
class QPrinter;
class QTabWidget;
class QTextDocument;
class QWidget;
struct PageHost;

namespace Ui {
class LabjournalPage;
class QuickEntryView;
class LabjournalDrawerView;
} // namespace Ui

// The Labjournal page: shows and edits the journal's document in a text view that takes
// pictures in, adds time-stamped quick entries, clears the journal, exports it to a bundle of
// the user's choice and prints it reflowed at the paper's width. The journal itself (its
// document, its store) is the Journal's.
class LabjournalController : public QObject
{
    Q_OBJECT

public:
    LabjournalController(const PageHost &host, Journal *journal, QObject *parent = nullptr);
    ~LabjournalController() override;

    // The tab page, and the drawer views: the quick entry's (the page's new-item view) and
    // the page's own, which no command shows.
    QWidget *page() const { return m_page; }
    QWidget *quickEntryView() const { return m_quickEntryView; }
    QWidget *drawerView() const { return m_drawerView; }

    // Writes the journal to the store. A failure is shown to the user; false then.
    bool storeLabjournal();
    // Focus, then "\r\r<stamp>\r" in front of the journal's final character. Not saved.
    void quickEntry();

    // The save dialog of exportLog(): the chosen path, empty when cancelled. Defaults to a
    // QFileDialog that asks for an .rtfd name; tests replace it.
    std::function<QString(QWidget *parent)> chooseExportPath;
    // The print dialog of printLabjournal(): true to print. Defaults to QPrintDialog on the
    // shared printer; tests replace it.
    std::function<bool(QPrinter &printer, QWidget *parent)> runPrintDialog;

    // The printer whose settings every print uses and keeps (paper, margins, destination).
    QPrinter &printSettings();
    // A copy of the journal, pictures included, laid out for the printer: its text width is
    // the printable width of the page and its page size is set (no page numbers are added).
    std::unique_ptr<QTextDocument> documentForPrinting(QPrinter &printer) const;

public slots:
    // Replaces the whole journal, text, pictures and formatting, with the header.
    void clearLog();
    // Writes the journal as an .rtfd bundle under a name the user picks. The store is not
    // touched. A failure is shown in an alert.
    void exportLog();
    // Prints a copy of the journal reflowed at the printable width of the paper.
    void printLabjournal();

private:
    // Puts the journal's document in the view, with the writing tools around it.
    void showJournal();

    QWidget *m_window;
    QPointer<QTabWidget> m_tabs;
    Journal *m_journal;
    std::unique_ptr<Ui::LabjournalPage> m_pageUi;
    std::unique_ptr<Ui::QuickEntryView> m_quickEntryUi;
    std::unique_ptr<Ui::LabjournalDrawerView> m_drawerUi;
    // The page owns its widgets.
    QPointer<QWidget> m_page;
    QPointer<QWidget> m_quickEntryView;
    QPointer<QWidget> m_drawerView;
    QPointer<JournalTextView> m_view; // in the page
    NotificationCenter *m_nc = nullptr;
    std::unique_ptr<QPrinter> m_printer;
    JournalTools m_tools; // format bar, find bar, autosave
};
