// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QUrl>
#include <functional>

class QLabel;
class QPushButton;

// Help > About Corvantimble: the version, the licence, the data folder (with a button that
// opens it in the file manager) and the file the settings live in.
class AboutDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AboutDialog(QWidget *parent = nullptr);

    // Opens a folder in the desktop's file manager; QDesktopServices by default, so tests can
    // see the call instead.
    using Opener = std::function<bool(const QUrl &)>;
    void setOpener(Opener opener) { m_opener = std::move(opener); }

    static QString versionText();

public slots:
    // Creates the data folder when missing (a new user has none yet) and opens it.
    void openDataFolder();

private:
    Opener m_opener;
    QLabel *m_problem = nullptr;
};
