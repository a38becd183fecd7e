/*
 * Builds a private work folder with installation Site and its block North, then drives table edits
 * through ItemEdit, using the catalog entry for a table name, and reads the results back with
 * Table. The constructor stops at the first failing step and records its message, leaving
 * isValid() false. add, set and remove each look up the entry, build a fresh ItemEdit on context()
 * and return its result code with its error text. row, rows and usage open the block table file
 * that context() names and render the cells as text.
 */
#include "support/EditorHarness.h"

#include "editors/EditorCatalog.h"
#include "editors/ItemEdit.h"
#include "store/InstallationStore.h"
#include "store/engine/EngineError.h"
#include "store/engine/Table.h"
#include "store/engine/TableDef.h"
#include "platform/Paths.h"

namespace {

QString cell(const Table &table, const FieldDef &field)
{
    // A null cell reads as an empty string and a boolean as "true" or "false"; every other kind
    // uses the table's text form.
    if (table.isNull(field.name))
        return QString();
    if (field.kind == FieldKind::Boolean)
        return table.boolean(field.name) ? QStringLiteral("true") : QStringLiteral("false");
    return table.text(field.name);
}

} // namespace

EditorHarness::EditorHarness()
{
    // Stops before creating anything when the folders could not be made, recording their error.
    if (!m_folders.isValid()) {
        m_error = m_folders.error();
        return;
    }
    StoreOutcome made = InstallationStore::createInstallation(m_folders.workDir(), QStringLiteral("Site"),
                                                              InstallationStore::Connection::Local, QString(), QString());
    if (!made.ok) {
        m_error = made.message;
        return;
    }
    InstallationStore::NewBlock block;
    block.name = QStringLiteral("North");
    block.code = 1;
    block.type = 1;
    block.components.fill(true);
    made = InstallationStore::addBlock(m_folders.workDir(), QStringLiteral("Site"), block);
    if (!made.ok) {
        m_error = made.message;
        return;
    }
    m_ok = true;
}

EditorContext EditorHarness::context() const
{
    // Every edit and read targets block North of Site in the work folder; the system folder comes
    // from Paths::systemDir(), not from the test folders.
    EditorContext c;
    c.workFolder = m_folders.workDir();
    c.systemFolder = Paths::systemDir();
    c.installation = QStringLiteral("Site");
    c.block = QStringLiteral("North");
    c.interactive = false;
    return c;
}

EditorHarness::Outcome EditorHarness::add(const QString &table, const QStringList &assignments)
{
    const EditorCatalog::Entry *entry = EditorCatalog::find(table);
    // An unknown table name gives result 2 with a message, without building an ItemEdit.
    if (!entry)
        return {2, QStringLiteral("unknown table ") + table};
    ItemEdit item(context(), *entry);
    const int result = item.add(assignments);
    return {result, item.error()};
}

EditorHarness::Outcome EditorHarness::set(const QString &table, const QString &key, const QStringList &assignments)
{
    const EditorCatalog::Entry *entry = EditorCatalog::find(table);
    if (!entry)
        return {2, QStringLiteral("unknown table ") + table};
    ItemEdit item(context(), *entry);
    const int result = item.set(key, assignments);
    return {result, item.error()};
}

EditorHarness::Outcome EditorHarness::remove(const QString &table, const QString &key)
{
    const EditorCatalog::Entry *entry = EditorCatalog::find(table);
    if (!entry)
        return {2, QStringLiteral("unknown table ") + table};
    ItemEdit item(context(), *entry);
    const int result = item.remove(key);
    return {result, item.error()};
}

QMap<QString, QString> EditorHarness::row(const QString &table, const QString &key) const
{
    QMap<QString, QString> fields;
    // The file name comes from context().tableFile with a leading underscore, for example
    // "_Access" for table "Access".
    Table t(m_folders.workDir(), context().tableFile(QLatin1Char('_') + table));
    t.open();
    const TableDef &def = t.definition();
    // Returns an empty map unless locateKey reports Found::Yes, so a missing row and any other
    // lookup outcome look the same to the caller.
    if (ItemEdit::locateKey(t, key) != ItemEdit::Found::Yes)
        return fields;
    for (const FieldDef &f : def.fields)
        fields.insert(f.name, cell(t, f));
    return fields;
}

QStringList EditorHarness::rows(const QString &table) const
{
    QStringList lines;
    Table t(m_folders.workDir(), context().tableFile(QLatin1Char('_') + table));
    t.open();
    const TableDef &def = t.definition();
    // One tab-joined line per row, in the order first() and next() visit the rows, with the fields
    // in definition order.
    for (t.first(); !t.eof(); t.next()) {
        QStringList cells;
        for (const FieldDef &f : def.fields)
            cells << cell(t, f);
        lines << cells.join(QLatin1Char('\t'));
    }
    return lines;
}

QStringList EditorHarness::usage(const QString &side) const
{
    QStringList lines;
    Table t(m_folders.workDir(),
            context().tableFile(side == QLatin1String("B") ? QStringLiteral("_Who_Item") : QStringLiteral("_Who_ItemS")));
    t.open();
    for (t.first(); !t.eof(); t.next())
        lines << QStringLiteral("%1 %2 %3").arg(t.text(QStringLiteral("DEVICE")), t.text(QStringLiteral("ITEM")),
                                               t.text(QStringLiteral("WHO")));
    // Sorting makes the result independent of the order in which the rows are stored.
    lines.sort();
    return lines;
}
