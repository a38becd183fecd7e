/*
 * Keeps the one installed Dialogs service in a function-local static pointer, and instance returns
 * it or, when none is installed, a lazily built NonInteractiveDialogs fallback. The base class
 * supplies default update-prompt and text-input answers for implementations that have nobody to
 * ask. NonInteractiveDialogs records every text as "kind: text" and answers questions with its
 * preset answer.
 */
#include "platform/Dialogs.h"

#include <QTextStream>

namespace {
Dialogs *&installed()
{
    // A function-local static is initialised on first use, so install and instance work even
    // during static initialisation.
    static Dialogs *current = nullptr;
    return current;
}
} // namespace

Dialogs &Dialogs::instance()
{
    // Built with the default arguments: questions are answered No and nothing is echoed.
    static NonInteractiveDialogs fallback;
    return installed() ? *installed() : fallback;
}

void Dialogs::install(Dialogs *dialogs) { installed() = dialogs; }

Dialogs::UpdateAnswer Dialogs::updatePrompt(const QString &text, const QString &)
{
    UpdateAnswer answer;
    // The plain question decides ok, and dontAskAgain stays false.
    answer.ok = confirm(text);
    return answer;
}

bool Dialogs::textInput(const QString &, const QString &, int, QString *)
{
    return false;
}

void NonInteractiveDialogs::record(const QString &kind, const QString &text)
{
    m_shown << kind + QLatin1String(": ") + text;
    if (m_echo)
        QTextStream(stderr) << kind << ": " << text << "\n";
}

void NonInteractiveDialogs::warning(const QString &text, const QString &) { record(QStringLiteral("warning"), text); }
void NonInteractiveDialogs::information(const QString &text, const QString &) { record(QStringLiteral("information"), text); }

bool NonInteractiveDialogs::confirm(const QString &text, const QString &)
{
    // The answer is recorded with the question, as in "question: Delete? [no]".
    record(QStringLiteral("question"), text + (m_confirmAnswer ? QStringLiteral(" [yes]") : QStringLiteral(" [no]")));
    return m_confirmAnswer;
}

void NonInteractiveDialogs::messageWindow(const QString &line1, const QString &line2)
{
    // Both lines are kept as one entry, joined by a space.
    record(QStringLiteral("message"), line1 + QLatin1Char(' ') + line2);
}
