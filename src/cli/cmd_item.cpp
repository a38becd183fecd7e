// veltrona-cli item list | show: the rows of a block's access-model tables,
// as the editors see them.
#include "cli/CliCommand.h"
#include "cli/StoreCli.h"

#include "store/TableFamilies.h"
#include "store/engine/EngineError.h"
#include "store/engine/Table.h"
#include "store/engine/TableDef.h"

namespace {

// The block tables the item commands work on (suffix without "_").
const QStringList &itemTables()
{
    static const QStringList tables{QStringLiteral("Access"),   QStringLiteral("Zones"),      QStringLiteral("Zones_aux"),
                                    QStringLiteral("Group_Zones"), QStringLiteral("Profiles"), QStringLiteral("Timetables"),
                                    QStringLiteral("Scheduler"), QStringLiteral("Hday"),      QStringLiteral("Hper")};
    return tables;
}

QString cellText(const Table &table, const FieldDef &field)
{
    if (table.isNull(field.name))
        return QString();
    if (field.kind == FieldKind::Boolean)
        return table.boolean(field.name) ? QStringLiteral("true") : QStringLiteral("false");
    return table.text(field.name);
}

void printHeader(Cli::Context &c, const TableDef &def)
{
    QStringList names;
    for (const FieldDef &f : def.fields)
        names << f.name;
    c.out << names.join(QLatin1Char('\t')) << '\n';
}

void printRow(Cli::Context &c, const Table &table, const TableDef &def)
{
    QStringList cells;
    for (const FieldDef &f : def.fields)
        cells << cellText(table, f);
    c.out << cells.join(QLatin1Char('\t')) << '\n';
}

// The key fields' values of KEY ("05", or "05,17" for a two-field key),
// converted to the fields' kinds. False when the count or a number is wrong.
bool keyValues(const TableDef &def, const QString &key, QVariantList *values)
{
    const QStringList parts = key.split(QLatin1Char(','));
    if (def.primaryKey.isEmpty() || parts.size() != def.primaryKey.size())
        return false;
    for (int i = 0; i < parts.size(); ++i) {
        const FieldDef &field = def.fields[def.fieldIndex(def.primaryKey[i])];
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

int item(Cli::Context &c, bool show)
{
    const QString usage = show ? QStringLiteral("usage: veltrona-cli item show INSTALLATION.axo BLOCK TABLE KEY\n")
                               : QStringLiteral("usage: veltrona-cli item list INSTALLATION.axo BLOCK TABLE\n");
    if (c.args.size() != (show ? 4 : 3)) {
        c.err << usage;
        return Cli::BadInput;
    }
    const int tableIndex = int(itemTables().indexOf(c.args[2], 0));
    if (tableIndex < 0) {
        c.err << "unknown table: " << c.args[2] << " (" << itemTables().join(QStringLiteral(", ")) << ")\n";
        return Cli::BadInput;
    }
    if (!StoreCli::prepare(c))
        return Cli::Failed;
    const StoreCli::InstallationPath inst = StoreCli::split(c.args[0]);
    try {
        Table table(inst.folder, TableFamilies::blockPrefix(inst.name, c.args[1]) + QLatin1Char('_') +
                                     itemTables()[tableIndex] + QStringLiteral(".db"));
        table.open();
        const TableDef &def = table.definition();
        if (show) {
            QVariantList values;
            if (!keyValues(def, c.args[3], &values)) {
                c.err << "bad key for " << c.args[2] << ": " << c.args[3] << " (" << def.primaryKey.join(QLatin1Char(','))
                      << ")\n";
                return Cli::BadInput;
            }
            if (!table.locate(def.primaryKey, values)) {
                c.err << "no row " << c.args[3] << " in " << c.args[2] << '\n';
                return Cli::Failed;
            }
            printHeader(c, def);
            printRow(c, table, def);
            return Cli::Ok;
        }
        printHeader(c, def);
        for (table.first(); !table.eof(); table.next())
            printRow(c, table, def);
    } catch (const EngineError &e) {
        c.err << e.text() << '\n';
        return Cli::Failed;
    }
    return Cli::Ok;
}

Cli::Registration regList{{QStringLiteral("item list"), QStringLiteral("item list INSTALLATION.axo BLOCK TABLE"),
                           [](Cli::Context &c) { return item(c, false); }}};
Cli::Registration regShow{{QStringLiteral("item show"), QStringLiteral("item show INSTALLATION.axo BLOCK TABLE KEY"),
                           [](Cli::Context &c) { return item(c, true); }}};

} // namespace
