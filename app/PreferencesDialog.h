// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;

// File > Preferences: the host of the maker's web site, and whether it is used (the version
// check at start and the web links of the Help menu). Saved in the settings on OK.
class PreferencesDialog : public QDialog
{
    Q_OBJECT

public:
    explicit PreferencesDialog(QWidget *parent = nullptr);

    // Fills the fields from the settings.
    void load();
    // Whether the fields can be saved; otherwise the reason is shown under the host.
    bool isAcceptable() const;

    void accept() override;

private:
    void growToFit();
    void updateState();

    QCheckBox *m_useHost = nullptr;
    QLineEdit *m_host = nullptr;
    QLabel *m_hostProblem = nullptr;
    QDialogButtonBox *m_buttons = nullptr;
};
