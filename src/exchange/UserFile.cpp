/*
 * Moves users between a block's users table and a user file, which is a table file of the same
 * shape. exportTo copies the table file's bytes as they are. read checks the definition of a
 * private copy against the users table, loads each row into a map keyed by upper-case field name,
 * and then validates every value. listed turns such a row into page cells. import appends the rows
 * inside one transaction through inOneTransaction, so a failing row undoes the whole import; it
 * relies on a Content that read has already checked.
 */
#include "exchange/UserFile.h"

#include "common/TextPad.h"
#include "exchange/ExchangeError.h"
#include "exchange/ExchangeTexts.h"
#include "exchange/UserValues.h"
#include "frame/Lang.h"
#include "store/AtomicFile.h"
#include "store/StoreError.h"
#include "store/engine/EngineError.h"
#include "store/engine/FileHandle.h"
#include "store/engine/Table.h"
#include "store/engine/TableFamily.h"
#include "store/engine/TableFile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace UsersExchange;

namespace UserFile {

namespace {

// Looks up a language text by key and falls back to the English text given here.
QString T(const char *key, const char *fallback) { return Lang::text(QLatin1String(key), QString::fromUtf8(fallback)); }

// The fields a user-file row gives the new user; every other field of the
// new row (its place in the central unit's memory among them) stays empty.
const QStringList &copiedTexts()
{
    // import writes each of these as text, and a missing or null value becomes an empty text.
    // PERFIL, ASCENSOR, N_USUARIO, DESB and ES_USR are written separately because they are
    // integers, optional, or copied as raw values.
    static const QStringList fields = {
        "NOMBRE",        "PISO_USR",         "PTA_PIN",    "DISPOSITIVO",  "CODIGO",
        "USR_EMAIL",     "USR_FOTO",         "USR_TELEFONO", "USR_VEHICULO", "USR_DEPARTAMENTO",
        "USR_DNI",       "EMP_NOMBRE",       "EMP_TELEFONO", "EMP_EMAIL",    "EMP_FAX",
        "EMP_TIPO_VISITA", "EMP_PAIS",       "TIPO_USR",   "TIPO_DISPOSITIVO",
    };
    return fields;
}

// A null value (a field left empty in the file) becomes an empty text rather than whatever
// toString gives for a null QVariant.
QString textOf(const QVariant &v) { return v.isNull() ? QString() : v.toString(); }

QString usersPath(const Block &block) { return TableFiles::resolve(block.folder, block.usersFile()); }

// Why `found` is not the users table's shape; empty when it is.
QString shapeDifference(const TableDef &found, const TableDef &users)
{
    // Fields are compared by position, so the right fields in another order are refused too. Names
    // compare case-insensitively, text fields must have exactly the same width, and other fields
    // only need the same kind. For example, a file of 20 fields checked against a table of 21
    // gives "it has 20 fields instead of 21".
    if (found.fields.size() != users.fields.size())
        return T("Exchange_FieldCount", "it has %1 fields instead of %2").arg(found.fields.size()).arg(users.fields.size());
    for (int i = 0; i < users.fields.size(); ++i) {
        const FieldDef &f = found.fields[i], &u = users.fields[i];
        if (f.name.compare(u.name, Qt::CaseInsensitive) != 0 || f.kind != u.kind
            || (u.kind == FieldKind::Text && f.width != u.width))
            return T("Exchange_FieldDiffers", "its field %1 is not the field %2 of a users table").arg(i + 1).arg(u.name);
    }
    return QString();
}

void checkRow(const QString &file, int rowNumber, const QHash<QString, QVariant> &row, const TableDef &users)
{
    // Values are looked up by upper-case name because read stores them that way, and null values
    // pass. Length is tested before the range checks, so an over-long N_USUARIO gets only the
    // length message.
    for (const FieldDef &f : users.fields) {
        const QString name = f.name.toUpper();
        const QVariant v = row.value(name);
        if (v.isNull())
            continue;
        QString problem;
        if (f.kind == FieldKind::Text && textOf(v).size() > f.width)
            problem = UserValues::tooLong(textOf(v), f.width);
        else if (name == QLatin1String("N_USUARIO"))
            problem = UserValues::checkNumber(textOf(v));
        else if (name == QLatin1String("PERFIL"))
            problem = UserValues::checkProfile(textOf(v));
        else if (name == QLatin1String("ASCENSOR"))
            problem = UserValues::checkLicence(textOf(v));
        if (!problem.isEmpty())
            throw ExchangeError(ExchangeTexts::atField(file, rowNumber, f.name, problem));
    }
}

} // namespace

bool exportTo(const Block &block, const QString &file)
{
    // Checked before the file is opened, so an empty table writes no file at all.
    if (userCount(block) == 0)
        return false;
    QFile source(usersPath(block));
    if (!source.open(QIODevice::ReadOnly))
        throw ExchangeError(T("Exchange_CannotRead", "%1 cannot be read").arg(source.fileName()));
    // The whole table file is read into memory and handed to AtomicFile in one piece, so a write
    // that fails leaves any earlier file at that name in place.
    const QByteArray data = source.readAll();
    try {
        AtomicFile::write(file, data);
    } catch (const StoreError &e) {
        throw ExchangeError(T("Exchange_CannotWrite", "%1 cannot be written: %2").arg(file, e.text()));
    }
    return true;
}

Content read(const Block &block, const QString &file)
{
    const QString notUsers = T("Exchange_NotUsersFile", "%1 is not a users file").arg(file);
    // A directory or a missing path fails here with the plain "cannot be read" text.
    if (!QFileInfo(file).isFile())
        throw ExchangeError(T("Exchange_CannotRead", "%1 cannot be read").arg(file));
    // The table engine reads a private copy: the chosen file is not touched,
    // even when it is a table the program has open.
    QTemporaryDir folder;
    // The copy gets a fixed name inside a fresh temporary folder, and QTemporaryDir deletes that
    // folder when read returns or throws.
    const QString copyName = QStringLiteral("users_import.db");
    if (!folder.isValid() || !QFile::copy(file, folder.filePath(copyName)))
        throw ExchangeError(T("Exchange_CannotRead", "%1 cannot be read").arg(file));
    // Gives the owner read and write rights on the copy, because it may carry a read-only mode
    // over from the chosen file.
    QFile::setPermissions(folder.filePath(copyName), QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    // The block's own table definition is the reference for both the shape check and the per-value
    // checks.
    const TableDef users = Engine::definitionOf(usersPath(block));
    Content content{file, {}};
    try {
        // The shape is checked before the copy is opened as a Table, so a table of another shape
        // is never read row by row.
        const QString difference = shapeDifference(TableFile::readDefinition(folder.filePath(copyName)), users);
        if (!difference.isEmpty())
            throw ExchangeError(notUsers + QStringLiteral(": ") + difference);
        Table t(folder.path(), copyName);
        t.open();
        for (t.first(); !t.eof(); t.next()) {
            QHash<QString, QVariant> row;
            // Only the users table's fields are read, each stored under its upper-case name.
            for (const FieldDef &f : users.fields)
                row.insert(f.name.toUpper(), t.value(f.name));
            content.rows.append(std::move(row));
        }
    } catch (const EngineError &) {
        // The engine's text names the private copy, which means nothing to the operator.
        throw ExchangeError(notUsers);
    }
    // Values are checked only after every row has been read, using 1-based row numbers in file
    // order. The first bad value throws, so no Content is returned.
    for (int r = 0; r < content.rows.size(); ++r)
        checkRow(file, r + 1, content.rows[r], users);
    return content;
}

QStringList listed(const QHash<QString, QVariant> &row)
{
    // An empty or null number stays empty instead of being padded.
    const QString number = textOf(row.value(QStringLiteral("N_USUARIO")));
    return {number.isEmpty() ? QString() : TextPad::left(number, 5),
            textOf(row.value(QStringLiteral("NOMBRE"))),
            textOf(row.value(QStringLiteral("CODIGO"))),
            textOf(row.value(QStringLiteral("TIPO_USR"))),
            textOf(row.value(QStringLiteral("PERFIL"))),
            textOf(row.value(QStringLiteral("ASCENSOR"))),
            textOf(row.value(QStringLiteral("PISO_USR"))),
            textOf(row.value(QStringLiteral("PTA_PIN")))};
}

ImportReport import(const Block &block, const Content &content, bool replace)
{
    const QSet<int> known = knownProfiles(block);
    ImportReport report;
    Table users(block.folder, block.usersFile());
    users.open();
    int rowNumber = 0;
    // rowNumber is captured by reference so that an engine error names the row being written when
    // it failed. Before the first row it is 0.
    inOneTransaction(users, content.path, [&rowNumber] { return rowNumber; }, [&] {
        // The table is emptied inside the transaction, so a failed import brings the deleted users
        // back as well.
        if (replace)
            users.emptyTable();
        for (const QHash<QString, QVariant> &row : content.rows) {
            ++rowNumber;
            users.append();
            for (const QString &f : copiedTexts())
                users.setText(f, textOf(row.value(f)));
            const QVariant profile = row.value(QStringLiteral("PERFIL"));
            // PERFIL and ASCENSOR are set only when the file has a value, so otherwise the new
            // row's field stays empty.
            if (!profile.isNull())
                users.setInteger(QStringLiteral("PERFIL"), profile.toLongLong());
            // DESB and ES_USR are copied as raw values, null included.
            users.setValue(QStringLiteral("DESB"), row.value(QStringLiteral("DESB")));
            const QVariant lift = row.value(QStringLiteral("ASCENSOR"));
            if (!lift.isNull())
                users.setInteger(QStringLiteral("ASCENSOR"), lift.toLongLong());
            const QString number = textOf(row.value(QStringLiteral("N_USUARIO")));
            if (!number.isEmpty())
                users.setText(QStringLiteral("N_USUARIO"), number);
            users.setValue(QStringLiteral("ES_USR"), row.value(QStringLiteral("ES_USR")));
            users.post();

            ReportLine line{number.isEmpty() ? QString() : TextPad::left(number, 5),
                            textOf(row.value(QStringLiteral("NOMBRE"))), textOf(row.value(QStringLiteral("CODIGO"))),
                            Result::Ok};
            // A profile missing from the block's profiles table is still imported; the row only
            // gets a warning. For example, PERFIL 12 with profiles {1, 2} gives ProfileUnknown and
            // adds one warning.
            if (!profile.isNull() && !known.contains(int(profile.toLongLong()))) {
                line.result = Result::ProfileUnknown;
                ++report.warnings;
            }
            report.lines << line;
            ++report.imported;
        }
    });
    return report;
}

} // namespace UserFile
