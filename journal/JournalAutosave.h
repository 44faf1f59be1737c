#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class QTabWidget;
class QTextEdit;
class QTimer;

// Saves the journal as the user writes, so that a crash, a kill or a power cut loses at most
// the last couple of seconds of typing: a short while after the typing stops, when the
// window loses focus and when another page is shown. Only a journal changed since the last
// save is written. The save itself is the caller's (the journal page's store); a successful
// save marks the document unmodified.
class JournalAutosave : public QObject
{
    Q_OBJECT

public:
    static constexpr int quietMilliseconds = 2000;

    JournalAutosave(QTextEdit *journal, std::function<bool()> save, QObject *parent = nullptr);

    // Showing another page of the tabs saves the journal.
    void watchTabs(QTabWidget *tabs);

    // Saves when the journal changed since the last save. Returns whether it is saved now.
    // What the quiet timer, the focus loss and the page switch call.
    bool saveIfChanged();
    // Whether a save is waiting for the typing to pause.
    bool isPending() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void changed();

    QPointer<QTextEdit> m_journal;
    std::function<bool()> m_save;
    QTimer *m_quiet;
    QPointer<QObject> m_window;
};
