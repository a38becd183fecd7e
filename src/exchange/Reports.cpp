/*
 * Builds the tabular reports on a block's tables, each found by a short key, and writes them to
 * spreadsheets. A Definition pairs column titles and widths with a Rows function that opens tables
 * named by folder, prefix and suffix and appends one list of texts per report row. Most reports go
 * through simple, where each column's Cell reads one field of the current record; the others build
 * their rows themselves and give their columns no cells. fill looks the key up in definitions,
 * builds the definition anew, copies its columns and runs its rows; an unknown key leaves an empty
 * report. groups and keys give the order in which the reports are offered.
 */
#include "exchange/Reports.h"

#include "exchange/ExchangeError.h"
#include "exchange/ExchangeTexts.h"
#include "store/SharedTables.h"
#include "store/engine/Table.h"

#include <QHash>
#include <QMap>

#include <algorithm>
#include <functional>

namespace Reports {

namespace {

// Where a block's tables are: each table is opened in folder under the name prefix followed by the
// report's suffix.
struct Source {
    QString folder;
    QString prefix;
};

using Cell = std::function<QString(const Table &)>;
using Rows = std::function<void(const Source &, Report &)>;

// The width is carried unchanged into Column and then into the spreadsheet's list widths.
struct ColumnDef {
    QString title;
    int width;
    Cell cell;  // empty for reports that build their rows themselves
};

// rows must append rows whose cells follow the order of columns.
struct Definition {
    QList<ColumnDef> columns;
    Rows rows;
};

// --- cells -----------------------------------------------------------------------

Cell field(const char *name)
{
    // The field name is converted once, when the cell is made, not once per record.
    return [f = QString::fromLatin1(name)](const Table &t) { return t.text(f); };
}
Cell timeField(const char *name)
{
    return [f = QString::fromLatin1(name)](const Table &t) { return timeText(t.text(f)); };
}
Cell dateField(const char *name)
{
    return [f = QString::fromLatin1(name)](const Table &t) { return dateText(t.text(f)); };
}
// The second overload makes a plain text column from a field name.
ColumnDef col(const char *title, int width, Cell cell) { return {QString::fromLatin1(title), width, std::move(cell)}; }
ColumnDef col(const char *title, int width, const char *name) { return col(title, width, field(name)); }

// One report row per record of the table, in the table's order, for the
// records `include` accepts.
Rows eachRecord(const char *suffix, QList<Cell> cells, std::function<bool(const Table &)> include = {})
{
    // suffix is kept as a raw pointer; every caller here passes a string literal, which outlives
    // the returned function.
    return [suffix, cells = std::move(cells), include = std::move(include)](const Source &s, Report &report) {
        Table t(s.folder, s.prefix + QLatin1String(suffix));
        t.open();
        for (t.first(); !t.eof(); t.next()) {
            // An empty include accepts every record.
            if (include && !include(t))
                continue;
            QStringList row;
            row.reserve(cells.size());
            for (const Cell &c : cells)
                row << c(t);
            report.rows.append(std::move(row));
        }
    };
}

// A report whose rows are one record each of one table.
Definition simple(const char *suffix, const QList<ColumnDef> &columns, std::function<bool(const Table &)> include = {})
{
    // The cells are taken from the columns in order, so column n of each row is filled by column
    // n's cell.
    QList<Cell> cells;
    for (const ColumnDef &c : columns)
        cells << c.cell;
    return {columns, eachRecord(suffix, cells, std::move(include))};
}

// Number → DESCRIPCION of a block table (profiles, licences).
QHash<QString, QString> descriptions(const Source &s, const char *suffix, const char *keyField)
{
    // Keys are the key field's text; when a number repeats, insert replaces the entry, so the last
    // record read wins.
    QHash<QString, QString> names;
    Table t(s.folder, s.prefix + QLatin1String(suffix));
    t.open();
    const QString key = QString::fromLatin1(keyField), description = QStringLiteral("DESCRIPCION");
    for (t.first(); !t.eof(); t.next())
        names.insert(t.text(key), t.text(description));
    return names;
}

// --- the reports ---------------------------------------------------------------------

Definition access()
{
    return simple("_Access.db", {
        col("Access number", 80, "NUMERO"), col("Description", 200, "DESCRIPCION"), col("Type", 200, "TIPO"),
        col("Secondary", 200, "LECTOR_SECUNDARIO"), col("Door lock Relay", 50, "ABREPUERTAS_R_NUM"),
        col("Door lock Time", 50, "ABREPUERTAS_R_TEMP"), col("Door control Relay", 50, "SENSOR_PUERTA_ABIERTA_REL"),
        col("Door control Time", 50, "SENSOR_PUERTA_ABIERTA_T"), col("Exit button", 50, "BOTON_SALIDA"),
        col("Open apartment", 50, "APERTURA_PUERTA_VIVIENDA"), col("PIN code Start", 80, timeField("CODIGO_PIN_DE")),
        col("PIN code End", 80, timeField("CODIGO_PIN_HASTA")), col("Trades Start", 80, timeField("TRADE_START")),
        col("Trades End", 80, timeField("TRADE_END")), col("Enabled S/R", 50, "HABILITACION_SENSOR_RELE"),
        col("User timetable", 50, "HORARIO"), col("Lift control - Users", 50, "LIFT_USR"),
        col("Lift control - Visits", 50, "LIFT_VISIT"),
    });
}

// The zones of every access point: the zone layout rows of the access
// whose mode is E, S or D (in any case), by zone.
Definition accessZones()
{
    // These columns have no cells because the function below builds the rows itself.
    const QList<ColumnDef> columns = {{QStringLiteral("Access number"), 80, {}},
                                      {QStringLiteral("Access Description"), 80, {}},
                                      {QStringLiteral("Zone"), 80, {}},
                                      {QStringLiteral("Mode"), 80, {}}};
    return {columns, [](const Source &s, Report &report) {
                // Both maps are ordered by key, so each access point's rows come out in ascending
                // zone order; a repeated access/zone pair keeps the mode of the last layout row
                // read.
                QMap<qint64, QMap<qint64, QString>> zonesOf; // access → zone → mode
                {
                    Table layout(s.folder, s.prefix + QStringLiteral("_Zones_aux.db"));
                    layout.open();
                    const QString access = QStringLiteral("ACCESO"), zone = QStringLiteral("N_ZONA"),
                                  mode = QStringLiteral("E_S_D");
                    for (layout.first(); !layout.eof(); layout.next()) {
                        const QString m = layout.text(mode);
                        // The test ignores case but the mode is stored as read, so "e" is shown as
                        // "e".
                        const QString upper = m.toUpper();
                        if (upper == QLatin1String("E") || upper == QLatin1String("S") || upper == QLatin1String("D"))
                            zonesOf[layout.integer(access)].insert(layout.integer(zone), m);
                    }
                }
                Table accesses(s.folder, s.prefix + QStringLiteral("_Access.db"));
                accesses.open();
                for (accesses.first(); !accesses.eof(); accesses.next()) {
                    const QString number = accesses.text(QStringLiteral("NUMERO"));
                    const QString description = accesses.text(QStringLiteral("DESCRIPCION"));
                    // An access point with no accepted layout rows gets an empty map from value()
                    // and so adds no report rows.
                    const auto zones = zonesOf.value(accesses.integer(QStringLiteral("NUMERO")));
                    for (auto z = zones.cbegin(); z != zones.cend(); ++z)
                        report.rows.append({number, description, QString::number(z.key()), z.value()});
                }
            }};
}

Definition liftAccesses()
{
    return simple("_Lift.db", {
        col("Description", 300, "DESCRIPCION"),
        col("Accesses to reach this lift", 300,
            [](const Table &t) {
                QString text;
                // Fields A00 to A31 are tested; with A03 and A17 set the cell reads "03 17 ",
                // trailing space included.
                for (int a = 0; a < 32; ++a) {
                    const QString number = QStringLiteral("%1").arg(a, 2, 10, QLatin1Char('0'));
                    if (t.boolean(QLatin1Char('A') + number))
                        text += number + QLatin1Char(' ');
                }
                return text;
            }),
    });
}

Definition codeDescription(const char *suffix)
{
    return simple(suffix, {col("Code", 80, "CODIGO"), col("Description", 200, "DESCRIPCION")});
}

QString sensorType(const QString &type)
{
    // Only the first character counts, so "4" and "41" both give "Dialer"; an empty or unlisted
    // type gives an empty cell.
    switch (type.isEmpty() ? 0 : type.at(0).unicode()) {
    case '1': return QStringLiteral("Call to extra guard");
    case '2': return QStringLiteral("Msg to Gu./Act. RELAY");
    case '4': return QStringLiteral("Dialer");
    case '5': return QStringLiteral("Activate Regist Only");
    case '7': return QStringLiteral("Toggle RELAY");
    case '9': return QStringLiteral("Msg to Gu./Act. RELAY sincro");
    default: return QString();
    }
}

QString guardUnit(const QString &value)
{
    if (value.isEmpty())
        return QString();
    // "0" gives the main unit and "A" or "a" the panic unit; any other value such as "3" gives
    // "Additional guard unit 3".
    if (value.at(0) == QLatin1Char('0'))
        return QStringLiteral("Main Guard unit");
    if (value.at(0) == QLatin1Char('A') || value.at(0) == QLatin1Char('a'))
        return QStringLiteral("Guard unit for receiving panic calls");
    return QStringLiteral("Additional guard unit ") + value;
}

Definition sensors()
{
    return simple("_Sensor.db", {
        col("Group", 80, "GRUPO"), col("Description", 80, "DESCRIPCION"),
        col("Type", 80, [](const Table &t) { return sensorType(t.text(QStringLiteral("TIPO"))); }),
        col("Value1", 80, [](const Table &t) { return guardUnit(t.text(QStringLiteral("N1"))); }),
        col("Value2", 80, "N2"), col("Value3", 80, "N3"), col("Time", 80, "TIEMPO"), col("Minutes", 80, "MINUTOS"),
    });
}

Definition numberDescription(const char *suffix, const char *numberTitle, const char *numberField)
{
    return simple(suffix, {col(numberTitle, 80, numberField), col("Description", 200, "DESCRIPCION")});
}

// Device usage rows ordered by device, then by the item using it.
Definition deviceUsage(const char *suffix)
{
    // The columns have no cells; rows are read, sorted and converted below.
    const QList<ColumnDef> columns = {{QStringLiteral("Device"), 80, {}},
                                      {QStringLiteral("Used by"), 150, {}},
                                      {QStringLiteral("Number"), 80, {}}};
    return {columns, [suffix](const Source &s, Report &report) {
                QList<QStringList> rows; // device, item, who
                Table t(s.folder, s.prefix + QLatin1String(suffix));
                t.open();
                for (t.first(); !t.eof(); t.next())
                    rows.append({t.text(QStringLiteral("DEVICE")), t.text(QStringLiteral("ITEM")), t.text(QStringLiteral("WHO"))});
                // Sorted by DEVICE, then by WHO, both as text, so "10" comes before "9"; ITEM is
                // not compared, and stable_sort keeps equal rows in table order.
                std::stable_sort(rows.begin(), rows.end(), [](const QStringList &a, const QStringList &b) {
                    return a[0] != b[0] ? a[0] < b[0] : a[2] < b[2];
                });
                for (const QStringList &r : rows)
                    report.rows.append({r[0], SharedTables::usageKindText(r[1]), r[2]});
            }};
}

Definition relayGroups()
{
    return simple("_Rele.db", {
        col("Group", 80, "GRUPO"), col("Description", 200, "DESCRIPCION"), col("Valid", 100, "VALIDO"),
        col("Init", 100, "ESTADO"),
        col("Time (Seconds)", 100,
            [](const Table &t) {
                const QString time = t.text(QStringLiteral("TIEMPO"));
                // Only the exact text "0" is replaced; an empty value or "00" is shown as stored.
                return time == QLatin1String("0") ? QStringLiteral("Neither timed or timed from CU") : time;
            }),
    });
}

Definition scheduler()
{
    return simple("_Scheduler.db", {
        col("Number", 80, "NUMERO"), col("Description", 100, "DESCRIPCION"), col("Device S/R", 100, "TIPO_DISPOSITIVO"),
        col("Device code", 80, "DISPOSITIVO"), col("Start time", 100, timeField("START")),
        col("End time", 100, timeField("END")), col("Sun", 80, "DO"), col("Mon", 80, "LU"), col("Tue", 80, "MA"),
        col("Wed", 80, "MI"), col("Thu", 80, "JU"), col("Fri", 80, "VI"), col("Sat", 80, "SA"),
        col("Not active in Holidays", 80, "HOLIDAYS"), col("Sinchronize after reset", 80, "SINCRO"),
    });
}

Definition licences()
{
    return simple("_License.db", {
        col("Number", 80, "NUMERO"), col("Description", 200, "DESCRIPCION"), col("Floor/Relay 1", 80, "PL_NR1"),
        col("Floor/Relay 2", 80, "PL_NR2"), col("Floor/Relay 3", 80, "PL_NR3"), col("Floor/Relay 4", 80, "PL_NR4"),
        col("Floor/Relay 5", 80, "PL_NR5"),
    });
}

Definition lifts()
{
    return simple("_Lift.db", {col("Description", 80, "DESCRIPCION"), col("From", 80, "PLANTA_START"),
                               col("To", 80, "PLANTA_END"), col("OFFSET", 80, "OFFSET")});
}

// The users, with the names of their profile and lift licence.
Definition users()
{
    // Profile and Licence have empty cells here and are filled at indexes 4 and 5 when the report
    // is built, so they must stay in those positions.
    QList<ColumnDef> columns = {
        col("Number", 80, "N_USUARIO"), col("Name", 200, "NOMBRE"), col("Code", 80, "CODIGO"),
        col("Type", 200, "TIPO_USR"), col("Profile", 80, Cell()), col("Licence", 80, Cell()),
        col("Floor", 80, "PISO_USR"), col("Door", 80, "PTA_PIN"), col("Device type", 100, "TIPO_DISPOSITIVO"),
        col("Device", 80, "DISPOSITIVO"), col("Activate TRADES", 80, "DESB"), col("Aparment", 80, "ES_USR"),
        col("Ident USR", 200, "USR_DNI"), col("Email USR", 200, "USR_EMAIL"), col("Phone USR", 200, "USR_TELEFONO"),
        col("Name COMP", 200, "EMP_NOMBRE"), col("Email COMP", 200, "EMP_EMAIL"), col("Phone COMP", 200, "EMP_TELEFONO"),
    };
    return {columns, [columns](const Source &s, Report &report) {
                // The number-to-name tables are read once per build, before the users table is
                // walked.
                const QHash<QString, QString> profiles = descriptions(s, "_Profiles.db", "NUMERO_PERFIL");
                const QHash<QString, QString> licences = descriptions(s, "_License.db", "NUMERO");
                QList<Cell> cells;
                for (const ColumnDef &c : columns)
                    cells << c.cell;
                cells[4] = [profiles](const Table &t) { return profiles.value(t.text(QStringLiteral("PERFIL"))); };
                cells[5] = [licences](const Table &t) {
                    const QString lift = t.text(QStringLiteral("ASCENSOR"));
                    // An empty ASCENSOR gives an empty cell, and so does a number with no licence,
                    // since value() returns an empty string for a missing key.
                    return lift.isEmpty() ? QString() : licences.value(lift);
                };
                // The row function is built with the finished cells and run at once on this
                // source.
                eachRecord("_Users.db", cells)(s, report);
            }};
}

Definition profiles()
{
    return simple("_Profiles.db", {
        col("Number", 80, "NUMERO_PERFIL"), col("Description", 200, "DESCRIPCION"), col("AreaA", 80, "P1GZ"),
        col("TimeA", 80, "P1H"), col("AreaB", 80, "P2GZ"), col("TimeB", 80, "P2H"), col("AreaC", 80, "P3GZ"),
        col("TimeC", 80, "P3H"),
    });
}

Definition timetables()
{
    return simple("_Timetables.db", {
        col("Number", 80, "NUMERO"), col("Description", 200, "NOMBRE"), col("Sun", 80, "D0"), col("Mon", 80, "D1"),
        col("Tue", 80, "D2"), col("Wed", 80, "D3"), col("Thu", 80, "D4"), col("Fri", 80, "D5"), col("Sat", 80, "D6"),
        col("Start A", 80, timeField("HORA_INI1")), col("End A", 80, timeField("HORA_FIN1")),
        col("Start B", 80, timeField("HORA_INI2")), col("End B", 80, timeField("HORA_FIN2")),
    });
}

Definition areas()
{
    QList<ColumnDef> columns = {col("Number", 80, "NUMERO"), col("Description", 200, "DESCRIPCION")};
    // The titles are zero-padded (Zone00 to Zone31) but the fields are read as Z0 to Z31 without
    // padding.
    for (int z = 0; z < 32; ++z) {
        const QString number = QStringLiteral("%1").arg(z, 2, 10, QLatin1Char('0'));
        columns << ColumnDef{QStringLiteral("Zone") + number, 80,
                             [f = QStringLiteral("Z%1").arg(z)](const Table &t) { return t.text(f); }};
    }
    return simple("_Group_Zones.db", columns);
}

Definition zones()
{
    // Zones with an empty description are left out of the report.
    return simple("_Zones.db",
                  {col("Number", 80, "N_ZONA"), col("Description", 200, "DESCRIPCION"), col("Capacity", 80, "CAPACIDAD"),
                   col("Capacity relay", 80, "RELE")},
                  [](const Table &t) { return !t.text(QStringLiteral("DESCRIPCION")).isEmpty(); });
}

Definition holidayDays()
{
    return simple("_Hday.db", {col("Description", 200, "DESCRIPCION"), col("Day", 150, dateField("DIA"))});
}

Definition holidayPeriods()
{
    return simple("_Hper.db", {col("Description", 200, "DESCRIPCION"), col("Start day", 150, dateField("START")),
                               col("End day", 150, dateField("END"))});
}

const QHash<QString, std::function<Definition()>> &definitions()
{
    // The table of factories is built once; each call through it builds a fresh definition.
    static const QHash<QString, std::function<Definition()>> all = {
        {QStringLiteral("ACC1"), access},
        {QStringLiteral("ACC2"), accessZones},
        {QStringLiteral("ACC3"), liftAccesses},
        {QStringLiteral("AUD1"), [] { return simple("_Users.db", {col("Name", 200, "NOMBRE"), col("Floor", 80, "PISO_USR"), col("Door", 80, "PTA_PIN")}); }},
        {QStringLiteral("AUD2"), [] { return codeDescription("_Gunits.db"); }},
        {QStringLiteral("AUD3"), [] { return codeDescription("_Indoor.db"); }},
        {QStringLiteral("SEN1"), sensors},
        {QStringLiteral("SEN2"), [] { return numberDescription("_Sensor_desc.db", "Sensor", "SENSOR"); }},
        {QStringLiteral("SEN3"), [] { return deviceUsage("_WHO_ITEMs.db"); }},
        {QStringLiteral("REL1"), relayGroups},
        {QStringLiteral("REL2"), [] { return numberDescription("_Rele_Descripcion.db", "Relay", "RELE"); }},
        {QStringLiteral("REL3"), [] { return deviceUsage("_WHO_ITEM.db"); }},
        {QStringLiteral("SCH1"), scheduler},
        {QStringLiteral("LIF1"), licences},
        {QStringLiteral("LIF2"), lifts},
        {QStringLiteral("RES1"), users},
        {QStringLiteral("RES2"), profiles},
        {QStringLiteral("RES3"), timetables},
        {QStringLiteral("RES4"), areas},
        {QStringLiteral("RES5"), zones},
        {QStringLiteral("RES6"), holidayDays},
        {QStringLiteral("RES7"), holidayPeriods},
    };
    return all;
}

} // namespace

const QList<Group> &groups()
{
    // keys() lists the reports in this order, group by group.
    static const QList<Group> all = {
        {QStringLiteral("ACX"), {"ACC1", "ACC2", "ACC3"}},
        {QStringLiteral("AUX"), {"AUD1", "AUD2", "AUD3"}},
        {QStringLiteral("SEX"), {"SEN1", "SEN2", "SEN3"}},
        {QStringLiteral("REX"), {"REL1", "REL2", "REL3"}},
        {QStringLiteral("SCX"), {"SCH1"}},
        {QStringLiteral("LIX"), {"LIF1", "LIF2"}},
        {QStringLiteral("RSX"), {"RES1", "RES2", "RES3", "RES4", "RES5", "RES6", "RES7"}},
    };
    return all;
}

QList<Group> groupsForLevel(int level)
{
    // Level 2 sees only the users report in its group; every other level gets all groups.
    if (level == 2)
        return {{QStringLiteral("RSX"), {QStringLiteral("RES1")}}};
    return groups();
}

QStringList keys()
{
    QStringList all;
    for (const Group &g : groups())
        all << g.reports;
    return all;
}

// Only definitions is consulted, not groups.
bool isReport(const QString &key) { return definitions().contains(key); }

QList<Column> columns(const QString &key)
{
    QList<Column> out;
    // A missing key gives an empty function, and the result is an empty list.
    const auto make = definitions().value(key);
    if (!make)
        return out;
    for (const ColumnDef &c : make().columns)
        out << Column{c.title, c.width};
    return out;
}

void fill(const QString &key, const QString &folder, const QString &prefix, Report &report)
{
    // The report is cleared first, so an unknown key leaves it empty instead of keeping the
    // previous contents.
    report = Report();
    const auto make = definitions().value(key);
    if (!make)
        return;
    const Definition definition = make();
    for (const ColumnDef &c : definition.columns)
        report.columns << Column{c.title, c.width};
    definition.rows(Source{folder, prefix}, report);
}

Report build(const QString &key, const QString &folder, const QString &prefix)
{
    Report report;
    fill(key, folder, prefix, report);
    return report;
}

Spreadsheet::List toList(const Report &report)
{
    Spreadsheet::List list;
    list.rows = report.rows;
    for (const Column &c : report.columns)
        list.widths << c.width;
    return list;
}

void exportTo(const QString &key, const QString &folder, const QString &prefix, const QString &fileName)
{
    // The report is built outside the try, so only errors raised while writing the spreadsheet
    // become ExchangeError.
    const Report report = build(key, folder, prefix);
    try {
        Spreadsheet::writeList(fileName, toList(report));
    } catch (const Spreadsheet::Error &e) {
        throw ExchangeError(ExchangeTexts::spreadsheetError(e));
    }
}

QString timeText(const QString &value)
{
    // Only a 4-character value is formatted: "0830" gives "08:30", while "830" or an empty value
    // gives an empty text.
    return value.size() == 4 ? value.left(2) + QLatin1Char(':') + value.right(2) : QString();
}

QString dateText(const QString &value)
{
    // The two halves are kept in their stored order: "2512" gives "25/12"; any other length gives
    // an empty text.
    return value.size() == 4 ? value.left(2) + QLatin1Char('/') + value.right(2) : QString();
}

} // namespace Reports
