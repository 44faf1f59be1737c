// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocols/ProtocolEditor.h"

#include "common/ProjectPopUp.h"
#include "formats/Clock.h"
#include "projects/ProjectList.h"
#include "protocols/ProtocolLibrary.h"
#include "protocols/ProtocolText.h"
#include "ui_ProtocolEditor.h"

#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <algorithm>

namespace {

// Fills, checks and saves the form for one protocol, with the step table as the working copy:
// nothing reaches the library before save() has read back every row. The session object opens and
// closes the form through callbacks that clear the fields and forget m_editedKey, the key of the
// stored protocol that a save updates and a restore reads from. setStepRow() writes a row and
// readStepRow() reads it, so both depend on the column order below, whose last entry is the number
// of columns. Problems are reported through the status and alert callbacks, which are tested
// before each call because they may be unset.
enum StepColumn { StepName, StepLength, StepAmounts, StepNote, StepWait, StepColumns };

// The separator matters: readStepRow() splits the cell at ";" and trims each part, so what is
// joined here can be read back as separate amounts.
QString amountsText(const std::vector<ProtocolAmount> &amounts)
{
    QStringList parts;
    for (const ProtocolAmount &a : amounts)
        parts << a.text();
    return parts.join(QStringLiteral("; "));
}

} // namespace

ProtocolEditor::ProtocolEditor(ProtocolLibrary *library, Drawer *drawer, ProjectList *projects,
                               QObject *parent)
    : QObject(parent), m_library(library),
      m_session({ProtocolEditor::tr("New protocol:"), ProtocolEditor::tr("Add"),
                 ProtocolEditor::tr("Edit protocol:"), ProtocolEditor::tr("Update")})
{
    // Must come first: the session is handed pointers to widgets that exist only once the
    // interface is built.
    buildInterface();
    m_session.drawer = drawer;
    m_session.editorView = m_view;
    m_session.title = m_ui->protocolEditorTitle;
    m_session.startButton = m_ui->protocolSaveButton;
    m_session.nameField = m_ui->protocolName;
    m_session.clearFields = [this] { clearFields(); };
    // A null key means that no stored protocol is being edited.
    m_session.forgetItem = [this] { m_editedKey = CalendarDate(); };
    if (projects)
        ProjectPopUp::bind(m_ui->protocolProject, projects);
    // Starts the form as an empty new protocol, with saving disabled until a name is typed.
    clearFields();
    // A protocol deleted elsewhere while it is edited: the editor has nothing to save into.
    connect(m_library, &ProtocolLibrary::protocolRemoved, this, [this](const CalendarDate &key) {
        // Only an edit of the removed protocol itself is cancelled. A new protocol being written,
        // or an edit of another one, stays open.
        if (m_session.isEditing() && !m_editedKey.isNull() && m_editedKey.compare(key) == 0)
            m_session.cancel();
    });
}

ProtocolEditor::~ProtocolEditor()
{
    // The view is created without a parent, so the editor deletes it, and the widgets inside go
    // with it.
    delete m_view;
}

void ProtocolEditor::buildInterface()
{
    m_ui = std::make_unique<Ui::ProtocolEditor>();
    m_view = new QWidget;
    m_view->setObjectName(QStringLiteral("drawerProtocol"));
    m_ui->setupUi(m_view);
    // The drawer's stack sizes itself to its largest view: this editor must not force the
    // other editors' drawer to grow.
    m_view->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    // The six step buttons stand in two rows of three: in one row they are wider than the
    // drawer, which would squeeze them until their texts are cut.
    QHBoxLayout *row = m_ui->protocolStepButtons;
    auto *grid = new QGridLayout;
    grid->setObjectName(row->objectName());
    const QList<QPushButton *> buttons = {m_ui->protocolAddStep,       m_ui->protocolRemoveStep,
                                          m_ui->protocolMoveStepUp,    m_ui->protocolMoveStepDown,
                                          m_ui->protocolDuplicateStep, m_ui->protocolPasteSteps};
    // Three buttons to a row: index 4, Duplicate, lands in row 1, column 1. Each button leaves the
    // old row before the grid takes it, so that no two layouts manage the same widget.
    for (int i = 0; i < buttons.size(); ++i) {
        row->removeWidget(buttons[i]);
        grid->addWidget(buttons[i], i / 3, i % 3);
    }
    auto *editorLayout = m_ui->ProtocolEditorLayout;
    // The position is read while the old row is still in place. The grid goes in at that index and
    // pushes the row down by one; once the row is removed, at + 1 is the place just below the
    // grid, where the versions go.
    const int at = editorLayout->indexOf(row);
    editorLayout->insertLayout(at, grid);
    editorLayout->removeItem(row);
    // removeItem() only detaches the layout, so it is deleted here, and the pointer in m_ui is
    // cleared so that it does not dangle.
    delete row;
    m_ui->protocolStepButtons = nullptr;

    // The versions: a pop-up of the history and a button that brings one back.
    auto *versions = new QHBoxLayout;
    auto *label = new QLabel(ProtocolEditor::tr("Version:"));
    m_versions = new QComboBox;
    m_versions->setObjectName(QStringLiteral("protocolVersions"));
    m_versions->setAccessibleName(ProtocolEditor::tr("Versions"));
    label->setBuddy(m_versions);
    m_restore = new QPushButton(ProtocolEditor::tr("Restore"));
    m_restore->setObjectName(QStringLiteral("protocolRestoreVersion"));
    versions->addWidget(label);
    versions->addWidget(m_versions, 1);
    versions->addWidget(m_restore);
    editorLayout->insertLayout(at + 1, versions);
    connect(m_restore, &QPushButton::clicked, this, &ProtocolEditor::restoreVersion);
    // Index 0 is the current version or "New", and -1 is an empty list; neither can be restored.
    connect(m_versions, &QComboBox::currentIndexChanged, this,
            [this](int index) { m_restore->setEnabled(index > 0); });

    QTableWidget *steps = m_ui->protocolSteps;
    steps->setColumnCount(StepColumns);
    steps->setHorizontalHeaderLabels({ProtocolEditor::tr("Step"), ProtocolEditor::tr("Length"),
                                      ProtocolEditor::tr("Amounts"), ProtocolEditor::tr("Note"),
                                      ProtocolEditor::tr("Wait for me")});
    // The columns fit their titles and steps in any font; the note takes the rest.
    steps->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Has to follow the call for the whole header, which would otherwise set the note column back
    // to fitting its contents.
    steps->horizontalHeader()->setSectionResizeMode(StepNote, QHeaderView::Stretch);
    steps->verticalHeader()->hide();
    steps->horizontalHeaderItem(StepLength)
        ->setToolTip(ProtocolEditor::tr("Empty for a checklist step that you tick off"));

    connect(m_ui->protocolSaveButton, &QPushButton::clicked, this, &ProtocolEditor::save);
    connect(m_ui->protocolCancelButton, &QPushButton::clicked, this, &ProtocolEditor::cancel);
    connect(m_ui->protocolAddStep, &QPushButton::clicked, this, &ProtocolEditor::addStep);
    connect(m_ui->protocolRemoveStep, &QPushButton::clicked, this, &ProtocolEditor::removeStep);
    connect(m_ui->protocolMoveStepUp, &QPushButton::clicked, this, &ProtocolEditor::moveStepUp);
    connect(m_ui->protocolMoveStepDown, &QPushButton::clicked, this, &ProtocolEditor::moveStepDown);
    connect(m_ui->protocolDuplicateStep, &QPushButton::clicked, this,
            &ProtocolEditor::duplicateStep);
    connect(m_ui->protocolPasteSteps, &QPushButton::clicked, this, &ProtocolEditor::pasteSteps);
    // A name of blanks only keeps the button disabled, by the same trimmed test that save()
    // applies.
    connect(m_ui->protocolName, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_ui->protocolSaveButton->setEnabled(!text.trimmed().isEmpty());
    });
}

void ProtocolEditor::prepareNew()
{
    m_session.prepareNew();
}

void ProtocolEditor::prepareEdit(const CalendarDate &key)
{
    const Protocol *protocol = m_library->protocol(key);
    // The first argument tells the session whether the protocol was found. The callback
    // dereferences the pointer, so it may run only if that is true and while the library still
    // holds the entry. The key is set inside it, so a call that never runs the callback leaves
    // m_editedKey alone.
    m_session.prepareEdit(protocol != nullptr, [this, protocol, key] {
        m_editedKey = key;
        populate(*protocol);
    });
}

void ProtocolEditor::doubleClicked(const CalendarDate &key)
{
    m_session.doubleClicked([this, key] { prepareEdit(key); });
}

void ProtocolEditor::clearFields()
{
    m_ui->protocolName->clear();
    m_ui->protocolDescription->clear();
    ProjectPopUp::selectFirst(m_ui->protocolProject);
    m_ui->protocolSteps->setRowCount(0);
    // Set explicitly because clearing a name that is already empty emits no textChanged.
    // populate() sets the button for the same reason when the name stays the same.
    m_ui->protocolSaveButton->setEnabled(false);
    showHistory(nullptr);
}

void ProtocolEditor::populate(const Protocol &protocol)
{
    m_ui->protocolName->setText(protocol.name);
    m_ui->protocolDescription->setText(protocol.description);
    ProjectPopUp::selectTitle(m_ui->protocolProject, protocol.project);
    setSteps(protocol.steps);
    m_ui->protocolSaveButton->setEnabled(!protocol.name.trimmed().isEmpty());
    showHistory(&protocol);
}

// Lists the current version first, then the history from its last entry to its first: version 3
// with history 1, 2 shows 3, 2, 1. Each entry carries its version number as item data, which
// restoreVersion() reads, so the shown text can change freely.
void ProtocolEditor::showHistory(const Protocol *protocol)
{
    m_versions->clear();
    if (!protocol) {
        m_versions->addItem(ProtocolEditor::tr("New"), 0);
    } else {
        // A version without a date shows its number alone, with no trailing comma.
        auto dateText = [](const CalendarDate &date) {
            return date.isNull() ? QString() : QStringLiteral(", ") + date.shortDateTimeShown();
        };
        m_versions->addItem(ProtocolEditor::tr("%1 (this one)%2")
                                .arg(protocol->version)
                                .arg(dateText(protocol->versionDate)),
                            protocol->version);
        for (auto it = protocol->history.rbegin(); it != protocol->history.rend(); ++it)
            m_versions->addItem(QStringLiteral("%1%2").arg(it->number).arg(dateText(it->date)),
                                it->number);
    }
    // With a single entry there is nothing to choose from.
    m_versions->setEnabled(m_versions->count() > 1);
    m_restore->setEnabled(false);
}

// Loads an earlier version into the fields without storing it; the library changes only when
// save() runs. The name field is left as it is, since only description, project and steps are
// taken from the version.
void ProtocolEditor::restoreVersion()
{
    const Protocol *protocol = m_library->protocol(m_editedKey);
    if (!protocol)
        return;
    const ProtocolVersion *v = protocol->versionNumbered(m_versions->currentData().toInt());
    if (!v)
        return;
    m_ui->protocolDescription->setText(v->description);
    ProjectPopUp::selectTitle(m_ui->protocolProject, v->project);
    setSteps(v->steps);
    if (status)
        status(ProtocolEditor::tr("Version %1 is in the editor; save to make it the current "
                                  "version.")
                   .arg(v->number));
}

void ProtocolEditor::setSteps(const std::vector<ProtocolStep> &steps)
{
    // Dropping all rows also deletes their items, so steps from the previous protocol cannot
    // remain.
    m_ui->protocolSteps->setRowCount(0);
    for (const ProtocolStep &step : steps) {
        const int row = m_ui->protocolSteps->rowCount();
        m_ui->protocolSteps->insertRow(row);
        setStepRow(row, step);
    }
}

void ProtocolEditor::setStepRow(int row, const ProtocolStep &step)
{
    QTableWidget *steps = m_ui->protocolSteps;
    steps->setItem(row, StepName, new QTableWidgetItem(step.name));
    // A checklist step shows an empty length, which readStepRow() turns back into 0 seconds.
    steps->setItem(row, StepLength,
                   new QTableWidgetItem(step.isChecklist() ? QString()
                                                           : ProtocolLength::format(step.seconds)));
    steps->setItem(row, StepAmounts, new QTableWidgetItem(amountsText(step.amounts)));
    steps->setItem(row, StepNote, new QTableWidgetItem(step.note));
    auto *wait = new QTableWidgetItem;
    // The flags leave out editing, so the cell offers a check box but no text entry.
    wait->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    wait->setCheckState(step.waitForMe ? Qt::Checked : Qt::Unchecked);
    steps->setItem(row, StepWait, wait);
}

// Reads one row into step, and returns false with a message in error at the first problem. The
// name is filled in before any check, because save() looks at it even after a failure. Messages
// count rows from 1.
bool ProtocolEditor::readStepRow(int row, ProtocolStep *step, QString *error) const
{
    QTableWidget *steps = m_ui->protocolSteps;
    auto text = [steps, row](int column) {
        // A cell may have no item at all; it then reads as empty text.
        const QTableWidgetItem *item = steps->item(row, column);
        return item ? item->text().trimmed() : QString();
    };
    step->name = text(StepName);
    step->note = text(StepNote);
    const QTableWidgetItem *wait = steps->item(row, StepWait);
    step->waitForMe = wait && wait->checkState() == Qt::Checked;
    if (step->name.isEmpty()) {
        *error = ProtocolEditor::tr("Step %1 has no name.").arg(row + 1);
        return false;
    }
    const QString length = text(StepLength);
    // An empty cell means 0, a checklist step. From the parser, -2 means too long and has its own
    // message; any other negative value means the text is not a length. The test for -2 must
    // therefore come before the general one.
    step->seconds = length.isEmpty() ? 0 : ProtocolLength::parseChecked(length);
    if (step->seconds == -2) {
        *error = ProtocolEditor::tr("Step %1 (\"%2\") is too long: a step lasts at most %3.")
                     .arg(row + 1)
                     .arg(step->name, ProtocolLength::format(ProtocolLength::kMaxSeconds));
        return false;
    }
    if (step->seconds < 0) {
        *error = ProtocolEditor::tr("Step %1 (\"%2\") has no length such as \"10 min\", "
                                    "\"1 h 30 min\", \"90 s\" or \"2:30\"; leave it empty for a "
                                    "checklist step.")
                     .arg(row + 1)
                     .arg(step->name);
        return false;
    }
    step->amounts.clear();
    for (const QString &part : text(StepAmounts).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // SkipEmptyParts drops only parts of zero length. In "P1 buffer 250 µl; ;" the blank
        // between the semicolons is still a part, and is skipped here rather than reported as a
        // faulty amount.
        if (part.trimmed().isEmpty())
            continue;
        const std::optional<ProtocolAmount> amount = ProtocolText::parseAmount(part);
        if (!amount) {
            *error = ProtocolEditor::tr("Step %1 (\"%2\"): the amount \"%3\" has no number, such "
                                        "as \"P1 buffer 250 µl\".")
                         .arg(row + 1)
                         .arg(step->name, part.trimmed());
            return false;
        }
        step->amounts.push_back(*amount);
    }
    return true;
}

// Builds a complete protocol from the fields before touching the library, so a faulty row or an
// empty step list leaves the stored data unchanged and the form open.
void ProtocolEditor::save()
{
    Protocol protocol;
    protocol.name = m_ui->protocolName->text().trimmed();
    protocol.description = m_ui->protocolDescription->text();
    protocol.project = ProjectPopUp::selectedTitle(m_ui->protocolProject);
    if (protocol.name.isEmpty())
        return;
    for (int row = 0; row < m_ui->protocolSteps->rowCount(); ++row) {
        ProtocolStep step;
        QString error;
        if (!readStepRow(row, &step, &error)) {
            // The editor stays open with the faulty step selected; nothing is stored.
            m_ui->protocolSteps->setCurrentCell(row, step.name.isEmpty() ? StepName : StepLength);
            if (status)
                status(error);
            if (alert)
                alert(ProtocolEditor::tr("The protocol cannot be saved"), error);
            return;
        }
        protocol.steps.push_back(step);
    }
    if (protocol.steps.empty()) {
        if (alert)
            alert(ProtocolEditor::tr("The protocol cannot be saved"),
                  ProtocolEditor::tr("A protocol needs at least one step: add one, or paste a "
                                     "step list."));
        return;
    }
    if (m_session.isEditing()) {
        const ProtocolLibrary::Updated updated = m_library->update(m_editedKey, protocol);
        // The text in the form is not added as a new protocol in this case; the session still ends
        // below.
        if (updated.change == ProtocolLibrary::Change::Missing) {
            if (status)
                status(ProtocolEditor::tr("The protocol you were editing was deleted; nothing "
                                          "was changed."));
        } else if (updated.change == ProtocolLibrary::Change::NewVersion && status) {
            // Looked up again because the version number is set in the library's copy, not in the
            // local one built from the form.
            if (const Protocol *p = m_library->protocol(m_editedKey))
                status(ProtocolEditor::tr("Saved \"%1\" as version %2; the earlier versions "
                                          "are kept.")
                           .arg(p->name)
                           .arg(p->version));
        }
    } else {
        m_library->add(std::move(protocol));
    }
    // Reached after an update, a missing protocol and an add alike; the refused saves have
    // returned before this.
    m_session.cancel();
}

void ProtocolEditor::cancel()
{
    m_session.cancel();
}

int ProtocolEditor::selectedStep() const
{
    // Gives -1 when no cell is current; the callers rely on that.
    return m_ui->protocolSteps->currentRow();
}

void ProtocolEditor::addStep()
{
    QTableWidget *steps = m_ui->protocolSteps;
    // Inserts below the selected step, or at the end if none is selected. The default name counts
    // rows, not position: with three steps and the first selected, the new one is in second place
    // but is called "Step 4".
    const int row = selectedStep() >= 0 ? selectedStep() + 1 : steps->rowCount();
    steps->insertRow(row);
    ProtocolStep step;
    step.name = ProtocolEditor::tr("Step %1").arg(steps->rowCount());
    step.seconds = 10 * 60;
    setStepRow(row, step);
    steps->setCurrentCell(row, StepName);
    steps->editItem(steps->item(row, StepName));
}

void ProtocolEditor::removeStep()
{
    const int row = selectedStep();
    if (row < 0)
        return;
    m_ui->protocolSteps->removeRow(row);
    // The step that moves up into the gap becomes current, so repeated removals work down the
    // list. Removing the last of three steps gives min(2, 1) = 1, the new last row; removing the
    // only step gives -1, which names no row.
    m_ui->protocolSteps->setCurrentCell(std::min(row, m_ui->protocolSteps->rowCount() - 1),
                                        StepName);
}

// Swaps the two rows cell by cell and keeps the moved step current, so that the button can be
// pressed repeatedly.
void ProtocolEditor::moveStep(int from, int to)
{
    QTableWidget *steps = m_ui->protocolSteps;
    // Catches the ends of the table and a missing selection: moving the first row up asks for -1,
    // moving the last one down asks for rowCount(), and no selection gives from = -1.
    if (from < 0 || to < 0 || from >= steps->rowCount() || to >= steps->rowCount())
        return;
    const int column = std::max(0, steps->currentColumn());
    for (int c = 0; c < StepColumns; ++c) {
        // Both items are taken out before either is put back, because setItem() deletes the item
        // it replaces and refuses one that a table still owns.
        QTableWidgetItem *a = steps->takeItem(from, c);
        QTableWidgetItem *b = steps->takeItem(to, c);
        steps->setItem(from, c, b);
        steps->setItem(to, c, a);
    }
    steps->setCurrentCell(to, column);
}

void ProtocolEditor::moveStepUp()
{
    moveStep(selectedStep(), selectedStep() - 1);
}

void ProtocolEditor::moveStepDown()
{
    moveStep(selectedStep(), selectedStep() + 1);
}

void ProtocolEditor::duplicateStep()
{
    const int row = selectedStep();
    if (row < 0)
        return;
    QTableWidget *steps = m_ui->protocolSteps;
    steps->insertRow(row + 1);
    // clone() copies flags and check state along with the text, so the copy keeps its "Wait for
    // me" box.
    for (int c = 0; c < StepColumns; ++c)
        if (const QTableWidgetItem *item = steps->item(row, c))
            steps->setItem(row + 1, c, item->clone());
    steps->setCurrentCell(row + 1, StepName);
}

// Adds all the steps of the text or none: the table is touched only after the whole list has
// parsed. Steps go to the end whatever row is selected, unlike in addStep(). The error pointer may
// be null.
bool ProtocolEditor::appendStepList(const QString &text, QString *error)
{
    const ProtocolText::StepsResult parsed = ProtocolText::parseStepList(text);
    QString why = parsed.error.shown();
    // Text that parses without error but holds no steps is refused too, so at least one row is
    // added below and the last row index is valid.
    if (parsed.ok() && parsed.steps.empty())
        why = ProtocolEditor::tr("There is no step list to paste: write one step a line, "
                                 "such as \"Lyse 10 min\".");
    if (!why.isEmpty()) {
        if (error)
            *error = why;
        return false;
    }
    QTableWidget *steps = m_ui->protocolSteps;
    for (const ProtocolStep &step : parsed.steps) {
        const int row = steps->rowCount();
        steps->insertRow(row);
        setStepRow(row, step);
    }
    steps->setCurrentCell(steps->rowCount() - 1, StepName);
    return true;
}

void ProtocolEditor::pasteSteps()
{
    QString error;
    // The append stands first in the condition, so the steps are pasted even when no alert
    // callback is set.
    if (!appendStepList(QGuiApplication::clipboard()->text(), &error) && alert)
        alert(ProtocolEditor::tr("No steps were pasted"), error);
}
