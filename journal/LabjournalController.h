#pragma once

#include "journal/JournalTools.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class NotificationCenter;
class QPrinter;
class QTabWidget;
class QTextDocument;
class QTextEdit;
class QWidget;

// The lab journal: the rich text of the shared journal view, restored from
// "Current Labjournal.rtfd" in the data folder at wake-up and written back on
// "saveLabjournal" and at termination. Offers time-stamped quick entries, clearing, export
// to a bundle of the user's choice, and printing reflowed at the paper's width.
//
// The journal's content lives in the view, which the experiment, to-do and reminder
// controllers write into as well (appendJournalEntry); this controller owns nothing else.
class LabjournalController : public QObject
{
    Q_OBJECT

public:
    static const QString header;        // "Corvantimble Logbook \r\r"
    static const QString storeFileName; // "Current Labjournal.rtfd"

    explicit LabjournalController(QObject *parent = nullptr);
    ~LabjournalController() override;

    // Outlets, set by MainWindow before awakeFromNib().
    QWidget *mainWindow = nullptr;
    QTabWidget *tabView = nullptr; // connected, never read
    QTextEdit *labjournalTextView = nullptr;

    // The store: $HOME/Documents/Corvantimble Data/Current Labjournal.rtfd.
    static QString storePath();

    // Switches graphics import on, restores the journal (or starts it with the header) and
    // registers the observers.
    void awakeFromNib();

    // Writes the journal to the store. A failure is shown to the user; false then.
    bool storeLabjournal(bool inBackground = false); // autosave: files written on a worker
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
    void restoreLabjournal();
    bool moveAside(const QString &from, const QString &reason);

    NotificationCenter *nc = nullptr;
    std::unique_ptr<QPrinter> m_printer;
    JournalTools tools; // format bar, find bar, autosave
    // An unreadable journal that could not be moved aside: saving would overwrite it.
    bool m_saveBlocked = false;
};
