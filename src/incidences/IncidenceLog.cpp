/*
 * Implements the hourly incidence log. open() derives the file and table names from the stamp of
 * `now`, copies the table from the template when it is absent, opens the text file for appending
 * and writes the header and start lines. writeLine() appends and flushes each line, and
 * insertRow() adds a row to the table that logTable() opens lazily and keeps open. Both set dirty
 * flags that sync() clears once it has pushed the file data and the table file to the disk.
 * close() ends only the text file; the table handle stays until the path changes or the object is
 * destroyed.
 */
#include "incidences/IncidenceLog.h"

#include "store/engine/EngineError.h"
#include "store/engine/FileHandle.h"
#include "store/engine/Table.h"
#include "store/engine/TableFamily.h"

#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

namespace {
const char kTemplateStem[] = "M_Rec";

// A text no longer than the field `name` of the table allows.
QString fitted(const Table &table, const QString &name, const QString &text)
{
    // Names match without regard to case. Only a Text field with a positive width cuts the text: a
    // width of 40 keeps the first 40 characters of a 55-character info. Any other field, or a name
    // not found, returns the text whole.
    for (const FieldDef &field : table.definition().fields)
        if (field.name.compare(name, Qt::CaseInsensitive) == 0 && field.kind == FieldKind::Text && field.width > 0)
            return text.left(field.width);
    return text;
}
} // namespace

IncidenceLog::IncidenceLog() = default;

// The file is flushed and closed without the end line that close() writes; closeTable() then syncs
// a dirty table before releasing it.
IncidenceLog::~IncidenceLog()
{
    if (m_open) {
        m_file.flush();
        m_file.close();
    }
    closeTable();
}

void IncidenceLog::setFolders(const QString &workFolder, const QString &systemFolder)
{
    m_work = workFolder;
    m_system = systemFolder;
}

// Two digits each of year, month, day and hour, so every minute of one hour maps to the same file
// and table names.
QString IncidenceLog::stamp(const QDateTime &when) { return when.toString(QStringLiteral("yyMMddHH")); }

QString IncidenceLog::headerLine()
{
    return QStringLiteral("Type,Date,Time,Access Block,Access,Decoder Block,Decoder,User,Device,Mode,Code,Name");
}

QString IncidenceLog::markLine(int type, const QDateTime &when)
{
    // Type, date and time are followed by nine commas, which leave Access Block through Name
    // empty, so the line has the header's twelve fields.
    return QStringLiteral("%1,%2,%3,,,,,,,,,")
        .arg(type)
        .arg(when.toString(QStringLiteral("dd/MM/yy")), when.toString(QStringLiteral("HH:mm")));
}

QDateTime IncidenceLog::parseDateTime(const QString &text)
{
    // "dd/mm/yy hh:mm" and the seconds ":00".
    const QString full = text + QStringLiteral(":00");
    const QStringList parts = full.split(QLatin1Char(' '));
    if (parts.size() != 2)
        return {};
    const QStringList date = parts[0].split(QLatin1Char('/'));
    const QStringList time = parts[1].split(QLatin1Char(':'));
    if (date.size() != 3 || time.size() != 3)
        return {};
    int n[6];
    const QStringList all = date + time;
    for (int i = 0; i < 6; ++i) {
        bool ok = false;
        n[i] = all[i].toInt(&ok);
        // A part that is empty, not a number or longer than two characters rejects the whole text.
        if (!ok || all[i].size() > 2 || all[i].isEmpty())
            return {};
    }
    const QDate d(2000 + n[2], n[1], n[0]);
    const QTime t(n[3], n[4], n[5]);
    // Out-of-range values such as month 13 or hour 24 make the result invalid instead of wrapping.
    if (!d.isValid() || !t.isValid())
        return {};
    return QDateTime(d, t);
}

QString IncidenceLog::fechaText(const QDateTime &when) { return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

QString IncidenceLog::tableName() const { return QFileInfo(m_tablePath).fileName(); }

void IncidenceLog::report(const QString &text)
{
    if (m_onError)
        m_onError(text);
}

bool IncidenceLog::open(Kind kind, const QDateTime &now)
{
    // Reopening first closes the previous log, so that file gets its end line.
    if (m_open)
        close(now);
    const QString folder = recFolder();
    // A failure here is only reported; the file open below then decides the result.
    if (!QDir().mkpath(folder))
        report(QStringLiteral("Cannot create the folder %1.").arg(folder));
    const QString name = stamp(now);
    m_filePath = folder + name + (kind == Download ? QStringLiteral(".STI") : QStringLiteral(".REC"));
    m_tablePath = TableFiles::resolve(folder, name + QStringLiteral(".db"));

    // The log table of the hour: made from the template the first time,
    // never replaced (a download and a registering of one hour share it).
    if (!QFileInfo::exists(m_tablePath)) {
        try {
            TableFamily::copy(m_system, QLatin1String(kTemplateStem), folder, name);
        } catch (const EngineError &e) {
            report(QStringLiteral("Cannot create the log table %1: %2").arg(m_tablePath, e.text()));
        }
    }

    m_file.setFileName(m_filePath);
    // This must be checked before opening, because opening with Append creates the file; only a
    // new file gets the header line.
    const bool created = !m_file.exists();
    if (!m_file.open(QIODevice::ReadWrite | QIODevice::Append)) {
        report(QStringLiteral("Cannot open %1: %2").arg(m_filePath, m_file.errorString()));
        return false;
    }
    m_open = true;
    if (created)
        writeLine(headerLine());
    writeLine(markLine(kStartLine, now));
    return true;
}

void IncidenceLog::writeLine(const QString &line)
{
    if (!m_open)
        return;
    const QByteArray bytes = line.toUtf8() + QByteArrayLiteral("\r\n");
    // One write per line, handed to the system at once: a killed program
    // leaves every line it wrote.
    if (m_file.write(bytes) != bytes.size() || !m_file.flush()) {
        report(QStringLiteral("Cannot write %1: %2").arg(m_filePath, m_file.errorString()));
        // Whatever part of the line reached the file is not followed by
        // the next line's text on the same line.
        m_file.unsetError();
        return;
    }
    // Only a line written whole and flushed counts in linesWritten() and marks the file for the
    // next sync().
    m_fileDirty = true;
    ++m_lines;
}

void IncidenceLog::close(const QDateTime &now)
{
    if (!m_open)
        return;
    // The end line is written before the sync, so it reaches the disk too.
    writeLine(markLine(kEndLine, now));
    sync();
    m_file.close();
    m_open = false;
}

Table *IncidenceLog::logTable()
{
    if (m_tablePath.isEmpty())
        return nullptr;
    // The open table is reused for every row; a new m_tablePath from open() closes it and opens
    // the new one.
    if (m_table && m_openTablePath == m_tablePath)
        return m_table.get();
    closeTable();
    auto table = std::make_unique<Table>(QFileInfo(m_tablePath).path(), QFileInfo(m_tablePath).fileName());
    table->open();
    // Rows are committed one by one without waiting for the disk; sync()
    // puts them there about once a second.
    Engine::acquire(table->filePath())->exec("PRAGMA synchronous=OFF");
    m_table = std::move(table);
    m_openTablePath = m_tablePath;
    return m_table.get();
}

void IncidenceLog::closeTable()
{
    if (!m_table)
        return;
    // Rows committed without waiting are put on the disk before the handle goes.
    if (m_tableDirty)
        sync();
    try {
        // The table's other users (a viewer) keep the careful setting.
        Engine::acquire(m_table->filePath())->exec("PRAGMA synchronous=FULL");
    } catch (const EngineError &) {
    }
    m_table.reset();
    m_openTablePath.clear();
}

qint64 IncidenceLog::insertRow(const QDateTime &fecha, const QString &event, const QString &info, const QString &desc)
{
    try {
        Table *t = logTable();
        if (!t)
            return 0;
        // A row left half-edited by an earlier failure is dropped, so append() starts from Browse.
        if (t->state() != Table::State::Browse)
            t->cancel();
        t->append();
        try {
            t->setText(QStringLiteral("FECHA"), fechaText(fecha));
            t->setText(QStringLiteral("EVENTO"), fitted(*t, QStringLiteral("EVENTO"), event));
            t->setText(QStringLiteral("INFO"), fitted(*t, QStringLiteral("INFO"), info));
            t->setText(QStringLiteral("DESC"), fitted(*t, QStringLiteral("DESC"), desc));
            t->post();
        } catch (...) {
            t->cancel();
            throw;
        }
        m_tableDirty = true;
        return t->integer(QStringLiteral("ORDEN"));
    } catch (const EngineError &e) {
        report(QStringLiteral("Cannot write the log table %1: %2").arg(m_tablePath, e.text()));
        // A table that failed is opened afresh next time.
        m_table.reset();
        m_openTablePath.clear();
        return 0;
    }
}

qint64 IncidenceLog::insertRowFromText(const QString &dateTime, const QString &event, const QString &info,
                                       const QString &desc)
{
    QDateTime fecha = parseDateTime(dateTime);
    // An unreadable text still logs the row, stamped with the current time.
    if (!fecha.isValid())
        fecha = QDateTime::currentDateTime();
    return insertRow(fecha, event, info, desc);
}

void IncidenceLog::sync()
{
    if (m_fileDirty && m_file.isOpen()) {
        // The flag is cleared even when this fails, so a failure is reported once per batch of
        // lines.
        if (::fdatasync(m_file.handle()) != 0)
            report(QStringLiteral("Cannot put %1 on the disk.").arg(m_filePath));
        m_fileDirty = false;
    }
    if (m_tableDirty && !m_openTablePath.isEmpty()) {
        const QByteArray path = QFile::encodeName(m_openTablePath);
        // The table file is opened read-only only to fsync it; a failed open skips the sync
        // without a report.
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
        m_tableDirty = false;
    }
}
