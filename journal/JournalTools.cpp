// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/JournalTools.h"

#include "journal/JournalAutosave.h"
#include "journal/JournalFindBar.h"
#include "journal/JournalFormatBar.h"

#include <QBoxLayout>
#include <QTextEdit>

// Builds both bars on the journal's parent widget, places them around the journal if that widget
// has a box layout, then sets up the autosave.
JournalTools installJournalTools(QTextEdit *journal, QTabWidget *tabs, std::function<bool()> save,
                                 QObject *saveOwner)
{
    JournalTools tools;
    QWidget *page = journal->parentWidget();
    tools.formatBar = new JournalFormatBar(journal, page);
    tools.findBar = new JournalFindBar(journal, page);
    if (auto *box = page ? qobject_cast<QBoxLayout *>(page->layout()) : nullptr) {
        const int at = box->indexOf(journal);
        box->insertWidget(at, tools.formatBar);
        // The format bar has just pushed the journal down one place: from index 0 it moves to 1,
        // so the find bar goes in at 2.
        box->insertWidget(at + 2, tools.findBar);
    }
    tools.autosave = new JournalAutosave(journal, std::move(save), saveOwner ? saveOwner : journal);
    tools.autosave->watchTabs(tabs);
    return tools;
}
