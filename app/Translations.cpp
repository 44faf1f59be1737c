// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

Translations::Translations(const QLocale &locale)
{
    QLocale::setDefault(locale);
    // Qt's own ("qtbase" holds the standard buttons and dialogs) from the system's folder.
    m_qt = install(locale, QStringLiteral("qtbase"),
                   QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    m_own = install(locale, QStringLiteral("corvantimble"), resourceFolder());
}

Translations::~Translations()
{
    QLocale::setDefault(m_previousDefault);
    for (const auto &translator : m_translators)
        QCoreApplication::removeTranslator(translator.get());
}

bool Translations::install(const QLocale &locale, const QString &name, const QString &folder)
{
    auto translator = std::make_unique<QTranslator>();
    // Tries the locale's UI languages in turn ("de_DE", then "de"); C and English find none.
    if (!translator->load(locale, name, QStringLiteral("_"), folder))
        return false;
    QCoreApplication::installTranslator(translator.get());
    m_translators.push_back(std::move(translator));
    return true;
}
