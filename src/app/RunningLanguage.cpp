/*
 * Keeps at most one Qt translator installed for the running language, in a function-local static
 * that is replaced when the locale changes. switchTo sets the language file's language, reloads
 * the message table and then updates this translator.
 */
#include "app/RunningLanguage.h"

#include "frame/Lang.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace {

// The installed translator and the locale it was loaded for; an empty locale means none is
// installed.
struct Loaded {
    std::unique_ptr<QTranslator> translator;
    QString locale;
};

Loaded &loaded()
{
    static Loaded l;
    return l;
}

void unload()
{
    Loaded &l = loaded();
    if (l.translator)
        QCoreApplication::removeTranslator(l.translator.get());
    l.translator.reset();
    l.locale.clear();
}

} // namespace

namespace RunningLanguage {

QString qtLocaleOf(const QString &language)
{
    const QString named = Lang::file().text(language, QStringLiteral("LANG_QT_LOCALE"), QString()).trimmed();
    if (!named.isEmpty())
        return named;
    // A language file written before the key existed still gets Qt's
    // texts for the languages the program ships.
    return language.trimmed().compare(QLatin1String("SPANISH"), Qt::CaseInsensitive) == 0 ? QStringLiteral("es")
                                                                                          : QStringLiteral("en");
}

bool loadQtTranslation(const QString &language)
{
    const QString locale = qtLocaleOf(language);
    // The locale already loaded needs no reload.
    if (!locale.isEmpty() && locale == loaded().locale)
        return true;
    unload();
    // Any "en..." locale, or none, ends with no translator, because Qt's built-in texts are
    // English; the earlier one is already removed, so switching from Spanish to English drops it.
    if (locale.isEmpty() || locale.startsWith(QLatin1String("en"), Qt::CaseInsensitive))
        return true;
    auto translator = std::make_unique<QTranslator>();
    // On failure nothing is installed, since unload() has already run.
    if (!translator->load(QStringLiteral("qtbase_") + locale, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(translator.get());
    loaded().translator = std::move(translator);
    loaded().locale = locale;
    return true;
}

void switchTo(const QString &language)
{
    Lang::setLanguage(language);
    Lang::loadMessages();
    loadQtTranslation(language);
}

} // namespace RunningLanguage
