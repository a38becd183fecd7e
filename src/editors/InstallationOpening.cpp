/*
 * Collects everything needed when an installation file is opened into one InstallationOpening
 * value. read() takes the folder and name from the path, runs the leftover check, loads the tree,
 * relabels the system profiles, and then counts blocks and reads the first rows of the port and
 * connection tables.
 */
#include "editors/InstallationOpening.h"

#include "platform/Paths.h"
#include "store/InstallationCheck.h"
#include "store/InstallationFile.h"
#include "store/InstallationStore.h"
#include "store/engine/Table.h"

#include <QFileInfo>

namespace {

// The first row's text of one field; empty when the table has no rows.
QString firstRowText(const QString &folder, const QString &fileName, const QString &field)
{
    // Opens, reads and closes its own Table, so each call reads the file afresh. A table with no
    // rows gives an empty string rather than a value.
    Table table(folder, fileName);
    table.open();
    table.first();
    const QString text = table.eof() ? QString() : table.text(field);
    table.close();
    return text;
}

} // namespace

InstallationOpening InstallationOpening::read(const QString &path)
{
    InstallationOpening o;
    o.folder = Paths::withSlash(QFileInfo(path).absolutePath());
    o.name = InstallationStore::installationNameOf(path);
    // The check runs before anything else is read, so the tree and tables that follow see the
    // installation after its leftovers have been repaired.
    const InstallationCheck::Report check = InstallationCheck::run(o.folder, o.name, true);
    o.recovery = check.message();
    o.tree = InstallationStore::loadTree(o.folder, o.name);
    InstallationStore::refreshAllSystemProfiles(o.folder, o.name);
    o.blockCount = InstallationFile(o.folder, o.name).countBlocks();
    o.port = firstRowText(o.folder, o.name + QStringLiteral("_Port.db"), QStringLiteral("PUERTO")).trimmed();
    // The text is trimmed and upper-cased before comparing, so " modem" or "Modem" also count. An
    // empty _connec table gives false.
    o.modem = firstRowText(o.folder, o.name + QStringLiteral("_connec.db"), QStringLiteral("TIPO_CONEXION"))
                  .trimmed()
                  .toUpper() == QLatin1String("MODEM");
    return o;
}
