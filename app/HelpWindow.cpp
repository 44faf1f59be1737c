// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/HelpWindow.h"

#include "app/DesktopIdentity.h"
#include "common/AccessibleWindow.h"

#include <QDesktopServices>
#include <QFile>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QListWidget>
#include <QLocale>
#include <QShortcut>
#include <QSplitter>
#include <QTextBrowser>

namespace {

// Shows the built-in guide as a list of topics beside a text browser. kPages is the one table
// behind both: its order gives the list rows and the result of pageFiles(), so an index in one is
// a row in the other. Choosing a topic calls showPage(), and so does a link within the guide;
// showPage() keeps the selected row and the text in step. pageFolder() picks the language folder
// the pages are read from.
struct Page
{
    const char *file;
    // QT_TRANSLATE_NOOP only marks this text for translation; the constructor looks it up with
    // tr() when it fills the list.
    const char *title;
};

// One entry for each page of the main window, in the order of its tabs, then the projects
// window.
const Page kPages[] = {
    {"index.html", QT_TRANSLATE_NOOP("HelpWindow", "Getting Started")},
    {"experiments.html", QT_TRANSLATE_NOOP("HelpWindow", "Experiments")},
    {"todos.html", QT_TRANSLATE_NOOP("HelpWindow", "To Do List")},
    {"reminders.html", QT_TRANSLATE_NOOP("HelpWindow", "Reminders")},
    {"protocols.html", QT_TRANSLATE_NOOP("HelpWindow", "Protocols")},
    {"labjournal.html", QT_TRANSLATE_NOOP("HelpWindow", "Labjournal")},
    {"projects.html", QT_TRANSLATE_NOOP("HelpWindow", "Projects")},
};

} // namespace

HelpWindow::HelpWindow(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("helpWindow"));
    setWindowTitle(tr("Corvantimble Help"));
    markAsAccessibleWindow(this);
    setWindowIcon(applicationIcon());

    m_pages = new QListWidget(this);
    m_pages->setObjectName(QStringLiteral("helpPages"));
    m_pages->setAccessibleName(tr("Help topics"));
    for (const Page &page : kPages) {
        auto *item = new QListWidgetItem(tr(page.title), m_pages);
        // The file name travels with the item, because the visible title changes with the language
        // and cannot identify the page.
        item->setData(Qt::UserRole, QLatin1StringView(page.file));
    }

    m_text = new QTextBrowser(this);
    m_text->setObjectName(QStringLiteral("helpText"));
    m_text->setAccessibleName(tr("Help text"));
    // Addresses outside the guide go to the web browser; the guide's own stay here.
    m_text->setOpenLinks(false);
    connect(m_text, &QTextBrowser::anchorClicked, this, [this](const QUrl &url) {
        if (url.isRelative() || url.scheme() == QLatin1String("qrc"))
            showPage(url.fileName());
        else
            QDesktopServices::openUrl(url);
    });

    auto *splitter = new QSplitter(this);
    splitter->addWidget(m_pages);
    splitter->addWidget(m_text);
    splitter->setStretchFactor(1, 1);
    // Sizes in the window's font, so that the topics and the text keep their room under a
    // larger font.
    const int em = fontMetrics().averageCharWidth();
    // The two shares add up to the window's width of 143 set below: with 7-pixel characters, 210
    // and 791 make 1001. Extra width goes to the text, the only side with a stretch factor.
    splitter->setSizes({30 * em, 113 * em});
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);

    connect(m_pages, &QListWidget::currentRowChanged, this, [this](int row) {
        // The row is -1 when no item is current.
        if (row >= 0)
            showPage(m_pages->item(row)->data(Qt::UserRole).toString());
    });
    for (QKeySequence::StandardKey key : {QKeySequence::Close, QKeySequence::Cancel}) {
        auto *close = new QShortcut(key, this);
        connect(close, &QShortcut::activated, this, &QWidget::close);
    }
    resize(143 * em, 43 * fontMetrics().height());
    // Comes after the connection above, because the row change is what loads the first page.
    m_pages->setCurrentRow(0);
}

// Takes the first of the user's languages, in order of preference, that has a guide. With "fr-CA"
// before "de-DE" and only a German guide, the result is ":/help/help/de". English ends the search
// as soon as it is reached, even if a translated language follows.
QString HelpWindow::pageFolder()
{
    const QString english = QStringLiteral(":/help/help");
    for (const QString &language : QLocale().uiLanguages()) {
        // "de-DE" and "de" both find the German guide; English is the folder itself.
        const QString code = language.section(QLatin1Char('-'), 0, 0).toLower();
        if (code == QLatin1String("en") || code == QLatin1String("c"))
            return english;
        const QString folder = english + QLatin1Char('/') + code;
        // Only index.html is tested. Another page missing from a translated folder makes
        // showPage() return false; it does not fall back to English.
        if (QFile::exists(folder + QStringLiteral("/index.html")))
            return folder;
    }
    return english;
}

QStringList HelpWindow::pageFiles()
{
    QStringList files;
    for (const Page &page : kPages)
        files.append(QLatin1StringView(page.file));
    return files;
}

// Changing the row calls this method again from within setCurrentRow(). That inner call finds the
// row already right and loads the text, so the outer one then has nothing left to load.
bool HelpWindow::showPage(const QString &file)
{
    const int row = pageFiles().indexOf(file);
    if (row < 0 || !QFile::exists(pageFolder() + QLatin1Char('/') + file))
        return false;
    if (m_pages->currentRow() != row)
        m_pages->setCurrentRow(row); // comes back here through currentRowChanged
    // Loading the same page again would lose the reader's scroll position. The folder begins with
    // a colon, so "qrc" in front makes a URL such as qrc:/help/help/index.html.
    if (m_text->source().fileName() != file)
        m_text->setSource(QUrl(QStringLiteral("qrc") + pageFolder() + QLatin1Char('/') + file));
    return true;
}

QString HelpWindow::currentPage() const
{
    return m_text->source().fileName();
}
