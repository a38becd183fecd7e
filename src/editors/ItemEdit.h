#pragma once

#include "editors/EditorCatalog.h"

#include <QStringList>
#include <QVariantList>

class Table;
struct TableDef;

// What `veltrona-cli item add|set|delete` does to one block table: the
// editor's own rules attached to a Table, the fields set as if each had been
// typed and left, then the save or the delete. A refusal of the rules keeps
// the table as it was.
class ItemEdit {
public:
    enum Result { Done = 0, Refused = 1, BadInput = 2 };

    ItemEdit(const EditorContext &context, const EditorCatalog::Entry &entry);

    // Each assignment is FIELD=VALUE; logical fields take true/false/1/0,
    // an empty value is null.
    Result add(const QStringList &assignments);
    Result set(const QString &key, const QStringList &assignments);
    Result remove(const QString &key);

    // Why the last call did not succeed, for the operator (the rules' own
    // messages included).
    QString error() const { return m_error; }

    // The key fields' values of KEY ("05", or "05,17" for a two-field key),
    // converted to the fields' kinds. False when the count or a number is wrong.
    static bool keyValues(const TableDef &def, const QString &key, QVariantList *values);

    // Moves the open table to the row of KEY: the key fields' values, or for
    // a table without a key (the one-row lift times) the row's position
    // counted from 1.
    enum class Found { Yes, No, BadKey };
    static Found locateKey(Table &table, const QString &key);

private:
    struct Assignment {
        QString field;
        QVariant value;
    };
    bool parse(const TableDef &def, const EditorRules &rules, const QStringList &assignments,
               QList<Assignment> *parsed);
    Result run(const QString &key, const QStringList &assignments, bool adding, bool deleting);

    EditorContext m_context;
    const EditorCatalog::Entry &m_entry;
    QString m_error;
};
