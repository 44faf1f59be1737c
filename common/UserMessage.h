// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

// A message that both the window and scripts receive: a script reads it in English, the
// window shows it in the user's language. Messages are made with userMessage("Context",
// "Source text with %1"), which lupdate reads as a translatable text of that context; the
// arguments are plain texts (a path, a server's own words) or messages in turn.
class UserMessage
{
public:
    UserMessage() = default;
    // A text that is shown as it is in every language.
    UserMessage(const QString &plain) : m_plain(plain) {} // NOLINT: a plain text is a message
    UserMessage(const char *context, const char *source) : m_context(context), m_source(source) {}

    // Fills the lowest-numbered %1..%9 still open, as QString::arg does, but in one pass at
    // the end, so that an argument's own "%1" is never filled. Only a message made with
    // userMessage() has markers; fill the parts before joining them with +.
    UserMessage arg(const UserMessage &argument) const;
    UserMessage arg(const QString &argument) const { return arg(UserMessage(argument)); }
    UserMessage arg(qint64 number) const { return arg(QString::number(number)); }

    // Two messages one after the other (a sentence added to another, with its own blank).
    UserMessage operator+(const UserMessage &next) const;
    UserMessage &operator+=(const UserMessage &next) { return *this = *this + next; }

    bool isEmpty() const { return !m_source && !m_sequence && m_plain.isEmpty(); }
    // For scripts and logs.
    QString english() const;
    // For the window, in the installed translation.
    QString shown() const;

private:
    QString text(bool translated) const;

    const char *m_context = nullptr;
    const char *m_source = nullptr;
    QString m_plain;
    bool m_sequence = false; // the arguments in a row, with no text of its own
    QList<UserMessage> m_arguments;
};

inline UserMessage userMessage(const char *context, const char *source)
{
    return UserMessage(context, source);
}
