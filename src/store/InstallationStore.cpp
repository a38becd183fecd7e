/*
 * Carries out the installation-level operations: creating an installation, adding, deleting and
 * loading blocks, adding and removing components, copying an installation, and summarising or
 * editing block records. Most changing operations follow one order. They check names and codes,
 * then lock the work folder through StoreLock, then ask FileClaims that every file to be made is
 * free. They make the tables first and add the record to the installation file last, then write
 * the tree files. When a step fails, the tables already made are deleted and the error is
 * rethrown. loadTree treats the installation file as the list of blocks and brings the tree into
 * line with it before each change.
 */
#include "store/InstallationStore.h"

#include "platform/Paths.h"
#include "store/AtomicFile.h"
#include "store/FileClaims.h"
#include "store/FolderOwners.h"
#include "store/InstallationFile.h"
#include "store/SafeName.h"
#include "store/SharedTables.h"
#include "store/StoreLock.h"
#include "store/StoreTexts.h"
#include "store/TableFamilies.h"
#include "store/engine/EngineError.h"
#include "store/engine/Table.h"
#include "store/engine/TableFamily.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <optional>

namespace InstallationStore {

namespace {

QString existsMessage(const QString &name)
{
    // The text is not taken from StoreTexts, so it is never translated.
    return name + QStringLiteral(" exists. Change block name.");
}

QString codeMessage()
{
    return StoreTexts::text("STORE_CODE_RANGE", QStringLiteral("The central unit code must be a number from 0 to 63."));
}

// Writes the first row of a one-row installation table.
void setFirstRow(const QString &folder, const QString &tableFile, const std::function<void(Table &)> &change)
{
    // The table is opened for each call. An empty table gets a new row and a filled one has its
    // first row edited, so a one-row table never grows past one row. The change is then applied
    // and posted.
    Table table(folder, tableFile);
    table.open();
    table.first();
    if (table.eof())
        table.append();
    else
        table.edit();
    change(table);
    table.post();
}

QString readFileBytes(const QString &path, QByteArray *out)
{
    // Returns an empty string on success and the file's error text otherwise; `out` is left
    // untouched when the open fails.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    *out = file.readAll();
    return QString();
}

} // namespace

QString installationNameOf(const QString &path)
{
    const QString fileName = QFileInfo(path).fileName();
    // Example: "/w/Plant.AXO" gives "Plant" because the suffix test ignores case, and "/w/Plant"
    // is returned whole as "Plant".
    if (fileName.endsWith(QLatin1String(".axo"), Qt::CaseInsensitive))
        return fileName.left(fileName.size() - 4);
    return fileName;
}

QString installationFileOf(const QString &path)
{
    // Example: "/w/Plant.AXO" becomes pathOf("/w/", "Plant"), that is "/w/Plant.axo", with the
    // suffix in lower case.
    return InstallationFile::pathOf(Paths::withSlash(QFileInfo(path).absolutePath()), installationNameOf(path));
}

StoreOutcome createInstallation(const QString &folder, const QString &installation, Connection connection,
                                const QString &phone, const QString &port)
{
    // The checks run from the name to the folder to the claims, and each refusal returns before
    // anything is created. Only creating the folder throws instead of refusing.
    if (const QString problem = SafeName::checkInstallationName(installation); !problem.isEmpty())
        return StoreOutcome::refused(problem);
    const QString work = Paths::withSlash(folder);
    if (const QString problem = SafeName::checkWorkFolder(work); !problem.isEmpty())
        return StoreOutcome::refused(problem);
    if (!QDir().mkpath(work))
        throw StoreError(StoreTexts::text("STORE_FOLDER", QStringLiteral("Cannot create the folder")) + QLatin1Char(' ') + work);
    // The lock lives until the function returns, so the claims and every write below happen under
    // it.
    const StoreLock lock(work);
    // No file of another installation (or left by an interrupted operation)
    // is ever replaced: every file the installation will have must be free.
    FileClaims claims(work);
    claims.claimInstallation(installation);
    if (!claims.free())
        return StoreOutcome::refused(claims.refusal());

    // Tables first: a missing template is reported before the installation
    // file exists, so no half-made installation can be opened.
    TableFamilies::createInstallationTables(work, installation, Paths::systemDir());
    // An empty port leaves the port table as its template made it.
    if (!port.isEmpty())
        setFirstRow(work, installation + QStringLiteral("_Port.db"),
                    [&](Table &t) { t.setText(QStringLiteral("PUERTO"), port); });
    setFirstRow(work, installation + QStringLiteral("_connec.db"), [&](Table &t) {
        // A modem connection stores the phone number; any other connection is stored as LOCAL with
        // the phone field set to null, so no earlier number survives.
        if (connection == Connection::Modem) {
            t.setText(QStringLiteral("TIPO_CONEXION"), QStringLiteral("MODEM"));
            t.setText(QStringLiteral("TELEFONO"), phone);
        } else {
            t.setText(QStringLiteral("TIPO_CONEXION"), QStringLiteral("LOCAL"));
            t.setNull(QStringLiteral("TELEFONO"));
        }
    });
    // The tree files are written before the installation file, which is created last.
    InstallationTree(installation).write(work, installation);
    InstallationFile(work, installation).create();
    return StoreOutcome::success();
}

StoreOutcome addBlock(const QString &folder, const QString &installation, const NewBlock &block,
                      const std::function<void(int)> &progress)
{
    if (const QString problem = SafeName::checkBlockName(block.name); !problem.isEmpty())
        return StoreOutcome::refused(problem);
    if (block.code < 0 || block.code > 63)
        return StoreOutcome::refused(codeMessage());
    const QString work = Paths::withSlash(folder);
    if (const QString problem = SafeName::checkWorkFolder(work); !problem.isEmpty())
        return StoreOutcome::refused(problem);
    const StoreLock lock(work);
    const InstallationFile axo(work, installation);
    // The test ignores case, so adding "BOILER" is refused when "Boiler" exists.
    if (axo.blockExists(block.name))
        return StoreOutcome::refused(existsMessage(block.name));
    FileClaims claims(work);
    claims.claimBlock(installation, block.name);
    if (!claims.free())
        return StoreOutcome::refused(claims.refusal());
    // A type outside 1..3 falls back to 1: a request with type 0 or 4 is stored as type 1.
    const int type = block.type >= 1 && block.type <= 3 ? block.type : 1;
    const QString prefix = TableFamilies::blockPrefix(installation, block.name);
    const QString system = Paths::systemDir();

    // loadTree reads the installation file, so a missing or damaged file throws here, before any
    // table is made.
    InstallationTree tree = loadTree(work, installation);
    // The tables come first and the record last: until the record is in the
    // installation file the block does not exist, so a failure part way
    // leaves the installation as it was (the tables made are removed).
    try {
        // The callback runs per table family so that the profile, zone and component tables
        // receive their contents as they are made; other families are left as created.
        TableFamilies::createBlockTables(
            work, prefix, system,
            [&](const TableFamilies::Family &f) {
                if (f.suffix == QLatin1String("_Profiles"))
                    SharedTables::refreshSystemProfileNames(work, prefix);
                else if (f.suffix == QLatin1String("_Zones"))
                    SharedTables::setDefaultZonePicture(work, prefix, system);
                else if (f.suffix == QLatin1String("_Items_Contiene"))
                    SharedTables::writeComponents(work, prefix, block.components);
            },
            progress);
        // The record is appended only after every table exists; the type is stored as text in the
        // current language.
        axo.append(BlockRecord::newBlock(block.name, block.code, work, StoreTexts::blockTypeText(type)));
    } catch (...) {
        try {
            // An error while cleaning up is swallowed so that the rethrow below reports the
            // original failure.
            TableFamilies::deleteBlockTables(work, prefix);
        } catch (...) {
        }
        throw;
    }
    // The tree is changed only after the record is in the file, so a failure above leaves the tree
    // files unwritten.
    tree.addBlock(block.name, block.components);
    tree.write(work, installation);
    return StoreOutcome::success();
}

namespace {

// The block must be in the installation file (exact name) before its tables
// are touched.
QString checkBlock(const QString &work, const QString &installation, const QString &block)
{
    // An empty name or one holding a slash or backslash is handed to checkBlockName so that the
    // refusal carries its message; it is never used for a file lookup.
    if (block.isEmpty() || block.contains(QLatin1Char('/')) || block.contains(QLatin1Char('\\')))
        return SafeName::checkBlockName(block);
    // The lookup is exact and case-sensitive, unlike the existence test that addBlock uses.
    if (!InstallationFile(work, installation).blockRecord(block))
        return StoreTexts::text("STORE_BLOCK_NOT_FOUND", QStringLiteral("Block not found:")) + QLatin1Char(' ') + block;
    return QString();
}

// True when the tree files list the block: a delete stopped after the
// installation file was rewritten leaves it there.
bool treeFilesList(const QString &work, const QString &installation, const QString &block)
{
    try {
        // A tree file that cannot be read counts as not listing the block.
        return InstallationTree::read(work, installation).block(block) != nullptr;
    } catch (const StoreError &) {
        return false;
    }
}

// The tables of the block that another block of the folder names too (or
// that may belong to an installation whose file cannot be read): deleting
// the block leaves them.
QSet<QString> namedElsewhere(const QString &work, const QString &prefix)
{
    const FolderOwners owners(work);
    QSet<QString> keep;
    // Stems are kept in lower case, and a stem is kept both when another block owns it and when an
    // installation whose file cannot be read might own it.
    for (const QString &stem : TableFamilies::blockStems(prefix))
        if (owners.owns(stem) || !owners.unreadableOwnerOf(stem).isEmpty())
            keep.insert(stem.toLower());
    return keep;
}

} // namespace

StoreOutcome deleteBlock(const QString &folder, const QString &installation, const QString &block)
{
    const QString work = Paths::withSlash(folder);
    const StoreLock lock(work);
    const InstallationFile axo(work, installation);
    QString problem = checkBlock(work, installation, block);
    // A delete that was stopped part way is finished: the record is gone,
    // the tree files still show the block.
    const bool recorded = problem.isEmpty();
    // An interrupted delete is resumed only when the name has safe characters, the installation
    // file exists and the tree still lists the block; the record is then already gone, so
    // removeBlock is skipped.
    if (!recorded && SafeName::hasSafeCharacters(block) && axo.exists() && treeFilesList(work, installation, block))
        problem.clear();
    if (!problem.isEmpty())
        return StoreOutcome::refused(problem);
    // loadTree already drops nodes whose block is not in the installation file, so in a resumed
    // delete the tree no longer shows the block when it is written.
    InstallationTree tree = loadTree(work, installation);
    if (recorded)
        axo.removeBlock(block);
    tree.removeBlock(block);
    tree.write(work, installation);
    const QString prefix = TableFamilies::blockPrefix(installation, block);
    // Tables that another block also names are passed as the keep set and survive the delete.
    TableFamilies::deleteBlockTables(work, prefix, namedElsewhere(work, prefix));
    return StoreOutcome::success();
}

namespace {

QString componentWord(const Components::Component &c)
{
    // The component's word is looked up as a text key, with no fallback text.
    return StoreTexts::text(c.word);
}

// What adding and removing a component both check first: the block exists
// and the item names a component. `refusal` is empty when both hold.
struct ComponentRequest {
    // Work folder with a trailing slash.
    QString work;
    // Table prefix of the block; set only when there is no refusal.
    QString prefix;
    // The component's item as Latin-1 text; set only when there is no refusal.
    QString code;
    // Null whenever the block check refused.
    const Components::Component *component = nullptr;
    QString refusal;
};

ComponentRequest componentRequest(const QString &folder, const QString &installation, const QString &block,
                                  const QString &item)
{
    // Each refusal returns at once, leaving the later fields empty; callers read `refusal` before
    // any other field.
    ComponentRequest request;
    request.work = Paths::withSlash(folder);
    request.refusal = checkBlock(request.work, installation, block);
    if (!request.refusal.isEmpty())
        return request;
    request.component = Components::byItem(item);
    if (!request.component) {
        request.refusal = StoreTexts::text("STORE_COMPONENT_UNKNOWN", QStringLiteral("Unknown component:"))
            + QLatin1Char(' ') + item;
        return request;
    }
    request.prefix = TableFamilies::blockPrefix(installation, block);
    request.code = QString::fromLatin1(request.component->item);
    return request;
}

} // namespace

StoreOutcome addComponent(const QString &folder, const QString &installation, const QString &block,
                          const QString &item)
{
    // The lock is taken before the request checks, so the block test and the changes below happen
    // under one lock.
    const StoreLock lock(Paths::withSlash(folder));
    const ComponentRequest request = componentRequest(folder, installation, block, item);
    if (!request.refusal.isEmpty())
        return StoreOutcome::refused(request.refusal);
    const QString &work = request.work;
    const QString &prefix = request.prefix;
    const QString &code = request.code;
    // A component already present is refused with a message key, and nothing is written.
    if (SharedTables::hasComponent(work, prefix, code))
        return StoreOutcome::refused(StoreTexts::text("F_Princ_MENSA00"));
    // The tree is loaded before the flag is set, so a missing or damaged installation file throws
    // before the tables change.
    InstallationTree tree = loadTree(work, installation);
    SharedTables::setComponent(work, prefix, code, true);
    tree.addComponent(block, code);
    tree.write(work, installation);
    return StoreOutcome::success();
}

StoreOutcome removeComponent(const QString &folder, const QString &installation, const QString &block,
                             const QString &item)
{
    const StoreLock lock(Paths::withSlash(folder));
    const ComponentRequest request = componentRequest(folder, installation, block, item);
    if (!request.refusal.isEmpty())
        return StoreOutcome::refused(request.refusal);
    const QString &work = request.work;
    const QString &prefix = request.prefix;
    const QString &code = request.code;
    const Components::Component *component = request.component;
    if (!SharedTables::hasComponent(work, prefix, code))
        return StoreOutcome::refused(StoreTexts::text("F_Princ_MENSA03"));
    InstallationTree tree = loadTree(work, installation);
    // When the component's tables cannot be removed, the refusal adds the component's word after a
    // carriage return, and both the flag and the tree stay as they were.
    if (!SharedTables::removeComponentTables(work, prefix, code, Paths::systemDir()))
        return StoreOutcome::refused(StoreTexts::text("F_Princ_MENSA03") + QLatin1Char('\r') + componentWord(*component));
    // The flag is cleared only after the tables are gone.
    SharedTables::setComponent(work, prefix, code, false);
    tree.removeComponent(block, code);
    tree.write(work, installation);
    return StoreOutcome::success();
}

namespace {

// The canonical form of a folder for ordering locks; empty when it does not exist.
QString canonicalFolder(const QString &folder) { return QFileInfo(folder).canonicalFilePath(); }

} // namespace

StoreOutcome copyInstallation(const QString &folder, const QString &installation, const QString &targetPath)
{
    const QString work = Paths::withSlash(folder);
    const QString targetName = installationNameOf(targetPath);
    if (const QString problem = SafeName::checkInstallationName(targetName); !problem.isEmpty())
        return StoreOutcome::refused(problem);
    const QString targetFolder = Paths::withSlash(QFileInfo(targetPath).absolutePath());
    if (const QString problem = SafeName::checkWorkFolder(targetFolder); !problem.isEmpty())
        return StoreOutcome::refused(problem);
    // Both folders are locked, always in the same order.
    std::optional<StoreLock> firstLock, secondLock;
    // Locks are taken in order of canonical path. Example: with a "/x" and b "/y" the source
    // folder is locked first; with a "/y" and b "/x" the target folder is locked first.
    const QString a = canonicalFolder(work), b = canonicalFolder(targetFolder);
    // When the target folder does not exist yet, b is empty and only the source folder is locked.
    // The same holds when both canonical paths are equal.
    firstLock.emplace(b.isEmpty() || a <= b ? work : targetFolder);
    if (!b.isEmpty() && a != b)
        secondLock.emplace(a < b ? targetFolder : work);

    const InstallationFile source(work, installation);
    // readBlocks checks every record before the raw bytes are read, and those bytes are copied
    // unchanged as the new installation file.
    const QList<BlockRecord> blocks = source.readBlocks();
    QByteArray axoBytes;
    if (const QString why = readFileBytes(source.path(), &axoBytes); !why.isEmpty())
        throw StoreError(StoreTexts::text("STORE_AXO_UNREADABLE", QStringLiteral("Cannot read the installation file"))
                         + QLatin1Char(' ') + source.path() + QStringLiteral(": ") + why);

    // Only the installation's own files are copied: its installation-wide
    // tables and the tables of its blocks (not files of another installation
    // whose name merely begins with N). Every one must be there, and every
    // file of the copy must be free, before anything is written.
    QStringList stems = TableFamilies::installationStems(installation);
    FileClaims claims(targetFolder);
    claims.claimInstallation(targetName);
    for (const BlockRecord &record : blocks) {
        // Each block's stems are added once; a stem that only differs in case from one already
        // listed is skipped.
        for (const QString &stem : TableFamilies::blockStems(TableFamilies::blockPrefix(installation, record.name())))
            if (!stems.contains(stem, Qt::CaseInsensitive))
                stems << stem;
        claims.claimBlock(targetName, record.name());
    }
    // Missing source tables are refused before the target claims are looked at, and nothing has
    // been written yet.
    const QStringList missing = TableFamilies::missingTables(work, stems);
    if (!missing.isEmpty())
        return StoreOutcome::refused(TableFamilies::missingMessage(missing));
    if (!claims.free())
        return StoreOutcome::refused(claims.refusal());
    if (!QDir().mkpath(targetFolder))
        throw StoreError(StoreTexts::text("STORE_FOLDER", QStringLiteral("Cannot create the folder")) + QLatin1Char(' ')
                         + targetFolder);

    const QString targetFile = InstallationFile::pathOf(targetFolder, targetName);
    QStringList written;
    try {
        for (const QString &stem : stems) {
            try {
                // The installation name at the front of each stem is swapped for the target name.
                // Example: with installation "A" and target "B", stem "A_Port" is copied as
                // "B_Port".
                written << TableFamily::copy(work, stem, targetFolder, targetName + stem.mid(installation.size()));
            } catch (const EngineError &e) {
                // Engine errors become StoreError, so callers see one error type and the cleanup
                // below still runs.
                throw StoreError(e.text());
            }
        }
        // The source tree, brought into line with its installation file, is written under the
        // target name.
        InstallationTree tree = loadTree(work, installation);
        tree.write(targetFolder, targetName);
        written << InstallationTree::treePath(targetFolder, targetName)
                << InstallationTree::vocabularyPath(targetFolder, targetName);
        // The installation file last: the copy is an installation only once it is whole.
        AtomicFile::write(targetFile, axoBytes);
        written << targetFile;
    } catch (...) {
        // Every file written was free before: a copy that fails leaves none.
        for (const QString &path : std::as_const(written))
            QFile::remove(path);
        throw;
    }
    // The message counts every file written: the tables, the two tree files and the installation
    // file.
    return StoreOutcome::done(StoreTexts::text("STORE_COPY_DONE", QStringLiteral("Installation copied to"))
                              + QLatin1Char(' ') + targetFile + QStringLiteral(" (") + QString::number(written.size())
                              + QLatin1Char(' ') + StoreTexts::text("STORE_COPY_FILES", QStringLiteral("files"))
                              + QLatin1Char(')'));
}

StoreOutcome loadBlocks(const QString &folder, const QString &installation, const QString &sourcePath,
                        const QList<LoadChoice> &choices, QStringList *loaded)
{
    const QString work = Paths::withSlash(folder);
    const QFileInfo sourceInfo(sourcePath);
    const QString sourceFolder = Paths::withSlash(sourceInfo.absolutePath());
    const QString sourceName = installationNameOf(sourcePath);
    const StoreLock lock(work);
    const InstallationFile source(sourceFolder, sourceName);
    const InstallationFile target(work, installation);
    const QList<BlockRecord> sourceBlocks = source.readBlocks();

    // Every new name, and every file the blocks will have, is checked before
    // anything is written.
    QStringList newNames;
    FileClaims claims(work);
    // Each choice is checked in turn, and the first failing one refuses the whole load before any
    // file is written.
    for (const LoadChoice &choice : choices) {
        if (const QString problem = SafeName::checkBlockName(choice.newName); !problem.isEmpty())
            return StoreOutcome::refused(problem);
        if (choice.newCode < 0 || choice.newCode > 63)
            return StoreOutcome::refused(codeMessage());
        // Names are compared without regard to case, both against blocks already in the target and
        // against earlier choices: choosing "Pump" twice, or "pump" beside "PUMP", is refused.
        if (target.blockExists(choice.newName))
            return StoreOutcome::refused(existsMessage(choice.newName));
        for (const QString &other : newNames)
            if (other.compare(choice.newName, Qt::CaseInsensitive) == 0)
                return StoreOutcome::refused(existsMessage(choice.newName));
        newNames << choice.newName;
        claims.claimBlock(installation, choice.newName);
    }
    if (!claims.free())
        return StoreOutcome::refused(claims.refusal());

    InstallationTree tree = loadTree(work, installation);
    // Whatever happens part way, the tree files end up listing the blocks
    // loaded so far.
    try {
        for (const LoadChoice &choice : choices) {
            // The source record is matched by exact name, and the first match is used.
            const BlockRecord *found = nullptr;
            for (const BlockRecord &record : sourceBlocks)
                if (record.name() == choice.sourceName) {
                    found = &record;
                    break;
                }
            // A choice whose source block is missing stops the load; the tree is written first, so
            // blocks loaded before it stay listed.
            if (!found) {
                tree.write(work, installation);
                return StoreOutcome::refused(StoreTexts::text("STORE_BLOCK_NOT_FOUND", QStringLiteral("Block not found:"))
                                             + QLatin1Char(' ') + choice.sourceName);
            }
            const QString toPrefix = TableFamilies::blockPrefix(installation, choice.newName);
            // The copy keeps every field of the source record except the name and the code.
            BlockRecord record = *found;
            record.setName(choice.newName);
            record.setCode(choice.newCode);
            // The block's files were free: a block that fails part way leaves none.
            try {
                TableFamilies::copyBlockTables(sourceFolder, TableFamilies::blockPrefix(sourceName, choice.sourceName),
                                               work, toPrefix);
                // The record is appended only after its tables are copied; should either step
                // throw, the tables made for this block are deleted.
                target.append(record);
            } catch (...) {
                try {
                    TableFamilies::deleteBlockTables(work, toPrefix);
                } catch (...) {
                }
                throw;
            }
            // The components are read from the copied tables, so the tree shows what was actually
            // copied.
            tree.addBlock(choice.newName, SharedTables::readComponents(work, toPrefix));
            if (loaded)
                *loaded << choice.newName;
        }
    } catch (...) {
        try {
            // A failure to write the tree is swallowed so that the rethrow reports the load's own
            // error.
            tree.write(work, installation);
        } catch (...) {
        }
        throw;
    }
    tree.write(work, installation);
    return StoreOutcome::success();
}

QList<BlockSummaryRow> blockSummary(const QString &folder, const QString &installation)
{
    const QString work = Paths::withSlash(folder);
    QList<BlockSummaryRow> rows;
    // Rows follow the installation file's order. Each row's components are read from the block's
    // tables, so a missing table throws for the whole summary.
    for (const BlockRecord &record : InstallationFile(work, installation).readBlocks()) {
        BlockSummaryRow row;
        row.code = record.code();
        row.name = record.name();
        row.typeText = record.text(BlockRecord::TypeText);
        row.type = StoreTexts::blockTypeOf(row.typeText);
        row.components = SharedTables::readComponents(work, TableFamilies::blockPrefix(installation, row.name));
        rows << row;
    }
    return rows;
}

StoreOutcome saveBlockValues(const QString &folder, const QString &installation, const BlockRecord &current,
                             const BlockRecord &rebuilt)
{
    // The block's tables are named after it, so its name is not changed here.
    if (rebuilt.name() != current.name())
        return StoreOutcome::refused(StoreTexts::text("STORE_BLOCK_RENAME",
                                                      QStringLiteral("The block name cannot be changed.")));
    // The result is success even when no record matched `current`, since the count of replacements
    // is not checked.
    if (rebuilt.code() < 0 || rebuilt.code() > 63)
        return StoreOutcome::refused(codeMessage());
    const StoreLock lock(Paths::withSlash(folder));
    InstallationFile(Paths::withSlash(folder), installation).saveBlockValues(current, rebuilt);
    return StoreOutcome::success();
}

InstallationTree loadTree(const QString &folder, const QString &installation)
{
    const QString work = Paths::withSlash(folder);
    const QList<BlockRecord> records = InstallationFile(work, installation).readBlocks();
    // A block whose tables cannot be read gets empty component flags instead of stopping the load.
    const auto flagsOf = [&](const QString &block) {
        try {
            return SharedTables::readComponents(work, TableFamilies::blockPrefix(installation, block));
        } catch (const EngineError &) {
            return Components::Flags{};
        }
    };
    InstallationTree tree(installation);
    // A missing or unreadable tree file leaves the empty tree for the installation, which the loop
    // below fills from the records.
    try {
        tree = InstallationTree::read(work, installation);
    } catch (const StoreError &) {
    }
    // The installation file is the list of blocks: the tree is made to agree
    // with it (a block missing from the tree gets its node, a node of no block
    // goes), so an interrupted operation cannot leave them apart.
    QSet<QString> names;
    for (const BlockRecord &record : records) {
        names.insert(record.name());
        // Names are compared exactly, so a block gets a node only when no node has its exact name.
        if (!tree.block(record.name()))
            tree.addBlock(record.name(), flagsOf(record.name()));
    }
    // Only top-level nodes are pruned, and their captions are compared case-sensitively with the
    // record names.
    tree.root().children.removeIf([&](const TreeNode &n) { return !names.contains(n.caption); });
    return tree;
}

void refreshAllSystemProfiles(const QString &folder, const QString &installation)
{
    const QString work = Paths::withSlash(folder);
    // Every block in the installation file has its system profile names refreshed in file order;
    // the first failure throws and stops the rest.
    for (const BlockRecord &record : InstallationFile(work, installation).readBlocks())
        SharedTables::refreshSystemProfileNames(work, TableFamilies::blockPrefix(installation, record.name()));
}

} // namespace InstallationStore
