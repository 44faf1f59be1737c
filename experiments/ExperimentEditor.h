// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/EditorSession.h"
#include "experiments/ExperimentLength.h"
#include "formats/CalendarDate.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <memory>

class Drawer;
class Experiment;
class ExperimentList;
class ProjectList;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStatusBar;
class QWidget;

namespace Ui {
class ExperimentEditor;
}

// The experiment editor in the drawer: a new experiment's name, description, project, length
// and logging, or a running one's changes. The length in days, hours and minutes and the
// clock time it ends at follow each other as the user types. Start adds the experiment to the
// list; Update writes the fields the user changed to the record it edits, known by its key.
class ExperimentEditor : public QObject
{
    Q_OBJECT

public:
    ExperimentEditor(ExperimentList *list, ProjectList *projects, Drawer *drawer,
                     QStatusBar *statusBar, QObject *parent = nullptr);
    ~ExperimentEditor() override;

    QWidget *view() const { return m_view; }
    bool isEditing() const { return m_session.isEditing(); }
    // The key of the record being edited; null while none is.
    const CalendarDate &editedKey() const { return m_editedKey; }

    // Which fields of the editor the user changed: the other side follows.
    enum class ChangedFields { Length, EndTime };

    // The shell's new and edit commands; the table's double-click.
    void prepareNew();
    void prepareEdit(const CalendarDate &key);
    void doubleClicked(const CalendarDate &key);
    void cancelNew();
    // Start or Update.
    void newExperiment();
    void clearFields();
    void checkStartButton();
    void controlTextDidChange(QLineEdit *field);
    void updateTimeFields(ChangedFields changed);

signals:
    // Start added this experiment, or Update changed it: the page shows it.
    void started(const CalendarDate &key);

private:
    void populateFields(const Experiment &record);
    void stepped(QSpinBox *stepper, QLineEdit *field);
    void setLengthFields(qint64 days, qint64 hours, qint64 minutes);
    ExperimentLength::Length typedLength() const;
    QStringList lengthFieldTexts() const;
    void showStatus(const QString &message);

    ExperimentList *m_list;
    QStatusBar *m_statusBar;
    QPointer<QWidget> m_view;
    std::unique_ptr<Ui::ExperimentEditor> m_ui;
    EditorSession m_session;
    // The record being edited, by its key: it may leave the list meanwhile.
    CalendarDate m_editedKey;
    // The fields as an edit filled them in: an Update writes those the user changed, and one
    // that left the length keeps the stop.
    struct Shown
    {
        QString name;
        QString description;
        QString project;
        bool logging = false;
    };
    Shown shownFields() const;
    Shown m_shownForEdit;
    QStringList m_lengthShownForEdit;
};
