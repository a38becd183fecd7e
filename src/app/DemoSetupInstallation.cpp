/*
 * Builds the demonstration installation once; if its file already exists, the path is returned and
 * nothing is touched. Otherwise it creates the installation with blocks North and South, then
 * fills each block: `append` adds new rows in one transaction, and `describe` sets texts on rows
 * the block already holds, found by key. Last, it adds one warning rule. Store and engine errors
 * are caught and become an empty result with *error set, and a failed store outcome stops any
 * further blocks from being added.
 */
#include "app/DemoSetupInstallation.h"

#include "frame/Lang.h"
#include "incidences/WarningRules.h"
#include "store/InstallationFile.h"
#include "store/InstallationStore.h"
#include "store/StoreError.h"
#include "store/engine/EngineError.h"
#include "store/engine/Table.h"

#include <QFileInfo>
#include <QVariant>

namespace DemoSetup {

namespace {

using Values = QList<QPair<QString, QVariant>>;

// Pads to three digits, e.g. 7 becomes "007". This is the key form used here for door-opener
// relays, relay descriptions and sensor descriptions.
QString three(int n) { return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')); }

// Builds a table file name, e.g. block North with suffix "_Access" gives kInstallation +
// "_North_Access.db".
QString table(const QString &block, const QString &suffix)
{
    return QLatin1String(kInstallation) + QLatin1Char('_') + block + suffix + QStringLiteral(".db");
}

// Appends rows to a table in one transaction.
void append(const QString &work, const QString &file, const QList<Values> &rows)
{
    Table t(work, file);
    t.open();
    t.beginTransaction();
    // If anything throws, the transaction is rolled back so none of the rows stay, and the
    // exception is rethrown for createInstallation to catch.
    try {
        for (const Values &row : rows) {
            t.append();
            for (const auto &[field, value] : row)
                t.setValue(field, value);
            t.post();
        }
        t.commit();
    } catch (...) {
        t.rollback();
        throw;
    }
}

// Sets one field of the rows that exist from the template, found by key.
void describe(const QString &work, const QString &file, const QString &keyField, const QString &field,
              const QList<QPair<QVariant, QString>> &values)
{
    Table t(work, file);
    t.open();
    for (const auto &[key, text] : values) {
        // Keys that are not found are skipped silently. No transaction is opened here, so each
        // post stands on its own.
        if (!t.locate({keyField}, {key}))
            continue;
        t.edit();
        t.setText(field, text);
        t.post();
    }
}

void fillBlock(const QString &work, const QString &block)
{
    static const char *const doors[] = {"Main door", "Garage", "Back door", "Roof"};
    QList<Values> access;
    // Builds four doors numbered 0 to 3, each with opener relay three(i), a 5 exit button flag and
    // timetable 0. The type text comes from Lang, so a language must be open when this runs.
    for (int i = 0; i < 4; ++i)
        access << Values{{"NUMERO", i}, {"TIPO", Lang::message(QStringLiteral("ACCESS_T9"))},
                         {"DESCRIPCION", QLatin1String(doors[i])}, {"ABREPUERTAS_R_NUM", three(i)},
                         {"ABREPUERTAS_R_TEMP", 5}, {"BOTON_SALIDA", true}, {"HORARIO", 0}};
    append(work, table(block, QStringLiteral("_Access")), access);

    describe(work, table(block, QStringLiteral("_Zones")), QStringLiteral("N_ZONA"), QStringLiteral("DESCRIPCION"),
             {{0, QStringLiteral("Street")}, {1, QStringLiteral("Lobby")}, {2, QStringLiteral("Parking")}});
    // The main door leads from the street into the lobby, the garage door
    // from the street into the parking.
    {
        Table aux(work, table(block, QStringLiteral("_Zones_aux")));
        aux.open();
        const QList<std::tuple<int, int, const char *>> ways = {{0, 0, "S"}, {1, 0, "E"}, {0, 1, "S"}, {2, 1, "E"}};
        for (const auto &[zone, door, way] : ways) {
            // A zone/door pair missing from the auxiliary table is skipped, not added.
            if (!aux.locate({QStringLiteral("N_ZONA"), QStringLiteral("ACCESO")}, {zone, door}))
                continue;
            aux.edit();
            aux.setText(QStringLiteral("E_S_D"), QLatin1String(way));
            aux.setBoolean(QStringLiteral("ACCESO_VISIBLE"), true);
            aux.post();
        }
    }
    // Area 0 "Residents" sets Z0, Z1 and Z2 to true (z <= 2) and Z3 to Z31 to false.
    Values area{{"NUMERO", 0}, {"DESCRIPCION", QStringLiteral("Residents")}};
    for (int z = 0; z < 32; ++z)
        area << qMakePair(QStringLiteral("Z%1").arg(z), QVariant(z <= 2));
    append(work, table(block, QStringLiteral("_Group_Zones")), {area});
    // Timetable 0 covers every day, 0000 to 2359. Timetable 1 covers D1 to D5 in two intervals,
    // 0800 to 1400 and 1500 to 1900.
    append(work, table(block, QStringLiteral("_Timetables")),
           {{{"NUMERO", 0}, {"NOMBRE", QStringLiteral("Always")}, {"D0", true}, {"D1", true}, {"D2", true}, {"D3", true},
             {"D4", true}, {"D5", true}, {"D6", true}, {"HORA_INI1", QStringLiteral("0000")}, {"HORA_FIN1", QStringLiteral("2359")}},
            {{"NUMERO", 1}, {"NOMBRE", QStringLiteral("Office hours")}, {"D1", true}, {"D2", true}, {"D3", true}, {"D4", true},
             {"D5", true}, {"HORA_INI1", QStringLiteral("0800")}, {"HORA_FIN1", QStringLiteral("1400")},
             {"HORA_INI2", QStringLiteral("1500")}, {"HORA_FIN2", QStringLiteral("1900")}}});
    // Both profiles use area 0; they differ only in timetable P1H, 0 for residents and 1 for
    // cleaning staff.
    append(work, table(block, QStringLiteral("_Profiles")),
           {{{"NUMERO_PERFIL", 0}, {"DESCRIPCION", QStringLiteral("Resident")}, {"P1GZ", 0}, {"P1H", 0}},
            {{"NUMERO_PERFIL", 1}, {"DESCRIPCION", QStringLiteral("Cleaning staff")}, {"P1GZ", 0}, {"P1H", 1}}});
    append(work, table(block, QStringLiteral("_Rele")),
           {{{"GRUPO", 0}, {"DESCRIPCION", QStringLiteral("Lights")}, {"ESTADO", QStringLiteral("Off")}, {"TIEMPO", 60}, {"VALIDO", true}},
            {{"GRUPO", 1}, {"DESCRIPCION", QStringLiteral("Gates")}, {"ESTADO", QStringLiteral("Off")}, {"TIEMPO", 5}, {"VALIDO", true}}});
    describe(work, table(block, QStringLiteral("_Rele_Descripcion")), QStringLiteral("RELE"), QStringLiteral("DESCRIPCION"),
             {{three(0), QStringLiteral("Lobby lights")}, {three(1), QStringLiteral("Garage gate")}, {three(2), QStringLiteral("Roof fan")}});
    append(work, table(block, QStringLiteral("_Sensor")),
           {{{"GRUPO", 0}, {"DESCRIPCION", QStringLiteral("Doors")}, {"TIPO", 1}, {"TIEMPO", 30}, {"MINUTOS", false}},
            {{"GRUPO", 1}, {"DESCRIPCION", QStringLiteral("Fire")}, {"TIPO", 2}, {"TIEMPO", 5}, {"MINUTOS", false}}});
    describe(work, table(block, QStringLiteral("_Sensor_Desc")), QStringLiteral("SENSOR"), QStringLiteral("DESCRIPCION"),
             {{three(1), QStringLiteral("Boiler room smoke")}, {three(2), QStringLiteral("Garage door contact")},
              {three(3), QStringLiteral("Roof hatch")}});
    describe(work, table(block, QStringLiteral("_Msgs")), QStringLiteral("NR"), QStringLiteral("MESSAGE"),
             {{QStringLiteral("01"), QStringLiteral("CALL THE GUARD")}, {QStringLiteral("02"), QStringLiteral("LIFT OUT")}});

    static const char *const names[] = {"ALICE SMITH", "BRUNO DIAZ", "CARLA ROSSI", "DAVID KIM", "EVA NOVAK",
                                        "FRANK MOORE", "GRACE LEE", "HUGO BLANC", "IRIS WEBER", "JONAS BERG",
                                        "KATE O'NEIL", "LUIS ORTIZ"};
    QList<Values> users;
    // Creates users 00001 to 00012 with code 100101 + 37·i, e.g. the last (i = 11) gets 100508.
    // The first ten get profile 0 and the last two profile 1. PINs run 0101 to 0112, and the floor
    // 1 + i/4 gives "01", "02", "03" to four users each.
    for (int i = 0; i < 12; ++i)
        users << Values{{"N_USUARIO", QStringLiteral("%1").arg(i + 1, 5, 10, QLatin1Char('0'))},
                        {"NOMBRE", QLatin1String(names[i])},
                        {"CODIGO", QString::number(100101 + i * 37)},
                        {"PERFIL", i < 10 ? 0 : 1},
                        {"DESB", false},
                        {"PTA_PIN", QStringLiteral("%1").arg(101 + i, 4, 10, QLatin1Char('0'))},
                        {"PISO_USR", QStringLiteral("%1").arg(1 + i / 4, 2, 10, QLatin1Char('0'))},
                        {"ES_USR", true}};
    append(work, table(block, QStringLiteral("_Users")), users);
}

} // namespace

// Returns the installation file path, or an empty string with *error set on failure.
QString createInstallation(const QString &workFolder, QString *error)
{
    const QString name = QLatin1String(kInstallation);
    const QString path = InstallationFile::pathOf(workFolder, name);
    // An existing file is returned as it stands, even if an earlier run left it half filled.
    if (QFileInfo::exists(path))
        return path;
    try {
        StoreOutcome o = InstallationStore::createInstallation(workFolder, name, InstallationStore::Connection::Local,
                                                               QString(), QStringLiteral("COM1"));
        const QList<QPair<int, QString>> blocks = {{0, QStringLiteral("North")}, {1, QStringLiteral("South")}};
        // Checks o.ok first, so a failed createInstallation adds no blocks. fillBlock runs only
        // after its addBlock succeeded.
        for (const auto &[code, block] : blocks) {
            if (!o.ok)
                break;
            InstallationStore::NewBlock b;
            b.name = block;
            b.code = code;
            b.type = 1;
            b.components.fill(true);
            o = InstallationStore::addBlock(workFolder, name, b);
            if (o.ok)
                fillBlock(workFolder, block);
        }
        // Reached with the message of whichever call failed first: the installation or a block.
        if (!o.ok) {
            if (error)
                *error = o.message;
            return QString();
        }
        // The rule row is appended without a transaction. TYPE_EVENT 2 and the localized EVENT
        // text are stored as given.
        Table rules(workFolder, WarningRules::tableName(name));
        rules.open();
        rules.append();
        rules.setText(QStringLiteral("Nombre"), QStringLiteral("A door was forced"));
        rules.setText(QStringLiteral("EVENT"), Lang::message(QStringLiteral("INCIDENCE_DESC_12")));
        rules.setBoolean(QStringLiteral("EMAIL"), false);
        rules.setInteger(QStringLiteral("TYPE_EVENT"), 2);
        rules.post();
    } catch (const StoreError &e) {
        if (error)
            *error = e.text();
        return QString();
    } catch (const EngineError &e) {
        if (error)
            *error = e.text();
        return QString();
    }
    return path;
}

} // namespace DemoSetup
