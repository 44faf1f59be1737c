// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/UserMessage.h"

#include <QCoreApplication>

// Messages are built as a tree and turned into text only on request. Filling in an argument or
// joining two messages copies and collects parts, leaving the operands unchanged. english() and
// shown() then walk the same tree with a different flag, which is passed down so that nested
// messages follow the same language.
UserMessage UserMessage::arg(const UserMessage &argument) const
{
    UserMessage filled = *this;
    filled.m_arguments.append(argument);
    return filled;
}

UserMessage UserMessage::operator+(const UserMessage &next) const
{
    if (isEmpty())
        return next;
    if (next.isEmpty())
        return *this;
    UserMessage joined;
    joined.m_sequence = true;
    // A sequence on the left is extended, not nested: (a + b) + c holds three parts. A sequence on
    // the right is added as a single part.
    joined.m_arguments = m_sequence ? m_arguments : QList<UserMessage>{*this};
    joined.m_arguments.append(next);
    return joined;
}

QString UserMessage::english() const
{
    return text(false);
}

QString UserMessage::shown() const
{
    return text(true);
}

QString UserMessage::text(bool translated) const
{
    if (m_sequence) {
        QString out;
        for (const UserMessage &part : m_arguments)
            out += part.text(translated);
        return out;
    }
    if (!m_source)
        return m_plain;
    const QString pattern =
        translated ? QCoreApplication::translate(m_context, m_source) : QString::fromUtf8(m_source);
    if (m_arguments.isEmpty())
        return pattern;
    // The arguments go to the markers in the order of their numbers, lowest first.
    int lowest[9];
    int markers = 0;
    // With "%3 of %1" and two arguments, lowest becomes 1, 3: the first argument goes to %1 and
    // the second to %3, wherever a translation places them.
    for (int n = 1; n <= 9 && markers < m_arguments.size(); ++n)
        if (pattern.contains(QLatin1Char('%') + QString::number(n)))
            lowest[markers++] = n;
    QString out;
    out.reserve(pattern.size() + 32);
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('%') && i + 1 < pattern.size() &&
            pattern.at(i + 1) >= QLatin1Char('1') && pattern.at(i + 1) <= QLatin1Char('9')) {
            const int n = pattern.at(i + 1).digitValue();
            int index = -1;
            for (int k = 0; k < markers; ++k)
                if (lowest[k] == n)
                    index = k;
            // A marker without an argument stays in the text as written.
            if (index >= 0) {
                out += m_arguments.at(index).text(translated);
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}
