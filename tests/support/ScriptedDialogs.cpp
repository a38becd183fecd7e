/*
 * Implements the scripted dialog service. Each call appends a Call record with its kind and texts,
 * and each question takes its answer from the front of its own queue. A question that finds its
 * queue empty raises the unexpected count and gets a negative or empty answer. A test can then
 * check both the recorded calls and that nothing it did not foresee was asked.
 */
#include "support/ScriptedDialogs.h"

void ScriptedDialogs::warning(const QString &text, const QString &) { m_calls << Call{QStringLiteral("warning"), text, {}}; }

void ScriptedDialogs::information(const QString &text, const QString &)
{
    m_calls << Call{QStringLiteral("information"), text, {}};
}

bool ScriptedDialogs::confirm(const QString &text, const QString &)
{
    m_calls << Call{QStringLiteral("confirm"), text, {}};
    if (m_confirms.isEmpty()) {
        ++m_unexpected;
        return false;
    }
    return m_confirms.dequeue();
}

// openFile, saveFile and chooseFolder share this one queue, so queued paths must follow the order
// of those calls, whatever their kind.
QString ScriptedDialogs::choice()
{
    if (m_choices.isEmpty()) {
        ++m_unexpected;
        return QString();
    }
    return m_choices.dequeue();
}

QString ScriptedDialogs::openFile(const QString &title, const QString &folder, const QString &filter)
{
    // extra holds the folder and the filter joined by '|', for example "/tmp|*.db".
    m_calls << Call{QStringLiteral("openFile"), title, folder + QLatin1Char('|') + filter};
    return choice();
}

QString ScriptedDialogs::saveFile(const QString &title, const QString &folder, const QString &filter)
{
    m_calls << Call{QStringLiteral("saveFile"), title, folder + QLatin1Char('|') + filter};
    return choice();
}

QString ScriptedDialogs::chooseFolder(const QString &title, const QString &folder)
{
    m_calls << Call{QStringLiteral("chooseFolder"), title, folder};
    return choice();
}

void ScriptedDialogs::messageWindow(const QString &line1, const QString &line2)
{
    m_calls << Call{QStringLiteral("messageWindow"), line1, line2};
}

Dialogs::UpdateAnswer ScriptedDialogs::updatePrompt(const QString &text, const QString &dontAskAgain)
{
    m_calls << Call{QStringLiteral("updatePrompt"), text, dontAskAgain};
    if (m_updates.isEmpty()) {
        ++m_unexpected;
        // An empty queue gives a default-constructed answer.
        return {};
    }
    return m_updates.dequeue();
}

bool ScriptedDialogs::textInput(const QString &title, const QString &label, int maxLength, QString *value)
{
    // Unlike the choices, this call keeps the label as text and the title as extra.
    m_calls << Call{QStringLiteral("textInput"), label, title};
    if (m_texts.isEmpty()) {
        ++m_unexpected;
        return false;
    }
    const QString answer = m_texts.dequeue();
    // A null answer is still taken from the queue and reports Cancel without touching *value. Any
    // other answer is cut to maxLength, so "ABCDEF" with 4 gives "ABCD".
    if (answer.isNull())
        return false;
    if (value)
        *value = answer.left(maxLength);
    return true;
}

QStringList ScriptedDialogs::kinds() const
{
    QStringList out;
    for (const Call &c : m_calls)
        out << c.kind;
    return out;
}

int ScriptedDialogs::count(const QString &kind) const
{
    int n = 0;
    for (const Call &c : m_calls)
        n += c.kind == kind ? 1 : 0;
    return n;
}

void ScriptedDialogs::clear()
{
    m_calls.clear();
    m_confirms.clear();
    m_updates.clear();
    m_choices.clear();
    m_texts.clear();
    // The unexpected count is reset along with the queues, so a test can reuse one instance for
    // several stages.
    m_unexpected = 0;
}
