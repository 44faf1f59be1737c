// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLocale>
#include <QTranslator>
#include <memory>
#include <vector>

class QCoreApplication;

// The program's translations for a locale: its own texts (built into the program from
// translations/*.ts) and Qt's for the standard dialogs and buttons. Installed on the
// application while this lives; a locale without a translation leaves the English texts.
// The locale is also the default QLocale meanwhile: the window's day and month names.
class Translations
{
public:
    explicit Translations(const QLocale &locale = QLocale::system());
    ~Translations();
    Translations(const Translations &) = delete;
    Translations &operator=(const Translations &) = delete;

    // Whether the program's own texts are translated (Qt's may be, even when these are not).
    bool hasOwnTranslation() const { return m_own; }
    bool hasQtTranslation() const { return m_qt; }

    // Where the program's own translations live inside it.
    static QString resourceFolder() { return QStringLiteral(":/i18n"); }

private:
    bool install(const QLocale &locale, const QString &name, const QString &folder);

    std::vector<std::unique_ptr<QTranslator>> m_translators;
    QLocale m_previousDefault;
    bool m_own = false;
    bool m_qt = false;
};
