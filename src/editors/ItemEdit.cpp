/*
 * Runs one command-line add, set or delete on a block table through the same rules the windows
 * use. run() makes fresh rules, opens the table and parses every FIELD=VALUE against the
 * definition and the rules' valueError(), all before anything changes. For set and delete it then
 * locates the row by its key. Only after that does it attach the rules, so the Table's hooks apply
 * them during the append, edit, post or delete. An Abort or EngineError detaches the rules,
 * cancels any pending edit and becomes Refused with a message. While run() works,
 * CollectingDialogs stands in so that warnings end up in the error text.
 */
#include "editors/ItemEdit.h"

#include "platform/Dialogs.h"
#include "store/engine/EngineError.h"
#include "store/engine/Table.h"
#include "store/engine/TableDef.h"

namespace {

// Collects what the rules show, so the command line can print it.
class CollectingDialogs : public NonInteractiveDialogs {
public:
    // Holds warning and information texts alike, in the order they were shown. The order matters
    // because run() joins them line by line.
    QStringList warnings;
    void warning(const QString &text, const QString &title) override
    {
        warnings << text;
        NonInteractiveDialogs::warning(text, title);
    }
    // Some refusals are shown as information (a time that is not a time).
    void information(const QString &text, const QString &title) override
    {
        warnings << text;
        NonInteractiveDialogs::information(text, title);
    }
};

class DialogsGuard {
public:
    // Installs the given dialogs for the guard's lifetime and puts the previous one back in the
    // destructor, even when an exception leaves run().
    explicit DialogsGuard(Dialogs *dialogs) : m_previous(&Dialogs::instance()) { Dialogs::install(dialogs); }
    ~DialogsGuard() { Dialogs::install(m_previous); }

private:
    Dialogs *m_previous;
};

bool parseBoolean(const QString &text, bool *value)
{
    // Accepts only true/false/1/0 after trimming and lower-casing, so "TRUE" and " 0 " parse but
    // "yes" does not.
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("true") || t == QLatin1String("1")) {
        *value = true;
        return true;
    }
    if (t == QLatin1String("false") || t == QLatin1String("0")) {
        *value = false;
        return true;
    }
    return false;
}

} // namespace

ItemEdit::ItemEdit(const EditorContext &context, const EditorCatalog::Entry &entry)
    : m_context(context), m_entry(entry)
{
    // Forced to false whatever the caller passed. As a result holdToShow() lets saves through, and
    // HolidayRules explains a full table instead of aborting silently.
    m_context.interactive = false;
}

bool ItemEdit::keyValues(const TableDef &def, const QString &key, QVariantList *values)
{
    const QStringList parts = key.split(QLatin1Char(','));
    // A key needs exactly one comma-separated part per key field: "05,17" fits a two-field key,
    // "05" does not. A table without a key is refused here; locateKey handles that case by
    // position instead.
    if (def.primaryKey.isEmpty() || parts.size() != def.primaryKey.size())
        return false;
    for (int i = 0; i < parts.size(); ++i) {
        const FieldDef &field = def.fields[def.fieldIndex(def.primaryKey[i])];
        // Text key parts are kept as typed, so "05" stays "05". Other kinds are converted to
        // numbers, so "05" becomes 5.
        if (field.kind == FieldKind::Text) {
            values->append(parts[i]);
            continue;
        }
        bool ok = false;
        const qint64 number = parts[i].toLongLong(&ok);
        if (!ok)
            return false;
        values->append(number);
    }
    return true;
}

ItemEdit::Found ItemEdit::locateKey(Table &table, const QString &key)
{
    const TableDef &def = table.definition();
    if (def.primaryKey.isEmpty()) {
        bool ok = false;
        const int position = key.toInt(&ok);
        if (!ok || position < 1)
            return Found::BadKey;
        table.first();
        // Positions count from 1, so key "1" moves by 0 and finds the first row. The row is found
        // only when moveBy reports the full count asked for and the table is not past its end.
        return table.moveBy(position - 1) == position - 1 && !table.eof() ? Found::Yes : Found::No;
    }
    QVariantList values;
    if (!keyValues(def, key, &values))
        return Found::BadKey;
    return table.locate(def.primaryKey, values) ? Found::Yes : Found::No;
}

bool ItemEdit::parse(const TableDef &def, const EditorRules &rules, const QStringList &assignments,
                     QList<Assignment> *parsed)
{
    for (const QString &assignment : assignments) {
        const qsizetype eq = assignment.indexOf(QLatin1Char('='));
        // The test eq <= 0 rejects both a missing '=' (-1) and an empty field name ("=5" gives 0).
        if (eq <= 0) {
            m_error = QStringLiteral("not FIELD=VALUE: %1").arg(assignment);
            return false;
        }
        const QString name = assignment.left(eq).trimmed();
        // The value is everything after the first '=' and is not trimmed, so "NOMBRE=a=b" sets
        // "a=b".
        const QString text = assignment.mid(eq + 1);
        const int index = def.fieldIndex(name);
        if (index < 0) {
            m_error = QStringLiteral("no field %1 in %2").arg(name, m_entry.name);
            return false;
        }
        const FieldDef &field = def.fields[index];
        QVariant value;
        // An empty text leaves the QVariant null, which is how "FIELD=" clears a field.
        if (!text.isEmpty()) {
            switch (field.kind) {
            case FieldKind::Text:
                // The width is measured on the untrimmed text, so surrounding spaces count toward
                // it.
                if (text.size() > field.width) {
                    m_error = QStringLiteral("%1 takes at most %2 characters").arg(field.name).arg(field.width);
                    return false;
                }
                value = text;
                break;
            case FieldKind::Boolean: {
                bool b = false;
                if (!parseBoolean(text, &b)) {
                    m_error = QStringLiteral("%1 takes true or false").arg(field.name);
                    return false;
                }
                value = b;
                break;
            }
            case FieldKind::Integer:
            case FieldKind::AutoInc: {
                bool ok = false;
                // Numbers are trimmed before toInt, so " 12" gives 12. An AutoInc field accepts a
                // typed number like any integer.
                const int n = text.trimmed().toInt(&ok);
                if (!ok) {
                    m_error = QStringLiteral("%1 takes a number: %2").arg(field.name, text);
                    return false;
                }
                value = n;
                break;
            }
            }
        }
        // valueError runs for every assignment, nulls included, so each rules class decides for
        // itself which fields and which nulls it checks.
        const QString why = rules.valueError(field.name, value);
        if (!why.isEmpty()) {
            m_error = QStringLiteral("%1: %2").arg(field.name, why);
            return false;
        }
        // The definition's spelling of the field name is stored, not the one that was typed.
        parsed->append({field.name, value});
    }
    return true;
}

ItemEdit::Result ItemEdit::add(const QStringList &assignments) { return run(QString(), assignments, true, false); }

ItemEdit::Result ItemEdit::set(const QString &key, const QStringList &assignments)
{
    return run(key, assignments, false, false);
}

ItemEdit::Result ItemEdit::remove(const QString &key) { return run(key, {}, false, true); }

ItemEdit::Result ItemEdit::run(const QString &key, const QStringList &assignments, bool adding, bool deleting)
{
    m_error.clear();
    // Tables catalogued with a null factory have no rules and cannot be changed from here.
    if (!m_entry.rules) {
        m_error = QStringLiteral("%1 is only listed and shown").arg(m_entry.name);
        return BadInput;
    }
    CollectingDialogs dialogs;
    DialogsGuard guard(&dialogs);
    // The rules are made fresh on each call, from m_context with interactive already false.
    const std::unique_ptr<EditorRules> rules = m_entry.rules(m_context);
    Table table(m_context.workFolder, m_context.tableFile(m_entry.suffix()));
    try {
        table.open();
        const TableDef &def = table.definition();
        QList<Assignment> parsed;
        // Parsing happens before the key lookup and before attach, so bad input leaves the table
        // untouched.
        if (!parse(def, *rules, assignments, &parsed))
            return BadInput;
        if (!adding) {
            const Found found = locateKey(table, key);
            if (found == Found::BadKey) {
                m_error = QStringLiteral("bad key for %1: %2 (%3)").arg(m_entry.name, key, def.primaryKey.join(QLatin1Char(',')));
                return BadInput;
            }
            if (found == Found::No) {
                m_error = QStringLiteral("no row %1 in %2").arg(key, m_entry.name);
                // A missing row is Refused rather than BadInput, because the key itself was well
                // formed.
                return Refused;
            }
        }
        // The rules are attached only after the lookup, so their hooks fire only for the actual
        // append, edit, post or delete.
        rules->attach(table);
        if (deleting) {
            table.deleteRecord();
        } else {
            if (adding)
                table.append();
            else
                table.edit();
            for (const Assignment &a : parsed) {
                table.setValue(a.field, a.value);
                // fieldLeft runs after each value, just as leaving the field does in a form. Later
                // assignments therefore see the normalisations of earlier ones.
                rules->fieldLeft(table, a.field);
            }
            try {
                table.post();
            } catch (const EngineError &e) {
                // Only a key violation is given the rules' own text, and only when the rules
                // supply one. Any other engine error is rethrown unchanged.
                const QString own = rules->repeatedKeyText();
                if (e.code() == EngineError::KeyViolation && !own.isEmpty())
                    throw EngineError(e.code(), own);
                throw;
            }
        }
        // closeRules runs only after a successful save or delete. detach then leaves the table
        // with no lambdas pointing at rules that are about to be destroyed.
        rules->closeRules();
        rules->detach(table);
    } catch (const Abort &) {
        rules->detach(table);
        // Cancel runs only when the table is open and still in edit or insert. The failure may
        // have come from open() itself, or after the table had already returned to browse.
        if (table.isOpen() && table.state() != Table::State::Browse)
            table.cancel();
        // "refused" is used when the rules abandoned the operation without showing any text.
        m_error = dialogs.warnings.isEmpty() ? QStringLiteral("refused") : dialogs.warnings.join(QLatin1Char('\n'));
        return Refused;
    } catch (const EngineError &e) {
        rules->detach(table);
        if (table.isOpen() && table.state() != Table::State::Browse)
            table.cancel();
        m_error = e.text();
        return Refused;
    }
    return Done;
}
