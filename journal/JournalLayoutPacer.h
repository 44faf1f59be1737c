// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

class QAbstractTextDocumentLayout;
class QTextDocument;

// Lays a document out from the top in short slices, one per turn of the event loop, so that
// a long text never holds the GUI thread for long. Qt's own lazy layout takes ever larger
// steps (up to 200,000 characters, tens of milliseconds each); while a pass runs here, the
// layout's own timer is held back and the slices are asked for by position instead.
class JournalLayoutPacer : public QObject
{
    Q_OBJECT

public:
    explicit JournalLayoutPacer(QObject *parent = nullptr);

    // Starts a pass over doc from its first character (again, if one was running).
    void start(QTextDocument *doc);
    void stop();
    bool isRunning() const { return m_timer.isActive(); }

    // Characters asked for at a time, and how long one turn may lay out.
    static constexpr int kSliceCharacters = 4000;
    static constexpr qint64 kTurnBudgetNs = 4'000'000;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void turn();
    void holdLayoutTimer(QAbstractTextDocumentLayout *layout);

    QTimer m_timer;
    QPointer<QTextDocument> m_doc;
    QPointer<QAbstractTextDocumentLayout> m_held;
    int m_position = 0;
};
