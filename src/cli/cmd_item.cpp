// veltrona-cli item list | show | add | set | delete: the rows of a block's
// tables, edited through the same rules as the editors.
#include "cli/CliCommand.h"
#include "cli/StoreCli.h"
#include "cli/UsersCli.h"
#include "editors/EditorCatalog.h"
#include "editors/ItemEdit.h"
#include "platform/Paths.h"

#include "store/TableFamilies.h"
#include "store/engine/EngineError.h"
#include "store/engine/Table.h"
#include "store/engine/TableDef.h"

namespace {

// A null cell prints as an empty field, the same as empty text. Booleans print as true or false,
// and every other kind prints as the table's text.
QString cellText(const Table &table, const FieldDef &field)
{
    if (table.isNull(field.name))
        return QString();
    if (field.kind == FieldKind::Boolean)
        return table.boolean(field.name) ? QStringLiteral("true") : QStringLiteral("false");
    return table.text(field.name);
}

// The header and printRow both walk def.fields in the same order, so the tab-separated columns
// line up.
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

// The show argument chooses between the two commands. show needs a KEY and prints one row; list
// prints every row. Both print the header first.
int item(Cli::Context &c, bool show)
{
    const QString usage = show ? QStringLiteral("usage: veltrona-cli item show INSTALLATION.axo BLOCK TABLE KEY\n")
                               : QStringLiteral("usage: veltrona-cli item list INSTALLATION.axo BLOCK TABLE\n");
    if (c.args.size() != (show ? 4 : 3)) {
        c.err << usage;
        return Cli::BadInput;
    }
    // The table name is checked before the store is prepared, so an unknown name never touches the
    // store. The message lists every name the catalog knows.
    const EditorCatalog::Entry *entry = EditorCatalog::find(c.args[2]);
    if (!entry) {
        c.err << "unknown table: " << c.args[2] << " (" << EditorCatalog::names().join(QStringLiteral(", ")) << ")\n";
        return Cli::BadInput;
    }
    if (!StoreCli::prepare(c))
        return Cli::Failed;
    const StoreCli::InstallationPath inst = StoreCli::split(c.args[0]);
    try {
        // The file name is the block prefix followed by the catalog entry's suffix and ".db".
        Table table(inst.folder, TableFamilies::blockPrefix(inst.name, c.args[1]) + entry->suffix() + QStringLiteral(".db"));
        table.open();
        const TableDef &def = table.definition();
        if (show) {
            // printRow reads the table's current row, so the row printed is the one the table is
            // on after locateKey.
            const ItemEdit::Found found = ItemEdit::locateKey(table, c.args[3]);
            // A key the table cannot take is bad input (exit BadInput). A well-formed key with no
            // matching row is a failure (exit Failed).
            if (found == ItemEdit::Found::BadKey) {
                c.err << "bad key for " << c.args[2] << ": " << c.args[3] << " (" << def.primaryKey.join(QLatin1Char(','))
                      << ")\n";
                return Cli::BadInput;
            }
            if (found == ItemEdit::Found::No) {
                c.err << "no row " << c.args[3] << " in " << c.args[2] << '\n';
                return Cli::Failed;
            }
            printHeader(c, def);
            printRow(c, table, def);
            return Cli::Ok;
        }
        printHeader(c, def);
        // An empty table prints the header alone.
        for (table.first(); !table.eof(); table.next())
            printRow(c, table, def);
    } catch (const EngineError &e) {
        c.err << e.text() << '\n';
        return Cli::Failed;
    }
    return Cli::Ok;
}

// add INSTALLATION.axo BLOCK TABLE FIELD=VALUE...; set/delete take KEY after TABLE.
int edit(Cli::Context &c, const QString &verb)
{
    // The users table alone is also edited on line, in the block's central unit.
    UsersCli::OnlineItem online;
    bool onLine = false;
    // Only a table that resolves to the same catalog entry as "Users" has --online, --port and
    // --code taken out of c.args. For any other table these words stay in the arguments and are
    // read as assignments. The size check keeps c.args[2] in range.
    if (c.args.size() > 2 && EditorCatalog::find(c.args[2]) == EditorCatalog::find(QStringLiteral("Users"))) {
        onLine = Cli::takeFlag(c.args, QStringLiteral("online"));
        online.port = Cli::takeOption(c.args, QStringLiteral("port"));
        online.code = Cli::takeOption(c.args, QStringLiteral("code"));
    }
    const bool keyed = verb != QLatin1String("add");
    const int fixed = keyed ? 4 : 3;
    // add and set accept any number of FIELD=VALUE words, zero included. delete takes exactly its
    // four arguments.
    if (c.args.size() < fixed || (verb == QLatin1String("delete") && c.args.size() != fixed)) {
        c.err << "usage: veltrona-cli item " << verb << " INSTALLATION.axo BLOCK TABLE" << (keyed ? " KEY" : "")
              << (verb == QLatin1String("delete") ? "" : " FIELD=VALUE...") << '\n';
        return Cli::BadInput;
    }
    const EditorCatalog::Entry *entry = EditorCatalog::find(c.args[2]);
    if (!entry) {
        c.err << "unknown table: " << c.args[2] << " (" << EditorCatalog::names().join(QStringLiteral(", ")) << ")\n";
        return Cli::BadInput;
    }
    // The on-line path returns before the store is prepared, so the local tables are not edited.
    if (onLine) {
        online.verb = verb;
        online.installation = c.args[0];
        online.block = c.args[1];
        online.key = keyed ? c.args[3] : QString();
        online.assignments = c.args.mid(fixed);
        return UsersCli::onlineItem(c, online);
    }
    if (!StoreCli::prepare(c))
        return Cli::Failed;
    const StoreCli::InstallationPath inst = StoreCli::split(c.args[0]);
    EditorContext context;
    context.workFolder = inst.folder;
    context.systemFolder = Paths::systemDir();
    context.installation = inst.name;
    context.block = c.args[1];
    // interactive is false because there is no user at the command line to answer questions.
    context.interactive = false;
    ItemEdit item(context, *entry);
    const QStringList assignments = c.args.mid(fixed);
    ItemEdit::Result result = ItemEdit::Done;
    if (verb == QLatin1String("add"))
        result = item.add(assignments);
    else if (verb == QLatin1String("set"))
        result = item.set(c.args[3], assignments);
    else
        result = item.remove(c.args[3]);
    if (result != ItemEdit::Done)
        c.err << item.error() << '\n';
    // The ItemEdit result is returned as the exit code as it stands.
    return int(result);
}

// Each lambda binds its verb, so add, set and delete share edit. list and show share item.
Cli::Registration regAdd{{QStringLiteral("item add"),
                          QStringLiteral("item add INSTALLATION.axo BLOCK TABLE FIELD=VALUE... (Users: [--online] [--port PATH] [--code CODE])"),
                          [](Cli::Context &c) { return edit(c, QStringLiteral("add")); }}};
Cli::Registration regSet{{QStringLiteral("item set"),
                          QStringLiteral("item set INSTALLATION.axo BLOCK TABLE KEY FIELD=VALUE... (Users: [--online] [--port PATH] [--code CODE])"),
                          [](Cli::Context &c) { return edit(c, QStringLiteral("set")); }}};
Cli::Registration regDelete{{QStringLiteral("item delete"),
                             QStringLiteral("item delete INSTALLATION.axo BLOCK TABLE KEY (Users: [--online] [--port PATH] [--code CODE])"),
                             [](Cli::Context &c) { return edit(c, QStringLiteral("delete")); }}};
Cli::Registration regList{{QStringLiteral("item list"), QStringLiteral("item list INSTALLATION.axo BLOCK TABLE"),
                           [](Cli::Context &c) { return item(c, false); }}};
Cli::Registration regShow{{QStringLiteral("item show"), QStringLiteral("item show INSTALLATION.axo BLOCK TABLE KEY"),
                           [](Cli::Context &c) { return item(c, true); }}};

} // namespace
