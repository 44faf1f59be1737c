#include "journal/JournalAutosave.h"

#include <QEvent>
#include <QTabWidget>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

JournalAutosave::JournalAutosave(QTextEdit *journal, std::function<bool()> save, QObject *parent)
    : QObject(parent), m_journal(journal), m_save(std::move(save)), m_quiet(new QTimer(this))
{
    m_quiet->setSingleShot(true);
    m_quiet->setInterval(quietMilliseconds);
    connect(m_quiet, &QTimer::timeout, this, &JournalAutosave::saveIfChanged);
    connect(journal->document(), &QTextDocument::contentsChanged, this, &JournalAutosave::changed);
    journal->installEventFilter(this);
}

void JournalAutosave::watchTabs(QTabWidget *tabs)
{
    if (tabs)
        connect(tabs, &QTabWidget::currentChanged, this, [this] { saveIfChanged(); });
}

void JournalAutosave::changed()
{
    // Every keystroke starts the quiet period again: the save waits for a pause.
    m_quiet->start();
    // The window is known only once the view is shown in one.
    if (!m_window && m_journal && m_journal->window() != m_journal) {
        m_window = m_journal->window();
        m_window->installEventFilter(this);
    }
}

bool JournalAutosave::isPending() const
{
    return m_quiet->isActive();
}

bool JournalAutosave::saveIfChanged()
{
    m_quiet->stop();
    if (!m_journal || !m_journal->document()->isModified())
        return true;
    if (!m_save || !m_save())
        return false; // the store has told the user; the next change tries again
    m_journal->document()->setModified(false);
    return true;
}

bool JournalAutosave::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == m_window && event->type() == QEvent::WindowDeactivate) ||
        (watched == m_journal && event->type() == QEvent::FocusOut))
        saveIfChanged();
    return QObject::eventFilter(watched, event);
}
