// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocols/ProtocolRunDialog.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Builds the question asked before a run and hands the answer to a callback instead of returning
// it. ask() creates the dialog on the heap and opens it without blocking the caller. Run passes
// the label and the scale to the callback, Cancel leaves it uncalled, and after either one the
// dialog deletes itself.
ProtocolRunDialog::ProtocolRunDialog(QWidget *window, const QString &protocolName,
                                     const QString &defaultLabel, bool hasAmounts, Answer answer)
    : QDialog(window)
{
    setObjectName(QStringLiteral("protocolRunDialog"));
    setWindowTitle(ProtocolRunDialog::tr("Run \"%1\"").arg(protocolName));
    // Window modality blocks only the parent's windows, so without a parent the dialog has to
    // block the whole application.
    setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    auto *layout = new QVBoxLayout(this);
    auto *intro = new QLabel(
        ProtocolRunDialog::tr("A label tells this run from other runs of \"%1\": it is part of "
                              "the steps' experiment names and of the journal entry.")
            .arg(protocolName));
    intro->setWordWrap(true);
    // Keeps Qt from reading markup in a protocol's name as rich text.
    intro->setTextFormat(Qt::PlainText);
    layout->addWidget(intro);
    auto *form = new QFormLayout;
    m_label = new QLineEdit(defaultLabel);
    m_label->setObjectName(QStringLiteral("protocolRunLabel"));
    m_label->setAccessibleName(ProtocolRunDialog::tr("Run label"));
    // The first key typed replaces the suggested label.
    m_label->selectAll();
    form->addRow(ProtocolRunDialog::tr("&Label:"), m_label);
    m_scale = new QDoubleSpinBox;
    m_scale->setObjectName(QStringLiteral("protocolRunScale"));
    m_scale->setAccessibleName(ProtocolRunDialog::tr("Scale of the amounts"));
    // The lower bound keeps the scale above zero, as reading the runs file back requires.
    m_scale->setRange(0.01, 10000);
    m_scale->setDecimals(2);
    m_scale->setValue(1);
    m_scale->setPrefix(QStringLiteral("× "));
    // A disabled box keeps its 1, so a protocol without amounts is answered with scale 1.
    m_scale->setEnabled(hasAmounts);
    form->addRow(ProtocolRunDialog::tr("&Scale amounts:"), m_scale);
    layout->addLayout(form);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(ProtocolRunDialog::tr("Run"));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("protocolRunStart"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The lambda owns its copies of the callback and the default label, because it runs long after
    // the constructor has returned.
    connect(this, &QDialog::accepted, this, [this, answer = std::move(answer), defaultLabel] {
        const QString label = m_label->text().trimmed();
        // A label of blanks counts as none and falls back to the default.
        answer(label.isEmpty() ? defaultLabel : label, m_scale->value());
    });
    // finished comes after Run and Cancel alike; the deferred delete leaves the fields readable
    // for the accepted handler.
    connect(this, &QDialog::finished, this, &QObject::deleteLater);
}

ProtocolRunDialog *ProtocolRunDialog::ask(QWidget *window, const QString &protocolName,
                                          const QString &defaultLabel, bool hasAmounts,
                                          Answer answer)
{
    auto *dialog =
        new ProtocolRunDialog(window, protocolName, defaultLabel, hasAmounts, std::move(answer));
    // open() returns at once, so the pointer given back holds only until the dialog has closed and
    // been deleted.
    dialog->open();
    return dialog;
}
