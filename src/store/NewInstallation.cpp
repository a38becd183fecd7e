/*
 * Backs the new-installation wizard: it vets a chosen path, builds the port list and reads a
 * source installation's blocks for cloning, then creates the installation. create repeats the file
 * checks under the folder's StoreLock, because files may have appeared since the wizard's pages
 * checked them. It writes only once every check passes: InstallationStore::createInstallation
 * first, then, for a clone, InstallationStore::loadBlocks with one choice per listed block.
 * checkCloneList and the FileClaims of the new installation and its blocks are what keep a clone
 * from writing over files that exist.
 */
#include "store/NewInstallation.h"

#include "frame/Settings.h"
#include "platform/Paths.h"
#include "store/FileClaims.h"
#include "store/InstallationFile.h"
#include "store/SafeName.h"
#include "store/SharedTables.h"
#include "store/StoreTexts.h"
#include "store/StoreLock.h"
#include "store/TableFamilies.h"
#include "store/engine/EngineError.h"

#include <QFileInfo>
#include <QSet>

namespace NewInstallation {

// The checks run in order: length, characters, folder, then existing files, and the first failure
// is the verdict. Length is tested before checkInstallationName so that a too-long name gets the
// wizard's own two-part message, joined by a carriage return, instead of the generic one.
PathVerdict checkNewPath(const QString &path)
{
    const QString file = InstallationStore::installationFileOf(path);
    const QFileInfo info(file);
    const QString folder = Paths::withSlash(info.absolutePath());
    const QString name = InstallationStore::installationNameOf(file);
    if (name.size() > SafeName::kInstallationNameMax)
        return {PathCheck::TooLong,
                StoreTexts::text("F_New_Inst2_MENSA01") + QLatin1Char('\r') + StoreTexts::text("F_New_Inst2_MENSA02")};
    if (const QString problem = SafeName::checkInstallationName(name); !problem.isEmpty())
        return {PathCheck::BadName, problem};
    if (const QString problem = SafeName::checkWorkFolder(folder); !problem.isEmpty())
        return {PathCheck::BadFolder, problem};
    FileClaims claims(folder);
    // Only the installation's own files are claimed here. Its blocks' tables are claimed in
    // create, once the new block names are known.
    claims.claimInstallation(name);
    if (!claims.free())
        return {PathCheck::Exists, StoreTexts::text("F_New_Inst2_MENSA00")};
    return {};
}

// Port index i is shown as COM(i+1). For example, when only the second and fourth ports are marked
// "include", the entries are "COM2 <desc>" and "COM4 <desc>".
QStringList portEntries(const Settings &settings)
{
    QStringList entries;
    for (int i = 0; i < Settings::kPortCount; ++i)
        if (settings.ports[size_t(i)].compare(QLatin1String("Include"), Qt::CaseInsensitive) == 0)
            entries << QStringLiteral("COM%1 %2").arg(i + 1).arg(settings.portsDesc[size_t(i)]);
    return entries;
}

// An entry shorter than five characters is returned whole, so "" gives "" and "COM1" gives "COM1".
QString portOfEntry(const QString &entry)
{
    QString port = entry.left(5);
    if (port.size() == 5 && port.at(4) == QLatin1Char(' '))
        port.chop(1);
    return port;
}

bool phoneCharAllowed(QChar c)
{
    return c.isDigit() || c == QLatin1Char(' ') || c == QLatin1Char(',') || c == QLatin1Char('\b')
           || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

// The width is a minimum, not a cut: 5 gives "05", 63 gives "63" and 100 stays "100".
QString codeText(int code)
{
    return QStringLiteral("%1").arg(code, 2, 10, QLatin1Char('0'));
}

// Any exception while reading the block records makes the whole list empty, so nothing is offered
// for cloning. Each block starts with its source name as its new name and its type text cut to 40
// characters.
QList<CloneBlock> readCloneBlocks(const QString &sourcePath)
{
    const QFileInfo info(sourcePath);
    const QString folder = Paths::withSlash(info.absolutePath());
    const QString name = InstallationStore::installationNameOf(sourcePath);
    QList<BlockRecord> records;
    try {
        records = InstallationFile(folder, name).readBlocks();
    } catch (const std::exception &) {
        return {};
    }
    QList<CloneBlock> blocks;
    for (const BlockRecord &record : records) {
        CloneBlock block;
        block.code = record.code();
        block.name = record.name();
        block.newName = block.name;
        block.typeText = record.text(BlockRecord::TypeText).left(40);
        try {
            block.components = SharedTables::readComponents(folder, TableFamilies::blockPrefix(name, block.name));
        } catch (const std::exception &) {
            // A block whose components table is missing lists none.
        }
        blocks << block;
    }
    return blocks;
}

// Checks the blocks in list order and stops at the first problem: name, then code range, then a
// clash with an earlier block. Example: "Hall" code 3 followed by "HALL" code 4 gives "HALL
// exists. Change block name."; "Hall" 3 followed by "Lobby" 3 gives the code message ending in
// "03".
QString checkCloneList(const QList<CloneBlock> &blocks)
{
    QSet<QString> names;
    QSet<int> codes;
    for (const CloneBlock &block : blocks) {
        if (const QString problem = SafeName::checkBlockName(block.newName); !problem.isEmpty())
            return problem;
        if (block.code < 0 || block.code > 63)
            return StoreTexts::text("STORE_CODE_RANGE", QStringLiteral("The central unit code must be a number from 0 to 63."));
        const QString key = block.newName.toUpper();
        if (names.contains(key))
            return block.newName + QStringLiteral(" exists. Change block name.");
        if (codes.contains(block.code))
            return StoreTexts::text("F_New_Inst2_MENSA08", QStringLiteral("This central unit code is used by another block:"))
                   + QLatin1Char(' ') + codeText(block.code);
        names.insert(key);
        codes.insert(block.code);
    }
    return QString();
}

StoreOutcome create(const Plan &plan)
{
    const QString file = InstallationStore::installationFileOf(plan.path);
    const QString folder = Paths::withSlash(QFileInfo(file).absolutePath());
    const QString name = InstallationStore::installationNameOf(file);
    // A plan with a source path but no blocks, or blocks but no source path, creates a plain
    // installation. The clone list needs no files, so it is checked before the lock is taken.
    const bool clone = !plan.sourcePath.isEmpty() && !plan.blocks.isEmpty();
    if (clone)
        if (const QString problem = checkCloneList(plan.blocks); !problem.isEmpty())
            return StoreOutcome::refused(problem);
    // Chosen earlier, a file may have appeared since: the installation and
    // the tables of its blocks must all be free before anything is written.
    const StoreLock lock(folder);
    FileClaims claims(folder);
    claims.claimInstallation(name);
    if (clone)
        for (const CloneBlock &block : plan.blocks)
            claims.claimBlock(name, block.newName);
    if (!claims.free())
        return StoreOutcome::refused(claims.refusal());
    // The tables of the blocks to copy must all be there too.
    if (clone) {
        // Source tables are looked up under the source installation's name and the blocks' source
        // names. A missing one refuses the whole plan, listing the missing tables, before
        // createInstallation runs.
        const QString sourceFolder = Paths::withSlash(QFileInfo(plan.sourcePath).absolutePath());
        const QString sourceName = InstallationStore::installationNameOf(plan.sourcePath);
        QStringList stems;
        for (const CloneBlock &block : plan.blocks)
            stems << TableFamilies::blockStems(TableFamilies::blockPrefix(sourceName, block.name));
        const QStringList missing = TableFamilies::missingTables(sourceFolder, stems);
        if (!missing.isEmpty())
            return StoreOutcome::refused(TableFamilies::missingMessage(missing));
    }
    // The phone number is passed only for a modem connection, so a number left in the field for a
    // local connection is not stored.
    StoreOutcome outcome = InstallationStore::createInstallation(
        folder, name, plan.connection, plan.connection == InstallationStore::Connection::Modem ? plan.phone : QString(),
        plan.port);
    // A refusal from createInstallation is returned as it is, and no block is loaded.
    if (!outcome || !clone)
        return outcome;
    QList<InstallationStore::LoadChoice> choices;
    for (const CloneBlock &block : plan.blocks)
        choices << InstallationStore::LoadChoice{block.name, block.newName, block.code};
    // Each choice pairs a block's source name with its new name and code. loadBlocks may stop part
    // way, and the blocks loaded before the stop stay in place.
    return InstallationStore::loadBlocks(folder, name, plan.sourcePath, choices);
}

} // namespace NewInstallation
