/*
 * Finds a named block in an installation file and fills in the UsersExchange::Block for it,
 * writing a message to err and returning Failed when the file cannot be read or the block is
 * absent.
 */
#include "cli/ExchangeCli.h"

#include "cli/StoreCli.h"
#include "store/InstallationFile.h"
#include "store/StoreError.h"
#include "store/TableFamilies.h"

namespace ExchangeCli {

int openBlock(Cli::Context &c, const QString &installationPath, const QString &blockName, UsersExchange::Block *block)
{
    if (!StoreCli::prepare(c))
        return Cli::Failed;
    const StoreCli::InstallationPath inst = StoreCli::split(installationPath);
    QList<BlockRecord> records;
    try {
        records = InstallationFile(inst.folder, inst.name).readBlocks();
    } catch (const StoreError &e) {
        c.err << "veltrona-cli: " << e.text() << "\n";
        return Cli::Failed;
    }
    QString found;
    // An exact match ends the search; otherwise the first case-insensitive match is kept, so
    // "main" finds "MAIN" unless a block named exactly "main" appears later.
    for (const BlockRecord &r : records) {
        if (r.name() == blockName) {
            found = r.name();
            break;
        }
        if (found.isEmpty() && r.name().compare(blockName, Qt::CaseInsensitive) == 0)
            found = r.name();
    }
    if (found.isEmpty()) {
        c.err << "veltrona-cli: the installation " << inst.name << " has no block " << blockName << "\n";
        return Cli::Failed;
    }
    *block = UsersExchange::Block{inst.folder, TableFamilies::blockPrefix(inst.name, found)};
    return Cli::Ok;
}

} // namespace ExchangeCli
