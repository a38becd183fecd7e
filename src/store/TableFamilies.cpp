/*
 * Lists the block and installation-wide table families with their template stems, builds their
 * file stems and copies, deletes or checks them as whole families through TableFamily. Template or
 * source checks run before any copy, so a missing input changes nothing. Engine failures are
 * rethrown as StoreError carrying the same text, and callers catch only that one type. Stems are
 * compared without regard to case, so a suffix listed twice is copied once.
 */
#include "store/TableFamilies.h"

#include "store/FolderIndex.h"
#include "store/StoreError.h"
#include "store/StoreTexts.h"
#include "store/engine/EngineError.h"
#include "store/engine/TableFamily.h"

#include <QSet>

namespace TableFamilies {

// Rows run in creation order. "_AXOUSR" appears at rows 11 and 14, which gives 42 rows but 41
// distinct stems.
const QList<Family> &blockTables()
{
    static const QList<Family> list{
        {QStringLiteral("_AXOPRO"), QStringLiteral("AXOPRO")},
        {QStringLiteral("_AXOTIM"), QStringLiteral("AXOTIM")},
        {QStringLiteral("_AXOARE"), QStringLiteral("AXOARE")},
        {QStringLiteral("_AXOCOD"), QStringLiteral("AXOCOD")},
        {QStringLiteral("_AXOLIC"), QStringLiteral("AXOLIC")},
        {QStringLiteral("_AXOACC"), QStringLiteral("AXOACC")},
        {QStringLiteral("_AXOHL1"), QStringLiteral("AXOHL1")},
        {QStringLiteral("_AXOHL2"), QStringLiteral("AXOHL2")},
        {QStringLiteral("_AXOZON"), QStringLiteral("AXOZON")},
        {QStringLiteral("_AXOSCH"), QStringLiteral("AXOSCH")},
        {QStringLiteral("_AXOUSR"), QStringLiteral("AXOUSR")},
        {QStringLiteral("_AXOREL"), QStringLiteral("AXOREL")},
        {QStringLiteral("_AXOSEN"), QStringLiteral("AXOSEN")},
        {QStringLiteral("_AXOUSR"), QStringLiteral("AXOUSR")},
        {QStringLiteral("_Msgs"), QStringLiteral("M_MESSAGE")},
        {QStringLiteral("_Phones"), QStringLiteral("M_PHONES")},
        {QStringLiteral("_Profiles"), QStringLiteral("M_PROFILES")},
        {QStringLiteral("_Timetables"), QStringLiteral("M_TIMETABLES")},
        {QStringLiteral("_Access"), QStringLiteral("M_ACCESS")},
        {QStringLiteral("_Lift"), QStringLiteral("M_LIFTS")},
        {QStringLiteral("_License"), QStringLiteral("M_LICENSES")},
        {QStringLiteral("_Lift_Codes"), QStringLiteral("M_LIFT_CODES")},
        {QStringLiteral("_Lift_Time"), QStringLiteral("M_LIFT_TIMES")},
        {QStringLiteral("_Hper"), QStringLiteral("M_HPER")},
        {QStringLiteral("_Hday"), QStringLiteral("M_HDAY")},
        {QStringLiteral("_Items_Contiene"), QStringLiteral("M_ITEMS_HAS")},
        {QStringLiteral("_Indoor"), QStringLiteral("M_INDOOR")},
        {QStringLiteral("_GUnits"), QStringLiteral("M_GUNITS")},
        {QStringLiteral("_Group_Zones"), QStringLiteral("M_AREAS")},
        {QStringLiteral("_Zones"), QStringLiteral("M_ZONES")},
        {QStringLiteral("_Zones_aux"), QStringLiteral("M_ZONES_AUX")},
        {QStringLiteral("_Users"), QStringLiteral("M_USERS")},
        {QStringLiteral("_Users__"), QStringLiteral("M_USERS__")},
        {QStringLiteral("_Rele_Valor"), QStringLiteral("M_RELAY_VALUE")},
        {QStringLiteral("_Rele"), QStringLiteral("M_RELAY")},
        {QStringLiteral("_Rele_Descripcion"), QStringLiteral("M_RELAY_DESC")},
        {QStringLiteral("_Who_Item"), QStringLiteral("M_WHO_ITEM")},
        {QStringLiteral("_Sensor"), QStringLiteral("M_SENSOR")},
        {QStringLiteral("_Sensor_Desc"), QStringLiteral("M_SENSOR_DESC")},
        {QStringLiteral("_Who_ItemS"), QStringLiteral("M_WHO_ITEMS")},
        {QStringLiteral("_Sensor_M"), QStringLiteral("M_SENSOR_M")},
        {QStringLiteral("_Scheduler"), QStringLiteral("M_SCHEDULER")},
    };
    return list;
}

const QList<Family> &installationTables()
{
    static const QList<Family> list{
        {QStringLiteral("_Events2"), QStringLiteral("M_EVENTS2")},
        {QStringLiteral("_Events2_D"), QStringLiteral("M_EVENTS2_D")},
        {QStringLiteral("_Codes"), QStringLiteral("M_CODES")},
        {QStringLiteral("_Mess"), QStringLiteral("M_MESSAGE_PANEL")},
        {QStringLiteral("_Locator"), QStringLiteral("M_LOCATOR")},
        {QStringLiteral("_connec"), QStringLiteral("M_TYPE_C")},
        {QStringLiteral("_Port"), QStringLiteral("M_PORT")},
    };
    return list;
}

QString blockPrefix(const QString &installation, const QString &block)
{
    return installation + QLatin1Char('_') + block;
}

QStringList blockStems(const QString &prefix)
{
    // Duplicates are dropped case-insensitively, keeping the first spelling, so the 42 rows give
    // 41 stems.
    QStringList stems;
    for (const Family &f : blockTables())
        if (!stems.contains(prefix + f.suffix, Qt::CaseInsensitive))
            stems << prefix + f.suffix;
    return stems;
}

QStringList installationStems(const QString &installation)
{
    QStringList stems;
    for (const Family &f : installationTables())
        stems << installation + f.suffix;
    return stems;
}

QStringList missingTables(const QString &folder, const QStringList &stems)
{
    const FolderIndex index(folder);
    QStringList missing;
    // The reported path uses the stem's own spelling, not the name of any file found in another
    // case.
    for (const QString &stem : stems)
        if (index.file(stem + QStringLiteral(".db")).isEmpty())
            missing << folder + stem + QStringLiteral(".db");
    return missing;
}

QString missingMessage(const QStringList &missing)
{
    return StoreTexts::text("STORE_TABLE_MISSING", QStringLiteral("A table is missing:")) + QLatin1Char(' ')
           + missing.join(QStringLiteral(", "));
}

QString tableName(const QString &folder, const QString &prefix, const QString &suffix)
{
    // Plain concatenation: folder must already end with a separator, and prefix is N + "_" + B.
    return folder + prefix + suffix;
}

QStringList missingTemplates(const QList<Family> &families, const QString &systemFolder)
{
    QStringList missing;
    for (const Family &f : families)
        if (TableFamily::members(systemFolder, f.templ).isEmpty() && !missing.contains(f.templ))
            missing << f.templ;
    return missing;
}

namespace {

// Message form: "<text> <folder>: M_A, M_B".
[[noreturn]] void reportMissing(const QStringList &missing, const QString &folder)
{
    throw StoreError(StoreTexts::text("STORE_TEMPLATE_MISSING", QStringLiteral("Template tables missing in"))
                     + QLatin1Char(' ') + folder + QStringLiteral(": ") + missing.join(QStringLiteral(", ")));
}

void copyFamily(const QString &fromFolder, const QString &fromStem, const QString &toFolder, const QString &toStem)
{
    // Only EngineError is converted; other exceptions pass through unchanged.
    try {
        TableFamily::copy(fromFolder, fromStem, toFolder, toStem);
    } catch (const EngineError &e) {
        throw StoreError(e.text());
    }
}

} // namespace

void createBlockTables(const QString &workFolder, const QString &prefix, const QString &systemFolder,
                       const std::function<void(const Family &)> &afterCopy, const std::function<void(int)> &progress)
{
    // Every template is checked first, so a missing one throws before any table reaches the work
    // folder.
    const QStringList missing = missingTemplates(blockTables(), systemFolder);
    if (!missing.isEmpty())
        reportMissing(missing, systemFolder);
    // Holds lower-cased targets already copied, so the second "_AXOUSR" row copies nothing.
    // afterCopy still runs for that row, so it sees 42 calls.
    QSet<QString> done;
    int percent = 0;
    bool counting = false;
    for (const Family &f : blockTables()) {
        const QString target = prefix + f.suffix;
        if (!done.contains(target.toLower())) {
            copyFamily(systemFolder, f.templ, workFolder, target);
            done.insert(target.toLower());
        }
        if (afterCopy)
            afterCopy(f);
        // Counting starts at the "_Profiles" row (index 16). The 26 rows from there report 2, 4, …
        // 52, then the final call jumps to 100. The cap at 100 is never reached with this list.
        if (f.suffix == QLatin1String("_Profiles"))
            counting = true;
        if (counting && progress) {
            percent = std::min(100, percent + 2);
            progress(percent);
        }
    }
    if (progress)
        progress(100);
}

void deleteBlockTables(const QString &workFolder, const QString &prefix, const QSet<QString> &keep)
{
    for (const QString &stem : blockStems(prefix)) {
        // keep is matched against the lower-cased stem, so its entries must be given in lower
        // case.
        if (keep.contains(stem.toLower()))
            continue;
        try {
            // Tables are removed one at a time. If a removal throws, the tables removed before it
            // stay removed and the rest are left in place.
            TableFamily::remove(workFolder, stem);
        } catch (const EngineError &e) {
            throw StoreError(e.text());
        }
    }
}

void copyBlockTables(const QString &fromFolder, const QString &fromPrefix, const QString &toFolder,
                     const QString &toPrefix)
{
    // All 41 source stems are checked for a data file before the first copy.
    const QStringList missing = missingTables(fromFolder, blockStems(fromPrefix));
    if (!missing.isEmpty())
        throw StoreError(missingMessage(missing));
    for (const QString &stem : blockStems(fromPrefix))
        copyFamily(fromFolder, stem, toFolder, toPrefix + stem.mid(fromPrefix.size()));
}

void createInstallationTables(const QString &workFolder, const QString &installation, const QString &systemFolder)
{
    const QStringList missing = missingTemplates(installationTables(), systemFolder);
    if (!missing.isEmpty())
        reportMissing(missing, systemFolder);
    for (const Family &f : installationTables())
        copyFamily(systemFolder, f.templ, workFolder, installation + f.suffix);
}

void replaceFromTemplate(const QString &workFolder, const QString &prefix, const QString &suffix,
                         const QString &systemFolder, const QString &templ)
{
    // Only the requested template is checked, and reportMissing throws before any copy.
    if (TableFamily::members(systemFolder, templ).isEmpty())
        reportMissing({templ}, systemFolder);
    // Each file of the copy replaces its old file in one rename, so the
    // table is whole at every moment.
    copyFamily(systemFolder, templ, workFolder, prefix + suffix);
}

} // namespace TableFamilies
