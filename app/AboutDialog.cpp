// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AboutDialog.h"

#include "app/DesktopIdentity.h"
#include "app/VersionCheck.h"
#include "common/StoreFile.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

namespace {

// Builds the About box in its constructor: heading, version, optional web link, licence, and the
// two paths with a button for the first. Texts worth copying come from one label factory that
// forces plain text and allows selection. The web link and the folder button both go through
// m_opener, which is read at the moment of the click, so an opener set after construction still
// takes effect. When opening the folder fails, openDataFolder() reveals m_problem, a label that
// the constructor lays out hidden.
QLabel *selectableLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // QLabel guesses the format by default; a path containing something like <b> would then be
    // rendered as markup.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Wrapping makes the label's height depend on its width, which is why the constructor ends by
    // asking for heightForWidth().
    label->setWordWrap(true);
    return label;
}

} // namespace

AboutDialog::AboutDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("aboutDialog"));
    setWindowTitle(tr("About Corvantimble"));
    // The bool matters: openDataFolder() shows its message when this returns false.
    m_opener = [](const QUrl &url) { return QDesktopServices::openUrl(url); };

    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("aboutIcon"));
    icon->setPixmap(applicationIcon().pixmap(64, 64));
    icon->setAccessibleName(tr("Corvantimble icon"));

    auto *name = new QLabel(QStringLiteral("<b>Corvantimble</b>"), this);
    name->setTextFormat(Qt::RichText);
    auto *version = selectableLabel(versionText(), this);
    version->setObjectName(QStringLiteral("aboutVersion"));
    auto *summary =
        selectableLabel(tr("Experiment timers, to-do list, reminders and a lab journal"), this);
    auto *licence = selectableLabel(
        tr("This program is free software: you can redistribute it and/or modify it under the "
           "terms of the GNU General Public License as published by the Free Software "
           "Foundation, either version 3 of the License, or (at your option) any later "
           "version. It comes with ABSOLUTELY NO WARRANTY."),
        this);
    licence->setObjectName(QStringLiteral("aboutLicence"));
    auto *copyright = selectableLabel(tr("Copyright © 2026–2027 Corvantimble Developers"), this);
    copyright->setObjectName(QStringLiteral("aboutCopyright"));

    auto *heading = new QVBoxLayout;
    heading->addWidget(name);
    heading->addWidget(version);
    heading->addWidget(summary);
    heading->addWidget(copyright);
    // The maker's web site, when one is set (Preferences): a link that opens in the browser.
    const QUrl site = VersionCheck(VersionCheck::configuredHost()).homePageUrl();
    // Without a valid address the row is left out altogether.
    if (site.isValid()) {
        // The target is the fully encoded address, the visible text its readable form. Both are
        // escaped because the label is rich text, where a bare & could start an entity. Both go
        // into a single arg() call, which substitutes in one pass: with chained calls, a %2F in
        // the address would be taken for the marker %2.
        auto *link = new QLabel(QStringLiteral("<a href=\"%1\">%2</a>")
                                    .arg(site.toString(QUrl::FullyEncoded).toHtmlEscaped(),
                                         site.toDisplayString().toHtmlEscaped()),
                                this);
        link->setObjectName(QStringLiteral("aboutWebSite"));
        link->setTextFormat(Qt::RichText);
        link->setTextInteractionFlags(Qt::TextBrowserInteraction);
        link->setAccessibleName(tr("Web site"));
        // The label does not open links by itself; it only emits linkActivated, so a replaced
        // opener sees this click too.
        connect(link, &QLabel::linkActivated, this, [this](const QString &address) {
            if (m_opener)
                m_opener(QUrl(address));
        });
        heading->addWidget(link);
    }
    auto *top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addLayout(heading, 1);

    // Native separators are for reading only; openDataFolder() asks StoreFile for the folder again
    // instead of using this text.
    auto *dataFolder = selectableLabel(QDir::toNativeSeparators(StoreFile::dataFolder()), this);
    dataFolder->setObjectName(QStringLiteral("aboutDataFolder"));
    auto *settings = selectableLabel(QDir::toNativeSeparators(QSettings().fileName()), this);
    settings->setObjectName(QStringLiteral("aboutSettingsFile"));
    auto *open = new QPushButton(tr("Open Data Folder"), this);
    open->setObjectName(QStringLiteral("openDataFolder"));
    // Push buttons in a dialog are auto-default, so Enter could otherwise press this one.
    open->setAutoDefault(false);
    connect(open, &QPushButton::clicked, this, &AboutDialog::openDataFolder);

    auto *places = new QFormLayout;
    auto *dataLabel = new QLabel(tr("Data folder:"), this);
    dataLabel->setBuddy(dataFolder);
    dataFolder->setAccessibleName(tr("Data folder"));
    places->addRow(dataLabel, dataFolder);
    // The empty label puts the button in the field column, right under the path it opens.
    places->addRow(QString(), open);
    auto *settingsLabel = new QLabel(tr("Settings:"), this);
    settingsLabel->setBuddy(settings);
    settings->setAccessibleName(tr("Settings file"));
    places->addRow(settingsLabel, settings);

    m_problem = selectableLabel(QString(), this);
    m_problem->setObjectName(QStringLiteral("aboutProblem"));
    m_problem->setAccessibleName(tr("Problem"));
    m_problem->hide();

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->setObjectName(QStringLiteral("aboutButtons"));
    // Close has the reject role, so the button ends the dialog the same way as Escape.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(licence);
    layout->addLayout(places);
    layout->addWidget(m_problem);
    layout->addWidget(buttons);
    // The link and the folder button can take the focus as well; starting on Close lets the
    // keyboard dismiss the dialog at once.
    buttons->button(QDialogButtonBox::Close)->setFocus();
    // Wide enough for the licence to read as a paragraph, in any language.
    setMinimumWidth(fontMetrics().averageCharWidth() * 70);
    // And tall enough for the wrapped texts at that width: a window does not take its
    // layout's height for a width by itself, and would cut the last lines of the licence and
    // of long paths.
    setMinimumHeight(heightForWidth(minimumWidth()));
}

QString AboutDialog::versionText()
{
    return tr("Version %1").arg(QStringLiteral(CORVANTIMBLE_VERSION));
}

void AboutDialog::openDataFolder()
{
    const QString folder = StoreFile::dataFolder();
    // mkpath() also returns true when the folder is already there, so false means it could not be
    // created, and the opener is then not called.
    const bool exists = QDir().mkpath(folder);
    // An empty opener counts as a failure to open. Success hides the message an earlier attempt
    // may have left.
    if (exists && m_opener && m_opener(QUrl::fromLocalFile(folder))) {
        m_problem->hide();
        return;
    }
    // Say so in the dialog: the path above can still be copied.
    m_problem->setText(exists ? tr("The data folder could not be opened in the file manager.")
                              : tr("The data folder could not be created."));
    m_problem->show();
}
