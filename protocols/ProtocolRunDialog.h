// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <functional>

class QDoubleSpinBox;
class QLineEdit;

// Asked at Run: the run's label (the date unless the user writes one, such as "clones 3–6")
// and its scale (four samples: every amount times four). Window-modal and answered later, so
// the clock and the experiments go on while it is open.
class ProtocolRunDialog : public QDialog
{
    Q_OBJECT

public:
    using Answer = std::function<void(const QString &label, double scale)>;

    ProtocolRunDialog(QWidget *window, const QString &protocolName, const QString &defaultLabel,
                      bool hasAmounts, Answer answer);

    // Opens one over `window`; it deletes itself when answered.
    static ProtocolRunDialog *ask(QWidget *window, const QString &protocolName,
                                  const QString &defaultLabel, bool hasAmounts, Answer answer);

private:
    QLineEdit *m_label;
    QDoubleSpinBox *m_scale;
};
