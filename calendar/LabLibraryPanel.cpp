// SPDX-License-Identifier: GPL-3.0-or-later
#include "calendar/LabLibraryPanel.h"

#include "common/Sheets.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Lists the lab library's protocols in a three-column table and turns the buttons into calls to
// the library or to the page's hooks. The link between a row and its protocol is the href stored
// in the row's first cell, which selected() looks up in the library afresh on each call. Button
// actions start work, and their outcome comes back through the library's signals, which refill the
// table or write to the status label. Publishing remembers the protocol sent in m_pending, so that
// a conflict can offer to send the same one again on top of the other version.
QString publishedText(const LabProtocol &p)
{
    // A publication time that does not parse as an ISO date leaves just the publisher's name in
    // the cell.
    const QDateTime when = QDateTime::fromString(p.publishedAt, Qt::ISODate);
    if (!when.isValid())
        return p.publishedBy;
    // The day is taken after conversion to local time: 23:30 UTC shows as the following day for a
    // reader at UTC+2.
    const QString date = QLocale().toString(when.toLocalTime().date(), QLocale::ShortFormat);
    return p.publishedBy.isEmpty() ? date : LabLibraryPanel::tr("%1, %2").arg(p.publishedBy, date);
}

} // namespace

LabLibraryPanel::LabLibraryPanel(LabLibrary &library, QWidget *parent)
    : QWidget(parent), m_library(library), m_status(new QLabel(this)),
      m_table(new QTableWidget(0, 3, this)),
      m_run(new QPushButton(LabLibraryPanel::tr("Run"), this)),
      m_copy(new QPushButton(LabLibraryPanel::tr("Copy to My Protocols"), this)),
      m_publish(new QPushButton(LabLibraryPanel::tr("Publish Selected Protocol"), this)),
      m_refresh(new QPushButton(LabLibraryPanel::tr("Refresh"), this))
{
    setObjectName(QStringLiteral("labLibraryPanel"));
    m_table->setObjectName(QStringLiteral("labLibraryTable"));
    m_table->setAccessibleName(LabLibraryPanel::tr("Lab library"));
    m_table->setHorizontalHeaderLabels({LabLibraryPanel::tr("Lab Library"),
                                        LabLibraryPanel::tr("Version"),
                                        LabLibraryPanel::tr("Published by")});
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab moves on to the buttons instead of stepping through the cells.
    m_table->setTabKeyNavigation(false);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    m_run->setObjectName(QStringLiteral("runLibraryProtocol"));
    m_run->setAccessibleName(LabLibraryPanel::tr("Run library protocol"));
    m_copy->setObjectName(QStringLiteral("copyLibraryProtocol"));
    m_publish->setObjectName(QStringLiteral("publishProtocol"));
    m_refresh->setObjectName(QStringLiteral("refreshLibrary"));
    m_refresh->setAccessibleName(LabLibraryPanel::tr("Refresh lab library"));
    m_status->setObjectName(QStringLiteral("labLibraryStatus"));
    // The label shows protocol names and error texts. As plain text, any angle brackets in them
    // appear literally instead of being taken for rich text.
    m_status->setTextFormat(Qt::PlainText);
    m_status->setWordWrap(true);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_run);
    buttons->addWidget(m_copy);
    buttons->addStretch();
    buttons->addWidget(m_publish);
    buttons->addWidget(m_refresh);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_table);
    layout->addWidget(m_status);
    layout->addLayout(buttons);

    connect(&m_library, &LabLibrary::protocolsChanged, this, &LabLibraryPanel::fill);
    // The status is set before fill(), so when the library is offline fill() replaces the error
    // with its offline notice. An empty error clears whatever the label said before.
    connect(&m_library, &LabLibrary::refreshed, this, [this](const QString &error) {
        m_status->setText(error.isEmpty() ? QString()
                                          : LabLibraryPanel::tr("The lab library could not be "
                                                                "read: %1")
                                                .arg(error));
        fill();
    });
    connect(&m_library, &LabLibrary::published, this, [this](const QString &name, int revision) {
        m_status->setText(
            LabLibraryPanel::tr("\"%1\" published as version %2.").arg(name).arg(revision));
    });
    connect(&m_library, &LabLibrary::publishFailed, this,
            [this](const QString &name, const QString &error) {
                m_status->setText(
                    LabLibraryPanel::tr("\"%1\" was not published: %2").arg(name, error));
            });
    connect(&m_library, &LabLibrary::publishConflict, this, &LabLibraryPanel::showConflict);
    connect(m_table, &QTableWidget::itemSelectionChanged, this, &LabLibraryPanel::updateButtons);
    // Goes through the button, so a double click does nothing while Run is disabled and otherwise
    // takes the same path as a click.
    connect(m_table, &QTableWidget::cellDoubleClicked, this, [this] { m_run->click(); });
    connect(m_run, &QPushButton::clicked, this, [this] {
        if (const LabProtocol *p = selected(); p && m_hooks.run)
            m_hooks.run(*p);
    });
    connect(m_copy, &QPushButton::clicked, this, [this] {
        const LabProtocol *p = selected();
        // Without a copy hook the click has no effect. The protocol is passed on by pointer, not
        // copied here, and is read again for the message after the hook returns, so the hook must
        // not make the library drop it.
        if (!p || !m_hooks.copy)
            return;
        QString error;
        if (m_hooks.copy(p->protocol, &error))
            m_status->setText(
                LabLibraryPanel::tr("\"%1\" copied to your protocols.").arg(p->protocol.name));
        else
            m_status->setText(error);
    });
    connect(m_publish, &QPushButton::clicked, this, &LabLibraryPanel::publishSelected);
    connect(m_refresh, &QPushButton::clicked, &m_library, &LabLibrary::refresh);
    // Shows what the library already holds and sets the panel's visibility and button states
    // before the first signal arrives.
    fill();
}

const LabProtocol *LabLibraryPanel::selected() const
{
    // Null when no row is selected, and also when the library no longer finds the row's href.
    // Callers must check it even if a row looks highlighted.
    const auto rows = m_table->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return nullptr;
    return m_library.find(m_table->item(rows.first().row(), 0)->data(Qt::UserRole).toString());
}

void LabLibraryPanel::fill()
{
    // Must run before the rows are rewritten, because selected() reads the href from the old
    // cells. The href is kept as a string, since row numbers may shift: a protocol that moves from
    // row 2 to row 3 is selected again in row 3.
    const LabProtocol *was = selected();
    const QString keep = was ? was->href : QString();
    const QList<LabProtocol> &protocols = m_library.protocols();
    m_table->setRowCount(int(protocols.size()));
    int row = 0;
    for (const LabProtocol &p : protocols) {
        // The table takes ownership of the items and deletes those they replace.
        auto *name = new QTableWidgetItem(p.protocol.name);
        name->setData(Qt::UserRole, p.href);
        m_table->setItem(row, 0, name);
        m_table->setItem(row, 1, new QTableWidgetItem(QString::number(p.revision)));
        m_table->setItem(row, 2, new QTableWidgetItem(publishedText(p)));
        // Comes after the row's items are set: selecting a row emits itemSelectionChanged, which
        // leads through updateButtons() to selected(), and that reads the item in column 0.
        if (p.href == keep)
            m_table->selectRow(row);
        ++row;
    }
    if (m_library.isOffline())
        m_status->setText(LabLibraryPanel::tr("Offline: the lab library as last read."));
    // With no library folder set the whole panel disappears, buttons included.
    setVisible(!m_library.folder().isEmpty());
    // Needed although selection changes are connected too: the same row can stay selected while
    // its contents change, and then no signal comes.
    updateButtons();
}

void LabLibraryPanel::updateButtons()
{
    const bool chosen = selected() != nullptr;
    m_run->setEnabled(chosen);
    m_copy->setEnabled(chosen);
}

void LabLibraryPanel::publishSelected()
{
    // A missing hook counts the same as nothing selected.
    const std::optional<Protocol> own = m_hooks.ownSelected ? m_hooks.ownSelected() : std::nullopt;
    if (!own) {
        m_status->setText(LabLibraryPanel::tr("Select one of your protocols to publish it."));
        return;
    }
    // Names are compared without regard to case, so "Buffer Mix" continues "buffer mix". If
    // several match, the last one in the list is used; if none does, the href stays empty.
    QString basedOn;
    for (const LabProtocol &p : m_library.protocols())
        if (p.protocol.name.compare(own->name, Qt::CaseInsensitive) == 0)
            basedOn = p.href;
    m_status->setText(LabLibraryPanel::tr("Publishing \"%1\"...").arg(own->name));
    // Stored before the call to publish(), so that showConflict() finds it however early the
    // conflict is reported.
    m_pending = own;
    m_library.publish(*own, basedOn, m_publisher);
}

void LabLibraryPanel::showConflict(const QString &name, const LabProtocol &theirs)
{
    // The answer comes later, and another publish could replace m_pending while the alert is open.
    // The callback therefore holds its own copy.
    const std::optional<Protocol> mine = m_pending;
    m_status->setText(LabLibraryPanel::tr("\"%1\" was not published.").arg(name));
    const QString who =
        theirs.publishedBy.isEmpty() ? LabLibraryPanel::tr("someone else") : theirs.publishedBy;
    // The revision is filled in first and the two names together in one step, so a percent sign
    // and digit inside a protocol name is not mistaken for a placeholder.
    Sheets::instance().beginAlert(
        window(), LabLibraryPanel::tr("Published Meanwhile"), LabLibraryPanel::tr("Keep Theirs"),
        LabLibraryPanel::tr("Publish Mine as Next Version"), QString(),
        LabLibraryPanel::tr("Version %1 of \"%2\" was published by %3 while you worked on it. "
                            "Yours was not published, and nothing was overwritten.")
            .arg(theirs.revision)
            .arg(name, who),
        [this, mine, theirs](int answer) {
            // Any answer but the alternate button leaves the library as it is.
            if (answer != Sheets::AlternateReturn || !mine)
                return;
            // The next version after theirs, knowing theirs now.
            m_library.publish(*mine, theirs.href, m_publisher);
        });
}
