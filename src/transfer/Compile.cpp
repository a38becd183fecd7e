/*
 * Rebuilds the image tables of a block from its installation tables. run() picks the rule for each
 * Kind. Most kinds go through compileFixed(), which indexes the installation rows by a number
 * field and edits every existing image row through a fill function. Holidays pack rows into fixed
 * image rows, users replace the image's rows, and zones also gather membership through a query.
 * inTransaction() wraps each image write, rolls back on any exception and turns engine and
 * standard errors into an Outcome. PREPARA_PARA_AXOUSR writes one user as the only row of the
 * users image and throws on failure.
 */
#include "transfer/Compile.h"

#include "frame/Lang.h"
#include "platform/Paths.h"
#include "store/TableFamilies.h"
#include "store/engine/EngineError.h"
#include "store/engine/Query.h"
#include "store/engine/Table.h"
#include "transfer/SendKinds.h"

#include <QHash>

#include <algorithm>

#include <stdexcept>

namespace Compile {

namespace {

using Row = QVariantMap; // an installation row, keyed by upper-case field name

// Prefix "P" and suffix "S" give "PS.db".
QString table(const QString &prefix, const QString &suffix) { return prefix + suffix + QStringLiteral(".db"); }

// Every row of an installation table in key order.
QList<Row> readAll(const QString &folder, const QString &file)
{
    // Engine errors from open or reading propagate; each caller turns them into a failed Outcome
    // before any image is touched.
    Table t(folder, file);
    t.open();
    QStringList names = t.fieldNames();
    QList<Row> rows;
    rows.reserve(t.recordCount());
    for (t.first(); !t.eof(); t.next()) {
        Row row;
        for (const QString &name : names)
            row.insert(name.toUpper(), t.value(name));
        rows << row;
    }
    t.close();
    return rows;
}

// An invalid, null or empty-text value is empty; 0 is not, since its text is "0".
bool empty(const QVariant &v) { return !v.isValid() || v.isNull() || v.toString().isEmpty(); }

// A text value, null when empty.
QVariant textOf(const QVariant &v) { return empty(v) ? QVariant() : QVariant(v.toString()); }
QVariant textOf(const Row &r, const char *field) { return textOf(r.value(QLatin1String(field))); }
QVariant padOf(const Row &r, const char *field, int width) { return zeroFilled(r.value(QLatin1String(field)), width); }
bool flagOf(const Row &r, const char *field)
{
    const QVariant v = r.value(QLatin1String(field));
    // Only a non-empty value that converts to true counts as set.
    return !empty(v) && v.toBool();
}

// Empty text is written as null.
void setText(Table &t, const char *field, const QVariant &v) { t.setValue(QLatin1String(field), textOf(v)); }
void setFlag(Table &t, const char *field, bool v) { t.setBoolean(QLatin1String(field), v); }
void clear(Table &t, const char *field) { t.setNull(QLatin1String(field)); }

using Fill = std::function<void(Table &image, const Row *source)>;

// Opens an image table as scratch. An image file that cannot be read (spoiled
// by a power cut during an earlier compile) is replaced by a fresh copy of its
// template, since every compile rebuilds it whole.
void openImage(Table &image, const QString &folder, const QString &file)
{
    try {
        image.open();
    } catch (const EngineError &e) {
        // Only NotATable leads to replacement; other errors, or a file whose family is not found,
        // are rethrown.
        if (e.code() != EngineError::NotATable)
            throw;
        const auto &families = TableFamilies::blockTables();
        const auto family = std::find_if(families.begin(), families.end(), [&](const TableFamilies::Family &f) {
            return file.endsWith(f.suffix + QStringLiteral(".db"), Qt::CaseInsensitive);
        });
        if (family == families.end())
            throw;
        // The prefix drops the suffix and ".db": a 10-character file with a 3-character suffix
        // gives its first 4 characters.
        const QString prefix = file.left(file.size() - family->suffix.size() - 3);
        TableFamilies::replaceFromTemplate(folder, prefix, family->suffix, Paths::systemDir(), family->templ);
        image.open();
    }
    image.setScratch();
}

// The image table of the block opened, in one transaction; `body` does the
// work; commit, or rollback and rethrow.
Outcome inTransaction(const QString &folder, const QString &file, const std::function<int(Table &)> &body)
{
    Outcome outcome;
    Table image(folder, file);
    try {
        openImage(image, folder, file);
        image.beginTransaction();
        try {
            outcome.rows = body(image);
            image.commit();
        } catch (...) {
            // A record left in Edit or Insert is cancelled before the rollback; the rethrow
            // reaches the outer handlers, and exceptions of any other type leave this function.
            if (image.state() == Table::State::Edit || image.state() == Table::State::Insert)
                image.cancel();
            image.rollback();
            throw;
        }
        image.close();
        outcome.ok = true;
    } catch (const EngineError &e) {
        outcome.error = e.text();
    } catch (const std::exception &e) {
        outcome.error = QString::fromLocal8Bit(e.what());
    }
    return outcome;
}

// The fixed-row compile: every image row in key order is edited from the
// installation row whose `lookup` equals its NR, or cleared.
Outcome compileFixed(const QString &folder, const QString &prefix, const QString &imageSuffix,
                     const QString &sourceSuffix, const char *lookup, const Fill &fill, const Progress &progress)
{
    // Only keys that convert to an integer are kept, and the first row for a number wins over
    // later duplicates.
    QHash<qint64, Row> byNumber;
    try {
        for (const Row &row : readAll(folder, table(prefix, sourceSuffix))) {
            const QVariant key = row.value(QLatin1String(lookup));
            bool ok = false;
            const qint64 n = key.toLongLong(&ok);
            if (ok && !byNumber.contains(n))
                byNumber.insert(n, row);
        }
    } catch (const EngineError &e) {
        return Outcome{false, 0, e.text()};
    }
    return inTransaction(folder, table(prefix, imageSuffix), [&](Table &image) {
        // Progress counts image rows, not installation rows.
        const int total = image.recordCount();
        if (progress.started)
            progress.started(total);
        int done = 0;
        // Every image row is rewritten and none is added or deleted: a row without a matching
        // source row gets fill(nullptr), which clears or defaults it.
        for (image.first(); !image.eof(); image.next()) {
            image.edit();
            const qint64 nr = image.integer(QStringLiteral("NR"));
            const auto found = byNumber.constFind(nr);
            try {
                fill(image, found == byNumber.constEnd() ? nullptr : &found.value());
            } catch (const EngineError &e) {
                // The engine error is prefixed with the image suffix and the row's NR, as in
                // "<suffix> NR 7: <text>".
                throw EngineError(e.code(), QStringLiteral("%1 NR %2: %3").arg(imageSuffix).arg(nr).arg(e.text()));
            }
            image.post();
            ++done;
            if (progress.step)
                progress.step(done);
        }
        return done;
    });
}

// --- the field rules of each kind --------------------------------------------

void fillProfile(Table &t, const Row *s)
{
    static const char *const areas[] = {"A1", "A2", "A3"};
    static const char *const times[] = {"T1", "T2", "T3"};
    static const char *const srcAreas[] = {"P1GZ", "P2GZ", "P3GZ"};
    static const char *const srcTimes[] = {"P1H", "P2H", "P3H"};
    setText(t, "DESC", s ? textOf(*s, "DESCRIPCION") : QVariant());
    for (int k = 0; k < 3; ++k) {
        // Each area and time is padded to two digits: "5" becomes "05"; no source row writes null.
        t.setValue(QLatin1String(areas[k]), s ? padOf(*s, srcAreas[k], 2) : QVariant());
        t.setValue(QLatin1String(times[k]), s ? padOf(*s, srcTimes[k], 2) : QVariant());
    }
}

void fillArea(Table &t, const Row *s)
{
    setText(t, "DESC", s ? textOf(*s, "DESCRIPCION") : QVariant());
    // Flags Z0 to Z31 are copied; any flag is false without a source row.
    for (int n = 0; n < 32; ++n) {
        const QByteArray z = "Z" + QByteArray::number(n);
        setFlag(t, z.constData(), s && flagOf(*s, z.constData()));
    }
}

void fillTimetable(Table &t, const Row *s)
{
    static const char *const days[] = {"MO", "TU", "WE", "TH", "FR", "SA", "SU"};
    // D0 maps to SU and D1 to MO, so the source counts the week from Sunday.
    static const char *const src[] = {"D1", "D2", "D3", "D4", "D5", "D6", "D0"};
    setText(t, "DESC", s ? textOf(*s, "NOMBRE") : QVariant());
    for (int k = 0; k < 7; ++k)
        setFlag(t, days[k], s && flagOf(*s, src[k]));
    setText(t, "HOUR_A_START", s ? textOf(*s, "HORA_INI1") : QVariant());
    setText(t, "HOUR_A_END", s ? textOf(*s, "HORA_FIN1") : QVariant());
    setText(t, "HOUR_B_START", s ? textOf(*s, "HORA_INI2") : QVariant());
    setText(t, "HOUR_B_END", s ? textOf(*s, "HORA_FIN2") : QVariant());
}

void fillLiftCode(Table &t, const Row *s)
{
    t.setValue(QStringLiteral("FLOOR"), s ? padOf(*s, "PISO", 2) : QVariant());
    setText(t, "RELAY", s ? textOf(*s, "PL_NR") : QVariant());
}

void fillLicence(Table &t, const Row *s)
{
    setText(t, "DESC", s ? textOf(*s, "DESCRIPCION") : QVariant());
    // REL1 to REL5 take PL_NR1 to PL_NR5.
    for (int k = 1; k <= 5; ++k) {
        const QByteArray rel = "REL" + QByteArray::number(k);
        const QByteArray src = "PL_NR" + QByteArray::number(k);
        setText(t, rel.constData(), s ? textOf(*s, src.constData()) : QVariant());
    }
}

void fillAccess(Table &t, const Row *s)
{
    if (!s) {
        for (const char *f : {"DESC", "TYPE", "DOOR_RELAY", "DOOR_TIME", "SUP_TIME", "SUP_ALARM", "TRADE_START",
                              "TRADE_END", "PIN_START", "PIN_END", "LIFT_OFFSET", "TIMETABLE"})
            clear(t, f);
        for (const char *f : {"DOOR_INV", "OUT_BUTTON", "REL_ENABLE", "LIFT_USER", "LIFT_VISIT", "ENABLED"})
            setFlag(t, f, false);
        // A missing access point still gets OPEN_APART set to true.
        setFlag(t, "OPEN_APART", true);
        return;
    }
    const Row &r = *s;
    setText(t, "DESC", textOf(r, "DESCRIPCION"));
    // TYPE is left as it is: the access type is not part of the record.
    setText(t, "DOOR_RELAY", textOf(r, "ABREPUERTAS_R_NUM"));
    t.setValue(QStringLiteral("DOOR_TIME"), padOf(r, "ABREPUERTAS_R_TEMP", 3));
    setFlag(t, "DOOR_INV", false);
    setFlag(t, "OUT_BUTTON", flagOf(r, "BOTON_SALIDA"));
    setFlag(t, "OPEN_APART", flagOf(r, "APERTURA_PUERTA_VIVIENDA"));
    t.setValue(QStringLiteral("SUP_TIME"), padOf(r, "SENSOR_PUERTA_ABIERTA_T", 3));
    setText(t, "SUP_ALARM", textOf(r, "SENSOR_PUERTA_ABIERTA_REL"));
    setText(t, "TRADE_START", textOf(r, "TRADE_START"));
    setText(t, "TRADE_END", textOf(r, "TRADE_END"));
    setText(t, "PIN_START", textOf(r, "CODIGO_PIN_DE"));
    setText(t, "PIN_END", textOf(r, "CODIGO_PIN_HASTA"));
    setFlag(t, "REL_ENABLE", flagOf(r, "HABILITACION_SENSOR_RELE"));
    // The lift flags hold only when LIFT_GRUPO has a value: LIFT_USR true with an empty group
    // writes LIFT_USER false.
    const QVariant liftGroup = textOf(r, "LIFT_GRUPO");
    const bool lift = liftGroup.isValid();
    setText(t, "LIFT_OFFSET", liftGroup);
    setFlag(t, "LIFT_USER", lift && flagOf(r, "LIFT_USR"));
    setFlag(t, "LIFT_VISIT", lift && flagOf(r, "LIFT_VISIT"));
    t.setValue(QStringLiteral("TIMETABLE"), padOf(r, "HORARIO", 2));
    setFlag(t, "ENABLED", false);
}

void fillZone(Table &t, const Row *s)
{
    // A zone row without a description is treated like a missing one.
    if (s && !empty(s->value(QStringLiteral("DESCRIPCION")))) {
        setText(t, "DESC", textOf(*s, "DESCRIPCION"));
        t.setValue(QStringLiteral("MAX"), padOf(*s, "CAPACIDAD", 5));
        setText(t, "R_MAX", textOf(*s, "RELE"));
    } else {
        clear(t, "DESC");
        clear(t, "MAX");
        clear(t, "R_MAX");
    }
}

void fillSensor(Table &t, const Row *s)
{
    if (!s) {
        for (const char *f : {"DESC", "TYPE", "N1", "N2", "N3", "N4"})
            clear(t, f);
        setFlag(t, "UNIT", false);
        return;
    }
    setText(t, "DESC", textOf(*s, "DESCRIPCION"));
    setText(t, "TYPE", textOf(*s, "TIPO"));
    setText(t, "N1", textOf(*s, "N1"));
    t.setValue(QStringLiteral("N2"), padOf(*s, "N2", 3));
    t.setValue(QStringLiteral("N3"), padOf(*s, "N3", 2));
    const QVariant n4 = padOf(*s, "TIEMPO", 3);
    // An empty TIEMPO writes "000"; "7" writes "007".
    t.setValue(QStringLiteral("N4"), n4.isNull() ? QVariant(QStringLiteral("000")) : n4);
    setFlag(t, "UNIT", flagOf(*s, "MINUTOS"));
}

void fillRelayGroup(Table &t, const Row *s)
{
    if (!s) {
        clear(t, "DESC");
        clear(t, "TIME");
        setFlag(t, "VALID", false);
        t.setText(QStringLiteral("INIT"), QStringLiteral("0"));
        return;
    }
    setText(t, "DESC", textOf(*s, "DESCRIPCION"));
    setFlag(t, "VALID", flagOf(*s, "VALIDO"));
    // A group without a time keeps the time the image row holds.
    const QVariant time = padOf(*s, "TIEMPO", 3);
    if (!time.isNull())
        t.setValue(QStringLiteral("TIME"), time);
    // ESTADO is compared trimmed and upper-cased, so " on " gives INIT "1"; anything else gives
    // "0".
    const bool on = s->value(QStringLiteral("ESTADO")).toString().trimmed().toUpper() == QLatin1String("ON");
    t.setText(QStringLiteral("INIT"), on ? QStringLiteral("1") : QStringLiteral("0"));
}

void fillScheduler(Table &t, const Row *s)
{
    static const char *const days[] = {"MO", "TU", "WE", "TH", "FR", "SA", "SU"};
    static const char *const src[] = {"LU", "MA", "MI", "JU", "VI", "SA", "DO"};
    if (!s) {
        for (const char *f : {"DESC", "DEVICE", "START", "END"})
            clear(t, f);
        for (const char *f : days)
            setFlag(t, f, false);
        setFlag(t, "HOLIDAY", true);
        setFlag(t, "SINCRO", true);
        return;
    }
    setText(t, "DESC", textOf(*s, "DESCRIPCION"));
    // An entry without a device keeps the device the image row holds.
    const QVariant device = textOf(*s, "DISPOSITIVO");
    if (device.isValid()) {
        const bool relay = isRelayKind(s->value(QStringLiteral("TIPO_DISPOSITIVO")).toString());
        // The device is not padded here: "12" of a relay kind gives "B12", any other kind "A12".
        t.setText(QStringLiteral("DEVICE"), (relay ? QStringLiteral("B") : QStringLiteral("A")) + device.toString());
    }
    setText(t, "START", textOf(*s, "START"));
    setText(t, "END", textOf(*s, "END"));
    for (int k = 0; k < 7; ++k)
        setFlag(t, days[k], flagOf(*s, src[k]));
    setFlag(t, "HOLIDAY", flagOf(*s, "HOLIDAYS"));
    setFlag(t, "SINCRO", flagOf(*s, "SINCRO"));
}

// Holiday days five to a row of _AXOHL1 (20 at most), periods one to a row
// of _AXOHL2 (3 at most); both image tables in one transaction each.
Outcome compileHolidays(const QString &folder, const QString &prefix, const Progress &progress)
{
    QList<Row> days, periods;
    try {
        days = readAll(folder, table(prefix, SendKinds::compile(Kind::Holidays).installation.at(0)));
        periods = readAll(folder, table(prefix, SendKinds::compile(Kind::Holidays).installation.at(1)));
    } catch (const EngineError &e) {
        return Outcome{false, 0, e.text()};
    }
    // The total is the number of days plus the number of periods, and step() counts consumed
    // source rows across both tables.
    if (progress.started)
        progress.started(int(days.size() + periods.size()));
    int done = 0;
    Outcome first = inTransaction(folder, table(prefix, SendKinds::compile(Kind::Holidays).image.at(0)), [&](Table &image) {
        int index = 0;
        int rows = 0;
        for (image.first(); !image.eof(); image.next(), ++rows) {
            image.edit();
            for (int k = 1; k <= 5; ++k) {
                const QString field = QStringLiteral("DATE%1").arg(k);
                QVariant day;
                // Days fill DATE1 to DATE5 row by row, so an image of n rows takes at most 5×n
                // days; any further day is not written, and the remaining fields are nulled.
                if (index < days.size()) {
                    day = textOf(days[index], "DIA");
                    ++index;
                    if (progress.step)
                        progress.step(++done);
                }
                image.setValue(field, day);
            }
            image.post();
        }
        return rows;
    });
    // Each table has its own transaction, so a failure in the periods leaves the days already
    // committed.
    if (!first.ok)
        return first;
    Outcome second = inTransaction(folder, table(prefix, SendKinds::compile(Kind::Holidays).image.at(1)), [&](Table &image) {
        int index = 0;
        int rows = 0;
        for (image.first(); !image.eof(); image.next(), ++rows) {
            image.edit();
            const Row *p = index < periods.size() ? &periods[index] : nullptr;
            setText(image, "START", p ? textOf(*p, "START") : QVariant());
            setText(image, "END", p ? textOf(*p, "END") : QVariant());
            if (p && progress.step)
                progress.step(++done);
            ++index;
            image.post();
        }
        return rows;
    });
    if (second.ok)
        second.rows += first.rows;
    return second;
}

// The `SENSOR` of a user row: "B" + relay, "A" + sensor, or the apartment.
QVariant userDevice(const QVariant &device, const QString &kind)
{
    if (empty(device))
        return QVariant();
    // Relay "7" gives "B007", sensor "7" gives "A007", apartment "12" gives "0012"; an unmatched
    // kind gives null.
    if (isRelayKind(kind))
        return QString(QLatin1Char('B') + zeroFilled(device, 3).toString());
    if (isSensorKind(kind))
        return QString(QLatin1Char('A') + zeroFilled(device, 3).toString());
    if (isApartmentKind(kind))
        return zeroFilled(device, 4);
    return QVariant();
}

Outcome compileUsers(const QString &folder, const QString &prefix, const Progress &progress)
{
    QList<Row> users;
    try {
        users = readAll(folder, table(prefix, sourceSuffix(Kind::Users)));
    } catch (const EngineError &e) {
        return Outcome{false, 0, e.text()};
    }
    return inTransaction(folder, table(prefix, imageSuffix(Kind::Users)), [&](Table &image) {
        if (progress.started)
            progress.started(int(users.size()));
        // The image is emptied and refilled inside the transaction, so any failure rolls back to
        // its previous rows.
        image.emptyTable();
        int done = 0;
        for (const Row &u : users) {
            image.append();
            try {
                image.setValue(QStringLiteral("AUTO_PK_EN_PLUS"), u.value(QStringLiteral("AUTO_PK")));
                setText(image, "NAME", textOf(u, "NOMBRE"));
                setText(image, "FLOOR", textOf(u, "PISO_USR"));
                setText(image, "DOOR", textOf(u, "PTA_PIN"));
                const QVariant code = textOf(u, "CODIGO");
                // A user without a code gets "FFFFFF".
                image.setText(QStringLiteral("CODE"), code.isValid() ? code.toString() : QStringLiteral("FFFFFF"));
                const QVariant level = u.value(QStringLiteral("PERFIL"));
                // PERFIL 127 writes a null LEVEL; any other value is padded to three digits, 5
                // becoming "005".
                image.setValue(QStringLiteral("LEVEL"), !empty(level) && level.toInt() == 127 ? QVariant() : zeroFilled(level, 3));
                image.setValue(QStringLiteral("LIFT"), padOf(u, "ASCENSOR", 2));
                setFlag(image, "UNLOCK", flagOf(u, "DESB"));
                image.setValue(QStringLiteral("SENSOR"), userDevice(u.value(QStringLiteral("DISPOSITIVO")),
                                                                      u.value(QStringLiteral("TIPO_DISPOSITIVO")).toString()));
                const QVariant number = textOf(u, "N_USUARIO");
                // User number "00000" is written as null.
                image.setValue(QStringLiteral("USER"), number.toString() == QLatin1String("00000") ? QVariant() : number);
                clear(image, "TIME");
                clear(image, "MEM_POS_RELATIVA");
                image.post();
                ++done;
            } catch (const EngineError &e) {
                throw EngineError(e.code(), QStringLiteral("_AXOUSR user %1 (%2): %3")
                                                .arg(u.value(QStringLiteral("N_USUARIO")).toString(),
                                                     u.value(QStringLiteral("NOMBRE")).toString(), e.text()));
            }
            if (progress.step)
                progress.step(done);
        }
        return done;
    });
}

bool wordMatches(const QString &deviceKind, const char *key)
{
    const QString kind = deviceKind.trimmed().toUpper();
    // Compared trimmed and upper-cased with the Lang word for the key; an empty kind never
    // matches.
    return !kind.isEmpty() && kind == Lang::word(QLatin1String(key)).trimmed().toUpper();
}

} // namespace

// "42" at width 3 gives "042"; a text as long as the width or longer is kept whole; a blank value
// gives null.
QVariant zeroFilled(const QVariant &value, int width)
{
    if (empty(value))
        return QVariant();
    QString text = value.toString().trimmed();
    if (text.isEmpty())
        return QVariant();
    if (text.size() < width)
        text = QString(width - text.size(), QLatin1Char('0')) + text;
    return text;
}

bool isRelayKind(const QString &deviceKind) { return wordMatches(deviceKind, "REL"); }
bool isSensorKind(const QString &deviceKind) { return wordMatches(deviceKind, "SEN"); }
bool isApartmentKind(const QString &deviceKind) { return wordMatches(deviceKind, "APA"); }

const QList<Kind> &allKinds()
{
    // Built once, in the order SendKinds::compiles() lists the kinds.
    static const QList<Kind> kinds = [] {
        QList<Kind> list;
        for (const SendKinds::Compiled &c : SendKinds::compiles())
            list << c.kind;
        return list;
    }();
    return kinds;
}

QString kindName(Kind kind) { return SendKinds::compile(kind).name; }

// The first image table listed; compileHolidays() reaches the second through at(1).
QString imageSuffix(Kind kind) { return SendKinds::compile(kind).image.constFirst(); }

QString sourceSuffix(Kind kind) { return SendKinds::compile(kind).installation.constFirst(); }

Outcome run(Kind kind, const QString &folder, const QString &prefix, const Progress &progress)
{
    const QString image = imageSuffix(kind);
    const QString source = sourceSuffix(kind);
    switch (kind) {
    case Kind::Profiles: return compileFixed(folder, prefix, image, source, "NUMERO_PERFIL", fillProfile, progress);
    case Kind::Areas: return compileFixed(folder, prefix, image, source, "NUMERO", fillArea, progress);
    case Kind::Timetables: return compileFixed(folder, prefix, image, source, "NUMERO", fillTimetable, progress);
    case Kind::LiftCodes: return compileFixed(folder, prefix, image, source, "NUMERO", fillLiftCode, progress);
    case Kind::LiftLicences: return compileFixed(folder, prefix, image, source, "NUMERO", fillLicence, progress);
    case Kind::AccessPoints: return compileFixed(folder, prefix, image, source, "NUMERO", fillAccess, progress);
    case Kind::Sensors: return compileFixed(folder, prefix, image, source, "GRUPO", fillSensor, progress);
    case Kind::RelayGroups: return compileFixed(folder, prefix, image, source, "GRUPO", fillRelayGroup, progress);
    case Kind::Scheduler: return compileFixed(folder, prefix, image, source, "NUMERO", fillScheduler, progress);
    case Kind::Holidays: return compileHolidays(folder, prefix, progress);
    case Kind::Users: return compileUsers(folder, prefix, progress);
    case Kind::Zones: {
        // The zone membership, k-th access point row of a zone (in access
        // point order) to the field Akk of that zone.
        QHash<qint64, QList<QString>> directions;
        try {
            Query q(folder);
            // Sorting by zone and access point makes the k-th row of a zone the k-th entry of its
            // list, written to field Akk.
            q.setSql(QStringLiteral("Select N_ZONA, ACCESO, E_S_D from \"%1\" Order by N_ZONA, ACCESO")
                         .arg(table(prefix, SendKinds::compile(Kind::Zones).installation.at(1))));
            q.open();
            for (; !q.eof(); q.next()) {
                const QString d = q.text(QStringLiteral("E_S_D")).trimmed().toUpper();
                QString letter;
                if (d == QLatin1String("E"))
                    letter = QStringLiteral("I");
                else if (d == QLatin1String("S"))
                    letter = QStringLiteral("O");
                else if (d == QLatin1String("D"))
                    letter = QStringLiteral("D");
                // E becomes I, S becomes O and D stays D; any other value adds an empty letter,
                // which still takes a position and writes null.
                directions[q.value(QStringLiteral("N_ZONA")).toLongLong()] << letter;
            }
        } catch (const EngineError &e) {
            return Outcome{false, 0, e.text()};
        }
        return compileFixed(folder, prefix, image, source, "N_ZONA", [&](Table &t, const Row *s) {
            fillZone(t, s);
            // Membership is looked up by the image row's NR, not by the source row.
            const QList<QString> letters = directions.value(t.integer(QStringLiteral("NR")));
            for (int k = 0; k < 32; ++k) {
                // Fields A00 to A31; positions past a zone's list are nulled.
                const QString field = QStringLiteral("A%1").arg(k, 2, 10, QLatin1Char('0'));
                t.setValue(field, k < letters.size() && !letters[k].isEmpty() ? QVariant(letters[k]) : QVariant());
            }
        }, progress);
    }
    }
    return Outcome{false, 0, QStringLiteral("unknown compile kind")};
}

ImageRow PREPARA_PARA_AXOUSR(const QString &folder, const QString &prefix, const ScreenUser &user)
{
    // Opens the named table, finds the row whose DESCRIPCION equals the description and returns
    // its number field; when no row matches it throws std::invalid_argument, which leaves
    // PREPARA_PARA_AXOUSR.
    auto numberByDescription = [&](const QString &suffix, const char *numberField, const QString &description) {
        Table t(folder, table(prefix, suffix));
        t.open();
        const bool found = t.locate({QStringLiteral("DESCRIPCION")}, {description});
        const QVariant number = found ? t.value(QLatin1String(numberField)) : QVariant();
        t.close();
        if (!found)
            throw std::invalid_argument(QStringLiteral("%1: no row \"%2\"").arg(suffix, description).toStdString());
        return number;
    };

    ImageRow row;
    row.set(QStringLiteral("AUTO_PK_EN_PLUS"), user.autoPk);
    row.set(QStringLiteral("NAME"), textOf(user.name));
    row.set(QStringLiteral("FLOOR"), textOf(user.floor));
    row.set(QStringLiteral("DOOR"), textOf(user.door));
    row.set(QStringLiteral("CODE"), user.code.isEmpty() ? QStringLiteral("FFFFFF") : user.code);
    if (user.profile.trimmed().isEmpty()) {
        // A user without a profile gets LEVEL "127".
        row.set(QStringLiteral("LEVEL"), QStringLiteral("127"));
    } else {
        const QVariant number = numberByDescription(sourceSuffix(Kind::Profiles), "NUMERO_PERFIL", user.profile);
        row.set(QStringLiteral("LEVEL"), zeroFilled(number, 3));
    }
    row.set(QStringLiteral("LIFT"), user.liftLicence.trimmed().isEmpty()
                                        ? QVariant()
                                        : zeroFilled(numberByDescription(sourceSuffix(Kind::LiftLicences), "NUMERO", user.liftLicence), 2));
    row.set(QStringLiteral("UNLOCK"), user.unlock);
    row.set(QStringLiteral("SENSOR"), userDevice(textOf(user.device), user.deviceKind));
    // The user number is padded to five digits: "42" becomes "00042".
    row.set(QStringLiteral("USER"), zeroFilled(textOf(user.userNumber), 5));
    row.set(QStringLiteral("TIME"), QVariant());
    row.set(QStringLiteral("MEM_POS_RELATIVA"), QVariant());

    Table image(folder, table(prefix, imageSuffix(Kind::Users)));
    openImage(image, folder, table(prefix, imageSuffix(Kind::Users)));
    image.beginTransaction();
    try {
        // The users image is emptied and given this one row, so afterwards it holds only this
        // user; on failure the transaction is rolled back and the exception rethrown to the
        // caller.
        image.emptyTable();
        image.append();
        for (auto it = row.values().constBegin(); it != row.values().constEnd(); ++it)
            image.setValue(it.key(), it.value());
        image.post();
        image.commit();
    } catch (...) {
        if (image.state() != Table::State::Browse)
            image.cancel();
        image.rollback();
        throw;
    }
    image.close();
    return row;
}

} // namespace Compile
