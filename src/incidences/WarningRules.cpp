/*
 * Holds an installation's warning rules in memory and tests each decoded incidence against them.
 * setTable names the rule table and empties the cache. reload is called by rules() and
 * Check_Warning, and reads the table again only when the engine's file handle, its generation or
 * its data version differ from those saved at the last read. The rules are kept both as read and
 * with upper-cased filters. Check_Warning turns each rule whose filters all match into a Warning,
 * and acknowledge marks the incidence's log row once its window is confirmed.
 */
#include "incidences/WarningRules.h"

#include "store/engine/EngineError.h"
#include "store/engine/FileHandle.h"
#include "store/engine/Query.h"
#include "store/engine/TableFamily.h"

#include <QFileInfo>

#include <sqlite3.h>

// The CR separates the message from the line. The joined text, not each part, is cut to
// kBodyLimit, so a long message can leave no room for the line.
QString Warning::mailBody() const { return (message + QLatin1Char('\r') + line).left(kBodyLimit); }

WarningRules::WarningRules() = default;

WarningRules::~WarningRules() = default;

void WarningRules::setTable(const QString &workFolder, const QString &installation)
{
    m_folder = workFolder;
    m_path = TableFiles::resolve(workFolder, tableName(installation));
    m_handle.reset();
    m_compiled.clear();
    m_rules.clear();
    // Dropping the handle and setting these marks makes the next reload's comparison fail, so the
    // new table is read.
    m_generation = ~quint64(0);
    m_dataVersion = -1;
}

bool WarningRules::matches(const QString &filter, const QString &text)
{
    // An empty filter matches any text, an empty one included; the filter "door" matches "Front
    // DOOR open".
    return filter.isEmpty() || text.contains(filter, Qt::CaseInsensitive);
}

bool WarningRules::reload()
{
    m_error.clear();
    // With no table set, nothing is cached and false is returned, so Check_Warning fires nothing.
    if (m_path.isEmpty()) {
        m_compiled.clear();
        m_rules.clear();
        return false;
    }
    try {
        // When the engine gives back the same handle, with the same generation and data version as
        // at the last read, the cached rules are still current and nothing is read.
        std::shared_ptr<Engine::FileHandle> handle = Engine::acquire(m_path);
        const int version = handle->dataVersion();
        if (handle == m_handle && handle->generation == m_generation && version == m_dataVersion)
            return true;
        // Each field the rules need is checked first. A missing one throws FieldNotFound, which is
        // caught below, so a table of the wrong shape clears the rules instead of giving partial
        // rows.
        static const char *const fields[] = {"Nombre", "EVENT", "INFO", "DESC", "DATETIME", "EMAIL", "EMAIL_ADR", "TYPE_EVENT"};
        QStringList columns;
        for (const char *field : fields) {
            if (handle->fieldIndex(QLatin1String(field)) < 0)
                throw EngineError(EngineError::FieldNotFound,
                                  QStringLiteral("Field %1 not found in table %2").arg(QLatin1String(field), m_path));
            columns << QStringLiteral("\"%1\"").arg(QLatin1String(field));
        }
        // Columns are read in the order of fields, which the indexes 0..7 below rely on. ORDER BY
        // rowid keeps the table order in which rules fire.
        sqlite3_stmt *stmt = handle->statement(QStringLiteral("SELECT %1 FROM data ORDER BY rowid").arg(columns.join(QLatin1Char(','))));
        Engine::StatementReset reset(stmt);
        // A NULL text column becomes an empty string, so a NULL filter matches everything just as
        // an empty one does.
        auto text = [stmt](int i) {
            const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(stmt, i));
            return t ? QString::fromUtf8(t) : QString();
        };
        QList<Compiled> compiled;
        QList<WarningRule> rules;
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            WarningRule r;
            r.message = text(0);
            r.event = text(1);
            r.info = text(2);
            r.desc = text(3);
            r.dateTime = text(4);
            // EMAIL is on only when it is not NULL and not zero. A NULL TYPE_EVENT reads as kind
            // 0.
            r.email = sqlite3_column_type(stmt, 5) != SQLITE_NULL && sqlite3_column_int(stmt, 5) != 0;
            r.emailAddress = text(6);
            r.kind = sqlite3_column_type(stmt, 7) == SQLITE_NULL ? 0 : sqlite3_column_int(stmt, 7);
            rules << r;
            // Filters are upper-cased once here, so each check only has to upper-case the
            // incidence's texts.
            compiled << Compiled{r, r.event.toUpper(), r.info.toUpper(), r.desc.toUpper()};
        }
        // The new lists reach the members only after the whole result has been stepped. A step
        // error goes to Engine::throwSqlite first.
        if (rc != SQLITE_DONE)
            Engine::throwSqlite(handle->db(), rc, m_path);
        m_compiled = compiled;
        m_rules = rules;
        m_handle = handle;
        m_generation = handle->generation;
        m_dataVersion = version;
        return true;
    } catch (const EngineError &e) {
        // Any engine error empties the handle and the rules, so the next call reads again. A
        // missing file gets its own message.
        m_error = e.code() == EngineError::FileNotFound ? QStringLiteral("The warning rules %1 are missing.").arg(m_path)
                                                         : QStringLiteral("Cannot read the warning rules %1: %2").arg(m_path, e.text());
        m_handle.reset();
        m_compiled.clear();
        m_rules.clear();
        return false;
    }
}

const QList<WarningRule> &WarningRules::rules()
{
    // reload's result is not needed here: after a failure the list is empty and lastError() says
    // why.
    reload();
    return m_rules;
}

QList<Warning> WarningRules::Check_Warning(const QString &dateTime, const QString &event, const QString &logTable,
                                           qint64 logRow, const QString &name, const QString &info)
{
    QList<Warning> fired;
    if (!reload())
        return fired;
    const QString upperEvent = event.toUpper();
    const QString upperInfo = info.toUpper();
    const QString upperName = name.toUpper();
    // A rule fires unless one of its non-empty filters is absent from its text. EVENT "ALARM" with
    // an empty INFO and DESC "hall" fires for the event "Alarm zone" and the name "Hall door", but
    // not for the name "Kitchen". Each matching rule fires, in table order, so one incidence can
    // give several warnings.
    for (const Compiled &c : std::as_const(m_compiled)) {
        if ((!c.event.isEmpty() && !upperEvent.contains(c.event)) || (!c.info.isEmpty() && !upperInfo.contains(c.info))
            || (!c.desc.isEmpty() && !upperName.contains(c.desc)))
            continue;
        Warning w;
        w.message = c.rule.message;
        // The line keeps the incidence's own texts in their own case; only matching uses the
        // upper-cased copies.
        w.line = dateTime + QLatin1Char(' ') + event + QLatin1Char(' ') + info + QLatin1Char(' ') + name;
        w.kind = c.rule.kind;
        w.logRow = logRow;
        w.logTable = logTable;
        w.email = c.rule.email;
        w.recipient = c.rule.emailAddress;
        fired << w;
    }
    return fired;
}

bool WarningRules::acknowledge(const QString &logTablePath, qint64 row, const QString &memo)
{
    // The log table's path is split into its folder, where the query runs, and its quoted file
    // name, which names the table.
    const QFileInfo where(logTablePath);
    Query q(where.path() + QLatin1Char('/'));
    const QString table = QStringLiteral("\"%1\"").arg(where.fileName());
    // Without a memo, GUARD_TEXT keeps its value. A memo is cut to the same 255-character limit as
    // the mail body.
    if (memo.isEmpty()) {
        q.setSql(QStringLiteral("UPDATE %1 SET SPECIAL_MESSAGE=\"X\" WHERE ORDEN=:row").arg(table));
    } else {
        q.setSql(QStringLiteral("UPDATE %1 SET SPECIAL_MESSAGE=\"X\", GUARD_TEXT=:memo WHERE ORDEN=:row").arg(table));
        q.bind(QStringLiteral("memo"), memo.left(Warning::kBodyLimit));
    }
    q.bind(QStringLiteral("row"), row);
    // True only when exec() reports more than zero changed rows, so a row that is gone gives
    // false.
    return q.exec() > 0;
}
