/*
 * Creates installation Tower with block North at CU 5 from the templates. It then fills the tables
 * with rows derived from each row's index, so tests can predict every value. The row helpers open
 * a Table on the block's file, work in one transaction and commit at the end. rows() reads a table
 * back in the upper-case form the encoders take, and recordsNotInUnit() encodes those rows and
 * compares the bytes with a simulated unit's configuration. createBlock must run first, because it
 * also opens the English texts whose words fillBlock uses.
 */
#pragma once

// A block with every installation table filled, for the compile, send and
// receive tests and benchmarks: installation "Tower", block "North" at CU 5
// in the work folder of a TestFolders.

#include "frame/Lang.h"
#include "platform/Paths.h"
#include "sim/SimCentralUnit.h"
#include "store/InstallationStore.h"
#include "store/engine/Query.h"
#include "store/engine/Table.h"
#include "transfer/ImageRow.h"
#include "transfer/RecordEncoders.h"
#include "transfer/SendKinds.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <stdexcept>

namespace TransferFixture {

inline const QString kInstallation = QStringLiteral("Tower");
inline const QString kBlock = QStringLiteral("North");
inline constexpr int kCu = 5;
inline QString prefix() { return kInstallation + QStringLiteral("_") + kBlock; }
// For example, file("_Users") gives "Tower_North_Users.db".
inline QString file(const QString &suffix) { return prefix() + suffix + QStringLiteral(".db"); }

// Opens the shipped English texts (the device-kind words are compared).
inline void openLanguage()
{
    Lang::open(Lang::filePath(), QStringLiteral("ENGLISH"));
}

// Creates the installation and the empty block (tables from the templates).
inline void createBlock(const QString &work)
{
    openLanguage();
    if (!InstallationStore::createInstallation(work, kInstallation, InstallationStore::Connection::Local, QString(),
                                               QStringLiteral("COM1")).ok)
        throw std::runtime_error("installation not created");
    InstallationStore::NewBlock b;
    b.name = kBlock;
    b.code = kCu;
    b.type = 1;
    b.components.fill(true);
    const StoreOutcome o = InstallationStore::addBlock(work, kInstallation, b);
    // A failure throws with the store's message, which stops the calling test.
    if (!o.ok)
        throw std::runtime_error(o.message.toStdString());
}

using Values = QList<QPair<QString, QVariant>>;

// Appends rows to a table in one transaction.
inline void appendRows(const QString &work, const QString &suffix, int count, const std::function<Values(int)> &row)
{
    Table t(work, file(suffix));
    t.open();
    t.beginTransaction();
    for (int i = 0; i < count; ++i) {
        t.append();
        // row(i) is called once for each appended row, with i running from 0 to count-1.
        for (const auto &[field, value] : row(i))
            t.setValue(field, value);
        t.post();
    }
    t.commit();
}

// Edits every existing row of a table in one transaction.
inline void editRows(const QString &work, const QString &suffix, const std::function<Values(int, Table &)> &row)
{
    Table t(work, file(suffix));
    t.open();
    t.beginTransaction();
    int i = 0;
    // The callback gets the running index and the table positioned on the current row, so it can
    // derive new values from existing fields, as _Zones_aux does.
    for (t.first(); !t.eof(); t.next(), ++i) {
        t.edit();
        for (const auto &[field, value] : row(i, t))
            t.setValue(field, value);
        t.post();
    }
    t.commit();
}

// The rows of a block table in key order (or in the order of `index`), with
// their field names in upper case, as the encoders take them.
inline QList<ImageRow> rows(const QString &work, const QString &suffix, const QString &index = QString())
{
    Table t(work, file(suffix));
    t.open();
    if (!index.isEmpty())
        t.setIndexName(index);
    QList<ImageRow> list;
    for (t.first(); !t.eof(); t.next()) {
        QVariantMap m;
        for (const QString &f : t.fieldNames())
            m.insert(f.toUpper(), t.value(f));
        list << ImageRow(m);
    }
    return list;
}

// Whether the unit holds every configuration record of a send kind's kind
// `key` as the encoders make it of the block's tables now: empty when it
// does, else the first table and record that differ.
inline QString recordsNotInUnit(const QString &work, const QString &key, const SimCentralUnit &unit)
{
    // find(key) is dereferenced without a check, so key must name a known send kind. Lift-time
    // records are skipped and never compared.
    for (const SendKinds::Records &records : SendKinds::find(key)->writes) {
        if (records.record == RecordKind::LiftTimes)
            continue;
        for (const auto &w : RecordEncoders::configurationWrites(records.record, rows(work, records.table)))
            if (unit.config(w.address, int(w.bytes.size())) != w.bytes)
                return QStringLiteral("%1 record %2").arg(records.table).arg(w.recordIndex);
    }
    return QString();
}

// These pad to a minimum width: two(7) is "07", three(5) is "005", and two(123) stays "123".
inline QString two(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }
inline QString three(int n) { return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')); }

// Fills every table of the block to its room, with `users` users.
inline void fillBlock(const QString &work, int users)
{
    // Profiles 0..63 besides the system profiles 120..127.
    appendRows(work, QStringLiteral("_Profiles"), 64, [](int i) {
        // P1GZ, P1H and P2GZ take consecutive values modulo 32, so profile 31 gets 31, 0 and 1.
        // P2H is left null.
        return Values{{"NUMERO_PERFIL", i}, {"DESCRIPCION", QStringLiteral("Profile %1").arg(i)},
                      {"P1GZ", i % 32}, {"P1H", (i + 1) % 32}, {"P2GZ", (i + 2) % 32}, {"P2H", QVariant()}};
    });
    appendRows(work, QStringLiteral("_Group_Zones"), 32, [](int i) {
        Values v{{"NUMERO", i}, {"DESCRIPCION", QStringLiteral("Area %1").arg(i)}};
        // Z<z> is set when z + i is a multiple of 3, so area 1 has Z2, Z5, and so on up to Z29.
        for (int z = 0; z < 32; ++z)
            v << qMakePair(QStringLiteral("Z%1").arg(z), QVariant((z + i) % 3 == 0));
        return v;
    });
    appendRows(work, QStringLiteral("_Timetables"), 32, [](int i) {
        // Even timetables get a second period, 1500 to 1900; odd ones leave HORA_INI2 and
        // HORA_FIN2 null.
        return Values{{"NUMERO", i}, {"NOMBRE", QStringLiteral("Timetable %1").arg(i)}, {"D0", i % 2 == 0},
                      {"D1", true}, {"D5", true}, {"HORA_INI1", QStringLiteral("0800")},
                      {"HORA_FIN1", QStringLiteral("1330")}, {"HORA_INI2", i % 2 ? QVariant() : QVariant(QStringLiteral("1500"))},
                      {"HORA_FIN2", i % 2 ? QVariant() : QVariant(QStringLiteral("1900"))}};
    });
    appendRows(work, QStringLiteral("_Lift_Codes"), 10, [](int i) {
        // PL_NR runs from "10" to "19" for codes 0 to 9.
        return Values{{"NUMERO", i}, {"PISO", QString::number(i)}, {"PL_NR", two(i + 10)}};
    });
    appendRows(work, QStringLiteral("_License"), 15, [](int i) {
        // PL_NR1 cycles through "10" to "19" by i % 10, so licence 10 gets "10" and licence 14
        // gets "14".
        return Values{{"NUMERO", i}, {"DESCRIPCION", QStringLiteral("Licence %1").arg(i)}, {"PL_NR1", two(10 + i % 10)},
                      {"PL_NR2", two(11)}};
    });
    appendRows(work, QStringLiteral("_Access"), 32, [](int i) {
        // Only doors 0, 4, 8 and so on get LIFT_GRUPO "200". With 32 doors, HORARIO equals i.
        return Values{{"NUMERO", i}, {"DESCRIPCION", QStringLiteral("Door %1").arg(i)}, {"ABREPUERTAS_R_NUM", three(i)},
                      {"ABREPUERTAS_R_TEMP", 5}, {"SENSOR_PUERTA_ABIERTA_T", 30}, {"SENSOR_PUERTA_ABIERTA_REL", QStringLiteral("101")},
                      {"BOTON_SALIDA", true}, {"APERTURA_PUERTA_VIVIENDA", false}, {"HABILITACION_SENSOR_RELE", i % 2 == 0},
                      {"CODIGO_PIN_DE", QStringLiteral("0700")}, {"CODIGO_PIN_HASTA", QStringLiteral("2200")},
                      {"TRADE_START", QStringLiteral("0900")}, {"TRADE_END", QStringLiteral("1200")}, {"HORARIO", i % 32},
                      {"LIFT_GRUPO", i % 4 == 0 ? QVariant(QStringLiteral("200")) : QVariant()}, {"LIFT_USR", true}, {"LIFT_VISIT", true}};
    });
    // _Zones rows already exist from the template, so they are edited, not appended.
    editRows(work, QStringLiteral("_Zones"), [](int i, Table &) {
        return Values{{"DESCRIPCION", QStringLiteral("Zone %1").arg(i)}, {"CAPACIDAD", 100 + i}, {"RELE", QStringLiteral("105")}};
    });
    editRows(work, QStringLiteral("_Zones_aux"), [](int, Table &t) {
        const int zone = int(t.integer(QStringLiteral("N_ZONA")));
        const int access = int(t.integer(QStringLiteral("ACCESO")));
        static const char *const letters[] = {"E", "S", "D", "X"};
        // The letter is picked by (zone + access) % 4: zone 3 with access 2 gives 5 % 4 = 1, which
        // is "S".
        return Values{{"E_S_D", QString::fromLatin1(letters[(zone + access) % 4])}};
    });
    appendRows(work, QStringLiteral("_Sensor"), 10, [](int i) {
        // TIPO cycles from 1 to 5, and MINUTOS is set on odd groups.
        return Values{{"GRUPO", i}, {"DESCRIPCION", QStringLiteral("Sensor %1").arg(i)}, {"TIPO", 1 + i % 5},
                      {"TIEMPO", 30}, {"MINUTOS", i % 2 == 1}, {"N1", QStringLiteral("1")}, {"N2", QStringLiteral("12")},
                      {"N3", QStringLiteral("5")}};
    });
    appendRows(work, QStringLiteral("_Rele"), 10, [](int i) {
        return Values{{"GRUPO", i}, {"DESCRIPCION", QStringLiteral("Relays %1").arg(i)}, {"ESTADO", i % 2 ? "On" : "Off"},
                      {"TIEMPO", 5 + i}, {"VALIDO", true}};
    });
    appendRows(work, QStringLiteral("_Scheduler"), 32, [](int i) {
        // Odd plans take the "REL" word and even plans the "SEN" word. Lang::word needs the texts
        // that createBlock opened.
        return Values{{"NUMERO", i}, {"DESCRIPCION", QStringLiteral("Plan %1").arg(i)},
                      {"TIPO_DISPOSITIVO", Lang::word(i % 2 ? QStringLiteral("REL") : QStringLiteral("SEN"))},
                      {"DISPOSITIVO", three(i)}, {"START", QStringLiteral("0800")}, {"END", QStringLiteral("1800")},
                      {"LU", true}, {"VI", true}, {"HOLIDAYS", i % 3 == 0}, {"SINCRO", true}};
    });
    appendRows(work, QStringLiteral("_Hday"), 20, [](int i) {
        // Holiday 13 gives two(14) followed by two(1 + 13 % 12), which is "1402".
        return Values{{"DIA", QStringLiteral("%1%2").arg(two(1 + i)).arg(two(1 + i % 12))}};
    });
    appendRows(work, QStringLiteral("_Hper"), 2, [](int i) {
        // This gives two periods: "0107" to "1507", and "0108" to "1508".
        return Values{{"START", QStringLiteral("01%1").arg(two(7 + i))}, {"END", QStringLiteral("15%1").arg(two(7 + i))}};
    });
    editRows(work, QStringLiteral("_Phones"), [](int i, Table &) {
        // Phone numbers follow the row position, so row 3 gets "55503" and "55513".
        return Values{{"PHONE1", QStringLiteral("5550%1").arg(i)}, {"PHONE2", QStringLiteral("5551%1").arg(i)}};
    });
    editRows(work, QStringLiteral("_Msgs"), [](int i, Table &) {
        return Values{{"MESSAGE", QStringLiteral("Message %1").arg(i)}};
    });
    editRows(work, QStringLiteral("_Lift_Time"), [](int, Table &) { return Values{{"T_USER", 25}, {"T_VISITOR", 3}}; });
    // N_USUARIO counts up from 00001 while NOMBRE counts down from "USER 1020", and CODIGO is
    // 100000 + 7i. PERFIL is 127 for i = 0, 5, 10 and so on, and i % 64 otherwise, so i = 6 gives
    // 6. ASCENSOR is null when i % 3 is 0. Users 0, 4, 8 and so on get the "REL" word with
    // DISPOSITIVO "012".
    appendRows(work, QStringLiteral("_Users"), users, [](int i) {
        return Values{{"N_USUARIO", QStringLiteral("%1").arg(i + 1, 5, 10, QLatin1Char('0'))},
                      {"NOMBRE", QStringLiteral("USER %1").arg(1020 - i, 4, 10, QLatin1Char('0'))},
                      {"CODIGO", QStringLiteral("%1").arg(100000 + i * 7)},
                      {"PERFIL", i % 5 == 0 ? 127 : i % 64},
                      {"ASCENSOR", i % 3 == 0 ? QVariant() : QVariant(i % 15)},
                      {"DESB", i % 2 == 0},
                      {"PTA_PIN", QStringLiteral("%1").arg(i % 100, 4, 10, QLatin1Char('0'))},
                      {"PISO_USR", two(i % 20)},
                      {"TIPO_DISPOSITIVO", i % 4 == 0 ? Lang::word(QStringLiteral("REL")) : QString()},
                      {"DISPOSITIVO", i % 4 == 0 ? QVariant(QStringLiteral("012")) : QVariant()}};
    });
}

} // namespace TransferFixture
