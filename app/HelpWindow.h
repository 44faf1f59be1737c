// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>
#include <QWidget>

class QListWidget;
class QTextBrowser;

// Help > Corvantimble Help: the short guide shipped inside the program, one page for each
// page of the main window, chosen from a list beside the text.
class HelpWindow : public QWidget
{
    Q_OBJECT

public:
    explicit HelpWindow(QWidget *parent = nullptr);

    // The guide's pages in list order, by file name ("index.html", "experiments.html", ...).
    static QStringList pageFiles();
    // The guide in the window's language (the default QLocale) where it is translated, else
    // in English.
    static QString pageFolder();

    // Shows a page by file name; false when there is none of that name.
    bool showPage(const QString &file);
    QString currentPage() const;

private:
    QListWidget *m_pages = nullptr;
    QTextBrowser *m_text = nullptr;
};
