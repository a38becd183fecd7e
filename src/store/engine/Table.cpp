/*
 * Keeps a cursor over one table file stored in SQLite. It holds an ordered list of rowids for the
 * current index order and optional filter, and a buffer `m_record` for the current record. Moves
 * first make sure the list reaches the wanted position, reading it in chunks, and then read the
 * record, through a read-ahead window when walking. Editing goes from Browse to Edit or Insert,
 * then to post or cancel. Each write raises the handle's `generation`, and a list or window loaded
 * under an older generation is read again. Hooks can abort an operation by throwing, and the
 * operation is then undone.
 */
#include "store/engine/Table.h"

#include "store/engine/EngineError.h"
#include "store/engine/FileHandle.h"
#include "store/engine/TableFamily.h"
#include "store/engine/TableFile.h"

#include <sqlite3.h>

#include <algorithm>

using Engine::StatementReset;

namespace {

// Rows read by the first load of an unfiltered list; the rest is read when a
// move goes past them.
constexpr int kFirstChunk = 48;

// Makes an SQL identifier by doubling any embedded double quote and wrapping the result in double
// quotes, so a"b becomes "a""b".
QString quoted(const QString &identifier)
{
    QString escaped = identifier;
    escaped.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

// Trims and lowercases the text first, so " YES " reads as true. Text outside the two accepted
// word sets sets *ok to false and returns false.
bool parseBoolean(const QString &text, bool *ok)
{
    const QString t = text.trimmed().toLower();
    *ok = true;
    if (t == QLatin1String("true") || t == QLatin1String("t") || t == QLatin1String("1") || t == QLatin1String("yes")
        || t == QLatin1String("y"))
        return true;
    if (t == QLatin1String("false") || t == QLatin1String("f") || t == QLatin1String("0") || t == QLatin1String("no")
        || t == QLatin1String("n"))
        return false;
    *ok = false;
    return false;
}

// Runs a hook; an Abort thrown by it goes on to the caller after `undo`.
template <typename Undo>
void runHook(const std::function<void(Table &)> &hook, Table &table, Undo undo)
{
    // A hook that is not set is skipped with no undo.
    if (!hook)
        return;
    try {
        hook(table);
    } catch (...) {
        undo();
        throw;
    }
}

} // namespace

Table::Table(QObject *parent) : QObject(parent) {}

Table::Table(const QString &folder, const QString &fileName, QObject *parent)
    : QObject(parent), m_folder(folder), m_fileName(fileName)
{
}

Table::~Table()
{
    // A buffer being edited is abandoned, as when a form closes unsaved.
    m_handle.reset();
}

// Setting the same folder again is allowed while the table is open; only a change throws.
void Table::setFolder(const QString &folder)
{
    if (isOpen() && folder != m_folder)
        throw EngineError(EngineError::WrongState, QStringLiteral("Cannot change the folder of an open table %1").arg(m_fileName));
    m_folder = folder;
}

void Table::setFileName(const QString &fileName)
{
    if (isOpen() && fileName != m_fileName)
        throw EngineError(EngineError::WrongState, QStringLiteral("Cannot change the name of an open table %1").arg(m_fileName));
    m_fileName = fileName;
}

// A closed table only stores the name; it is checked when `open` calls buildOrder.
void Table::setIndexName(const QString &indexName)
{
    if (!isOpen()) {
        m_indexName = indexName;
        return;
    }
    requireBrowse("change the index of");
    const QString previous = m_indexName;
    m_indexName = indexName;
    // buildOrder throws IndexNotFound for an unknown name; the previous index is restored and its
    // ORDER BY rebuilt before rethrowing, so the table keeps its old order.
    try {
        buildOrder();
    } catch (...) {
        m_indexName = previous;
        buildOrder();
        throw;
    }
    // Keep the current record, now placed in the new order.
    m_listValid = false;
    resolvePending();
    emit currentChanged();
}

// ---------------------------------------------------------------- open/close

void Table::open()
{
    // Opening an open table does nothing, so the position is not reset.
    if (isOpen())
        return;
    if (m_fileName.isEmpty())
        throw EngineError(EngineError::FileNotFound, QStringLiteral("No table name given"));
    m_path = TableFiles::resolve(m_folder, m_fileName);
    m_handle = Engine::acquire(m_path);
    m_def = &m_handle->definition();
    // An unknown index name set before opening fails here; the handle is released so the table
    // stays closed.
    try {
        buildOrder();
    } catch (...) {
        m_handle.reset();
        m_def = nullptr;
        throw;
    }
    m_state = State::Browse;
    m_rowids.clear();
    m_listValid = false;
    m_hasCurrent = false;
    m_pos = -1;
    clearRecord();
    // Reads only the first chunk when there is no filter.
    loadList(false);
    m_listValid = true;
    // m_bof is set on any non-empty open. m_eof is set only when positionAt found none of the
    // listed rows left in the file.
    if (m_rowids.empty()) {
        m_bof = m_eof = true;
    } else {
        positionAt(0);
        m_bof = true;
        m_eof = !m_hasCurrent;
    }
    emit stateChanged();
    emit currentChanged();
    doAfterScroll();
}

// Turns off SQLite's sync-to-disk on the handle's connection, trading durability after a crash for
// write speed. It needs an open table.
void Table::setScratch()
{
    if (!isOpen())
        throw EngineError(EngineError::WrongState, QStringLiteral("The table is not open"));
    m_handle->exec("PRAGMA synchronous=OFF");
}

void Table::close()
{
    if (!isOpen())
        return;
    // The state is set before the handle is released, so isOpen reports closed from here on.
    m_state = State::Inactive;
    m_handle.reset();
    m_def = nullptr;
    m_rowids.clear();
    m_rowids.shrink_to_fit();
    m_hasCurrent = false;
    m_pos = -1;
    m_bof = m_eof = true;
    m_record.clear();
    m_window.clear();
    // With -2, index 0 is neither m_lastFetched+1 nor m_lastFetched-1, so the first read after
    // reopening reads a single row instead of a window.
    m_lastFetched = -2;
    emit stateChanged();
}

// ---------------------------------------------------------------- helpers

const TableDef &Table::definition() const
{
    // Each call on a closed table reads the description from the file again into one object per
    // thread. The returned reference changes with the next such call on that thread.
    if (!m_def) {
        // A closed table still answers with its file's description.
        thread_local TableDef closedDef;
        closedDef = Engine::definitionOf(TableFiles::resolve(m_folder, m_fileName));
        return closedDef;
    }
    return *m_def;
}

QStringList Table::fieldNames() const
{
    QStringList names;
    for (const FieldDef &field : definition().fields)
        names << field.name;
    return names;
}

void Table::requireOpen(const char *operation) const
{
    if (!isOpen())
        throw EngineError(EngineError::WrongState,
                          QStringLiteral("Cannot %1 table %2: it is not open").arg(QLatin1String(operation), m_fileName));
}

void Table::requireBrowse(const char *operation)
{
    requireOpen(operation);
    if (m_state != State::Browse)
        throw EngineError(EngineError::WrongState,
                          QStringLiteral("Cannot %1 table %2 while a record is being edited").arg(QLatin1String(operation), m_fileName));
}

int Table::fieldIndexOrThrow(const QString &field) const
{
    // With a handle the name is looked up there. A closed table throws WrongState before
    // FieldNotFound is checked.
    int index = -1;
    if (m_handle)
        index = m_handle->fieldIndex(field);
    else if (m_state == State::Inactive)
        throw EngineError(EngineError::WrongState, QStringLiteral("Table %1 is not open").arg(m_fileName));
    if (index < 0)
        throw EngineError(EngineError::FieldNotFound, QStringLiteral("Field %1 not found in table %2").arg(field, m_fileName));
    return index;
}

void Table::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged();
}

// The order is the primary key, or the named index matched case-insensitively. rowid is always the
// last term, so rows with equal key values keep a fixed order; an index on name gives ORDER BY
// "name",rowid. With no key fields the order is by rowid alone.
void Table::buildOrder()
{
    const TableDef &def = *m_def;
    QStringList fields;
    if (m_indexName.isEmpty()) {
        fields = def.primaryKey;
    } else {
        const auto found = std::find_if(def.indexes.cbegin(), def.indexes.cend(), [&](const IndexDef &index) {
            return index.name.compare(m_indexName, Qt::CaseInsensitive) == 0;
        });
        if (found == def.indexes.cend())
            throw EngineError(EngineError::IndexNotFound, QStringLiteral("Index %1 not found in table %2").arg(m_indexName, m_fileName));
        fields = found->fields;
    }
    m_orderFields = fields;
    QStringList terms;
    for (const QString &field : fields)
        terms << quoted(field);
    terms << QStringLiteral("rowid");
    m_orderSql = QStringLiteral(" ORDER BY ") + terms.join(QLatin1Char(','));
}

// Leaves one null value per field when open, or an empty list when closed.
void Table::clearRecord()
{
    m_record.clear();
    if (m_def)
        m_record.resize(m_def->fields.size());
}

void Table::blankRecord() { clearRecord(); }

// Returns false when no row has this rowid, for example after a delete by another Table. Values
// come back in definition order, converted by each field's kind. StatementReset resets the
// statement when the scope ends, on success or throw.
bool Table::readRow(qint64 rowid, QVariantList &record)
{
    sqlite3_stmt *stmt = m_handle->statement(QStringLiteral("SELECT * FROM data WHERE rowid=?"));
    StatementReset reset(stmt);
    sqlite3_bind_int64(stmt, 1, rowid);
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE)
        return false;
    if (rc != SQLITE_ROW)
        Engine::throwSqlite(m_handle->db(), rc, m_path);
    const QList<FieldDef> &fields = m_def->fields;
    record.resize(fields.size());
    for (int i = 0; i < fields.size(); ++i)
        record[i] = Engine::columnValue(stmt, i, fields[i].kind);
    return true;
}

// The rowid is not used; the predicate reads the candidate row through m_record, which loadList
// sets for it.
bool Table::passesFilter(qint64)
{
    if (!m_filter)
        return true;
    return m_filter(*this);
}

// Loads the row identities of the current order and filter: all of them, or
// (without a filter, unless `complete`) only the first chunk.
void Table::loadList(bool complete)
{
    m_rowids.clear();
    // Snapshots the handle's generation and dataVersion, so ensureLoaded can tell whether the rows
    // changed before the rest of the list is read.
    m_loadedGeneration = m_handle->generation;
    m_loadedDataVersion = m_handle->dataVersion();
    if (m_filter) {
        // Read the candidate rows whole, then judge them: the predicate may
        // itself use other Tables of this file.
        std::vector<std::pair<qint64, QVariantList>> rows;
        {
            sqlite3_stmt *stmt = m_handle->statement(QStringLiteral("SELECT rowid,* FROM data") + m_orderSql);
            StatementReset reset(stmt);
            const QList<FieldDef> &fields = m_def->fields;
            int rc;
            while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
                QVariantList record(fields.size());
                for (int i = 0; i < fields.size(); ++i)
                    record[i] = Engine::columnValue(stmt, i + 1, fields[i].kind);
                rows.emplace_back(sqlite3_column_int64(stmt, 0), std::move(record));
            }
            if (rc != SQLITE_DONE)
                Engine::throwSqlite(m_handle->db(), rc, m_path);
        }
        // m_record is swapped for each candidate so the predicate can read it with value(). The
        // caller's buffer is put back afterwards, also when the predicate throws.
        const QVariantList saved = m_record;
        try {
            for (auto &row : rows) {
                m_record = std::move(row.second);
                if (passesFilter(row.first))
                    m_rowids.push_back(row.first);
            }
        } catch (...) {
            m_record = saved;
            throw;
        }
        m_record = saved;
        m_complete = true;
        return;
    }
    // Asks for one row more than the chunk so the result shows whether more rows exist. With 48
    // rows, 48 come back and the list is complete. With 100 rows, 49 come back and the list is not
    // complete.
    sqlite3_stmt *stmt = complete ? m_handle->statement(QStringLiteral("SELECT rowid FROM data") + m_orderSql)
                                  : m_handle->statement(QStringLiteral("SELECT rowid FROM data") + m_orderSql + QStringLiteral(" LIMIT ?"));
    StatementReset reset(stmt);
    if (!complete)
        sqlite3_bind_int(stmt, 1, kFirstChunk + 1);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        m_rowids.push_back(sqlite3_column_int64(stmt, 0));
    if (rc != SQLITE_DONE)
        Engine::throwSqlite(m_handle->db(), rc, m_path);
    m_complete = complete || m_rowids.size() <= size_t(kFirstChunk);
}

// Makes sure the list holds `index` (when it exists). Reading the rest of a
// list whose rows changed meanwhile reads it whole again and finds the
// current record in it.
void Table::ensureLoaded(qsizetype index)
{
    // Nothing to read when the list is already whole or already reaches `index`.
    if (m_complete || index < qsizetype(m_rowids.size()))
        return;
    // Continuing with OFFSET after the rows changed could skip or repeat rows, so the whole list
    // is read again. m_pos then moves to the current rowid, or is clamped to the new last index,
    // or becomes -1 for an empty list.
    if (m_handle->generation != m_loadedGeneration || m_handle->dataVersion() != m_loadedDataVersion) {
        loadList(true);
        if (m_hasCurrent) {
            const auto found = std::find(m_rowids.begin(), m_rowids.end(), m_currentRowid);
            m_pos = found == m_rowids.end() ? std::min<qsizetype>(m_pos, qsizetype(m_rowids.size()) - 1) : found - m_rowids.begin();
        }
        return;
    }
    // In SQLite, LIMIT -1 means no limit. OFFSET skips the rows already held, so with 49 held it
    // starts at the 50th row.
    sqlite3_stmt *stmt = m_handle->statement(QStringLiteral("SELECT rowid FROM data") + m_orderSql + QStringLiteral(" LIMIT -1 OFFSET ?"));
    StatementReset reset(stmt);
    sqlite3_bind_int64(stmt, 1, qint64(m_rowids.size()));
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        m_rowids.push_back(sqlite3_column_int64(stmt, 0));
    if (rc != SQLITE_DONE)
        Engine::throwSqlite(m_handle->db(), rc, m_path);
    m_complete = true;
}

// The largest possible index is never already loaded, so this always reads whatever remains of the
// list.
void Table::ensureComplete() { ensureLoaded(std::numeric_limits<qsizetype>::max()); }

// After our own insert (or a change of order) the list is read again and the
// current record found in it.
void Table::resolvePending()
{
    if (m_listValid)
        return;
    // The old position is kept to find a neighbouring record if the current one is gone.
    const qsizetype oldPos = m_pos;
    loadList(true);
    m_listValid = true;
    if (m_hasCurrent) {
        const auto found = std::find(m_rowids.begin(), m_rowids.end(), m_currentRowid);
        if (found != m_rowids.end()) {
            m_pos = found - m_rowids.begin();
            return;
        }
    }
    // The current record left the list (filtered out or deleted): stand on
    // the record now at its place.
    if (m_rowids.empty()) {
        m_pos = -1;
        m_hasCurrent = false;
        clearRecord();
        m_bof = m_eof = true;
        return;
    }
    // Clamping keeps the cursor near its old place: old position 10 in a list now 7 long gives
    // position 6.
    positionAt(std::clamp<qsizetype>(oldPos, 0, qsizetype(m_rowids.size()) - 1));
}

// Makes the record at `index` current, skipping rows deleted meanwhile by
// others. Leaves no current record when the list ran out.
void Table::positionAt(qsizetype index)
{
    // Each pass makes `index` reachable, clamps it into the list, and tries to read that row. A
    // row that has vanished is dropped from the list and the same index is tried again, which now
    // names the following row.
    for (;;) {
        ensureLoaded(index);
        if (index < 0 || index >= qsizetype(m_rowids.size())) {
            if (m_rowids.empty()) {
                m_pos = -1;
                m_hasCurrent = false;
                clearRecord();
                m_bof = m_eof = true;
                return;
            }
            index = std::clamp<qsizetype>(index, 0, qsizetype(m_rowids.size()) - 1);
        }
        m_pos = index;
        // m_currentRowid changes even if the read then fails; the next pass or the empty-list
        // branch sets it again.
        m_currentRowid = m_rowids[size_t(index)];
        if (readAhead(index)) {
            m_hasCurrent = true;
            // currentChanged is emitted only when a record was found; the empty-list branch emits
            // nothing, and callers set m_bof and m_eof themselves.
            emit currentChanged();
            return;
        }
        m_rowids.erase(m_rowids.begin() + index);
    }
}

// Reads the record at list position `index` into m_record. A walk in one
// direction reads the rows ahead of it in one statement, so a scan does not
// pay one statement (and one file lock) per record.
bool Table::readAhead(qsizetype index)
{
    // Up to 64 rows are read per walk step.
    constexpr int kWindow = 64;
    const qint64 rowid = m_rowids[size_t(index)];
    // A read counts as sequential when it is next to the last index read, in either direction.
    const bool sequential = index == m_lastFetched + 1 || index == m_lastFetched - 1;
    const bool backwards = index == m_lastFetched - 1;
    m_lastFetched = index;
    // Any write through the handle raises its generation and drops the cached window, so cached
    // rows are not served after a write.
    if (m_windowGeneration != m_handle->generation) {
        m_window.clear();
        m_windowGeneration = m_handle->generation;
    }
    const auto found = m_window.constFind(rowid);
    if (found != m_window.constEnd()) {
        m_record = *found;
        return true;
    }
    if (!sequential)
        return readRow(rowid, m_record);
    // The statement always has 64 placeholders, so its SQL text stays the same. Clearing bindings
    // leaves unused ones NULL, and IN never matches NULL, so fewer rows come back near the ends of
    // the list.
    m_window.clear();
    QString marks;
    for (int i = 0; i < kWindow; ++i)
        marks += i == 0 ? QStringLiteral("?") : QStringLiteral(",?");
    sqlite3_stmt *stmt = m_handle->statement(QStringLiteral("SELECT rowid,* FROM data WHERE rowid IN (%1)").arg(marks));
    StatementReset reset(stmt);
    sqlite3_clear_bindings(stmt);
    const qsizetype size = qsizetype(m_rowids.size());
    for (int i = 0; i < kWindow; ++i) {
        // Walking backwards from index 100 binds the rowids at positions 100 down to 37, ready for
        // the next steps in that direction.
        const qsizetype at = backwards ? index - i : index + i;
        if (at < 0 || at >= size)
            break;
        sqlite3_bind_int64(stmt, i + 1, m_rowids[size_t(at)]);
    }
    const QList<FieldDef> &fields = m_def->fields;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        QVariantList record(fields.size());
        for (int i = 0; i < fields.size(); ++i)
            record[i] = Engine::columnValue(stmt, i + 1, fields[i].kind);
        m_window.insert(sqlite3_column_int64(stmt, 0), std::move(record));
    }
    if (rc != SQLITE_DONE)
        Engine::throwSqlite(m_handle->db(), rc, m_path);
    const auto read = m_window.constFind(rowid);
    // The wanted rowid is absent only when its row was deleted, and then positionAt drops it.
    if (read == m_window.constEnd())
        return false;
    m_record = *read;
    return true;
}

// Reads the current row directly from the file and bypasses the window. It returns false when
// there is no current record or its row is gone.
bool Table::fetchCurrent()
{
    if (!m_hasCurrent)
        return false;
    if (readRow(m_currentRowid, m_record))
        return true;
    return false;
}

// afterScroll is called only by operations that changed position, and after m_bof and m_eof are
// set.
void Table::doAfterScroll()
{
    if (afterScroll)
        afterScroll(*this);
}

// ---------------------------------------------------------------- moves

// Moving, inserting, locating or re-reading first posts a record being edited.
void Table::postPending()
{
    // post can throw a validation or key error, so a move can fail before the cursor changes.
    if (m_state != State::Browse)
        post();
}

void Table::first()
{
    requireOpen("move in");
    postPending();
    resolvePending();
    positionAt(0);
    m_bof = true;
    // On an empty list positionAt leaves no current record, so both m_bof and m_eof end up true.
    m_eof = !m_hasCurrent;
    doAfterScroll();
}

void Table::last()
{
    requireOpen("move in");
    postPending();
    resolvePending();
    // The last index is only known once the whole list is read.
    ensureComplete();
    positionAt(qsizetype(m_rowids.size()) - 1);
    m_eof = true;
    m_bof = !m_hasCurrent;
    doAfterScroll();
}

void Table::next() { moveBy(1); }

void Table::prior() { moveBy(-1); }

// Returns the signed number of records actually moved. At position 5 in an 8-record list,
// moveBy(10) clamps the target to 7, sets m_eof, and returns 2.
int Table::moveBy(int distance)
{
    requireOpen("move in");
    postPending();
    resolvePending();
    if (distance == 0 || !m_hasCurrent) {
        if (!m_hasCurrent)
            m_bof = m_eof = true;
        return 0;
    }
    const qsizetype from = m_pos;
    qsizetype target = from + distance;
    // Reading more of the list may reread it whole and shift m_pos, so the start is taken from
    // m_pos only after this call.
    ensureLoaded(std::max<qsizetype>(target, 0));
    const qsizetype size = qsizetype(m_rowids.size());
    bool hitEnd = false;
    if (target >= size) {
        target = size - 1;
        hitEnd = true;
    }
    if (target < 0) {
        target = 0;
        hitEnd = true;
    }
    const qsizetype start = m_pos; // may have moved if the list was read again
    // positionAt may skip deleted rows, so `moved` is measured from the final m_pos and not from
    // the target.
    if (target != start)
        positionAt(target);
    const int moved = int(m_pos - start);
    if (distance > 0) {
        m_eof = hitEnd;
        m_bof = false;
    } else {
        m_bof = hitEnd;
        m_eof = false;
    }
    if (moved != 0)
        doAfterScroll();
    return moved;
}

bool Table::isEmpty() const
{
    // A record being inserted counts as content even when the list is empty.
    return !m_hasCurrent && m_state != State::Insert;
}

int Table::recordCount() const
{
    if (!isOpen())
        return 0;
    // Counting may load the list and the pending position, which changes cache members; the
    // const_cast allows that behind a const interface.
    auto *self = const_cast<Table *>(this);
    // With a filter, or with a position still to be resolved, only the loaded list gives the right
    // count.
    if (m_filter || !m_listValid) {
        self->resolvePending();
        self->ensureComplete();
        return int(m_rowids.size());
    }
    if (m_complete)
        return int(m_rowids.size());
    // An unfiltered list not yet read whole is counted by SQL instead of reading every rowid.
    sqlite3_stmt *stmt = m_handle->statement(QStringLiteral("SELECT count(*) FROM data"));
    StatementReset reset(stmt);
    if (sqlite3_step(stmt) != SQLITE_ROW)
        Engine::throwSqlite(m_handle->db(), sqlite3_errcode(m_handle->db()), m_path);
    return sqlite3_column_int(stmt, 0);
}

// The number is the zero-based position in the current order and filter, or -1 with no current
// record.
int Table::recordNumber() const
{
    if (!m_hasCurrent)
        return -1;
    const_cast<Table *>(this)->resolvePending();
    return int(m_pos);
}

// ---------------------------------------------------------------- editing

void Table::insert()
{
    // A record being edited is posted first; if that post fails, no insert starts.
    requireOpen("insert into");
    postPending();
    // An Abort from beforeInsert leaves the table in Browse with its record untouched.
    runHook(beforeInsert, *this, [] {});
    blankRecord();
    setState(State::Insert);
    emit currentChanged();
    // An Abort from onNewRecord cancels the new record. m_hasCurrent still holds the earlier
    // record, so cancel reads that record back.
    runHook(onNewRecord, *this, [this] { cancel(); });
}

void Table::append() { insert(); }

void Table::edit()
{
    requireOpen("edit");
    // Calling edit while already editing or inserting does nothing.
    if (m_state != State::Browse)
        return;
    if (!m_hasCurrent)
        throw EngineError(EngineError::NoCurrentRecord, QStringLiteral("Table %1 has no current record to edit").arg(m_fileName));
    // An Abort from beforeEdit leaves the table in Browse.
    runHook(beforeEdit, *this, [] {});
    // Edit the record as it is now in the file, not as it was read.
    if (!fetchCurrent()) {
        // The vanished record is taken out by reading the list again before the error is thrown,
        // so the cursor stands on a neighbour.
        m_listValid = false;
        resolvePending();
        throw EngineError(EngineError::NoCurrentRecord, QStringLiteral("The record was deleted by another user"));
    }
    // post compares against this copy to decide whether the record may have moved in the order.
    m_original = m_record;
    setState(State::Edit);
}

void Table::cancel()
{
    // Cancel in Browse does nothing.
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    setState(State::Browse);
    // Changes are discarded by reading the stored row again, not by restoring m_original. An
    // insert with no earlier record leaves a blank buffer.
    if (m_hasCurrent) {
        if (!fetchCurrent()) {
            m_listValid = false;
            resolvePending();
        }
    } else {
        clearRecord();
    }
    emit currentChanged();
}

// Returns the value in the form stored for the field's kind, or throws for text the kind cannot
// hold. Null, invalid and empty text all become null.
QVariant Table::convertIn(int index, const QVariant &value) const
{
    const FieldDef &field = m_def->fields[index];
    if (!value.isValid() || value.isNull())
        return QVariant();
    switch (field.kind) {
    case FieldKind::Text: {
        // Booleans given to a text field are stored as "True" or "False", the same form text()
        // shows for boolean fields.
        const QString text = value.typeId() == QMetaType::Bool ? (value.toBool() ? QStringLiteral("True") : QStringLiteral("False"))
                                                               : value.toString();
        if (text.isEmpty())
            return QVariant();
        // The width counts UTF-16 units: with width 10, a 12-unit text throws TextTooLong.
        if (text.size() > field.width)
            throw EngineError(EngineError::TextTooLong,
                              QStringLiteral("Field %1 holds at most %2 characters; \"%3\" has %4")
                                  .arg(field.name).arg(field.width).arg(text).arg(text.size()));
        return QVariant(text);
    }
    case FieldKind::Integer:
    case FieldKind::AutoInc: {
        // Strings are trimmed and parsed, so " 42 " stores 42 and "4x" throws; other types go
        // through QVariant's own conversion.
        if (value.typeId() == QMetaType::QString) {
            const QString text = value.toString().trimmed();
            if (text.isEmpty())
                return QVariant();
            bool ok = false;
            const qint64 number = text.toLongLong(&ok);
            if (!ok)
                throw EngineError(EngineError::InvalidValue, QStringLiteral("\"%1\" is not a valid integer for field %2").arg(text, field.name));
            return QVariant(number);
        }
        bool ok = false;
        const qint64 number = value.toLongLong(&ok);
        if (!ok)
            throw EngineError(EngineError::InvalidValue, QStringLiteral("Invalid value for integer field %1").arg(field.name));
        return QVariant(number);
    }
    case FieldKind::Boolean: {
        // Strings go through parseBoolean's word sets; other types use QVariant::toBool.
        if (value.typeId() == QMetaType::QString) {
            if (value.toString().trimmed().isEmpty())
                return QVariant();
            bool ok = false;
            const bool flag = parseBoolean(value.toString(), &ok);
            if (!ok)
                throw EngineError(EngineError::InvalidValue,
                                  QStringLiteral("\"%1\" is not a valid logical value for field %2").arg(value.toString(), field.name));
            return QVariant(flag);
        }
        return QVariant(value.toBool());
    }
    }
    return QVariant();
}

// Converts every field in place, because values read from the file never went through setValue. An
// empty AutoInc field passes the required check, since post numbers it afterwards.
void Table::checkRecordForPost()
{
    for (int i = 0; i < m_def->fields.size(); ++i) {
        const FieldDef &field = m_def->fields[i];
        m_record[i] = convertIn(i, m_record[i]);
        if (field.required && field.kind != FieldKind::AutoInc && m_record[i].isNull())
            throw EngineError(EngineError::RequiredFieldMissing, QStringLiteral("Field %1 must have a value").arg(field.name));
    }
}

// SQLite lets NULL repeat in a key; a key with an empty field is still one
// value here, so a second record with the same (partly empty) key is refused.
void Table::checkKeyWithNulls(qint64 exceptRowid)
{
    const QStringList &key = m_def->primaryKey;
    if (key.isEmpty())
        return;
    bool anyNull = false;
    QStringList terms;
    for (const QString &name : key) {
        // IS is used because it treats two NULLs as equal, where = would never match a NULL.
        anyNull = anyNull || m_record[m_handle->fieldIndex(name)].isNull();
        terms << quoted(name) + QStringLiteral(" IS ?");
    }
    if (!anyNull)
        return;
    sqlite3_stmt *stmt = m_handle->statement(QStringLiteral("SELECT 1 FROM data WHERE ") + terms.join(QStringLiteral(" AND "))
                                             + QStringLiteral(" AND rowid<>? LIMIT 1"));
    StatementReset reset(stmt);
    int p = 1;
    for (const QString &name : key) {
        const int index = m_handle->fieldIndex(name);
        Engine::bindValue(stmt, p++, m_record[index], m_def->fields[index].kind);
    }
    sqlite3_bind_int64(stmt, p, exceptRowid);
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW)
        throw EngineError(EngineError::KeyViolation, QStringLiteral("Key violation"));
    if (rc != SQLITE_DONE)
        Engine::throwSqlite(m_handle->db(), rc, m_path);
}

void Table::post()
{
    requireOpen("post to");
    if (m_state != State::Edit && m_state != State::Insert)
        throw EngineError(EngineError::NotEditing, QStringLiteral("Table %1 is not in edit or insert mode").arg(m_fileName));
    // An Abort from beforePost leaves the record and the edit state as they were.
    runHook(beforePost, *this, [] {});
    // On any failure the buffer is restored, which undoes in-place conversions and generated
    // numbers. The state stays Edit or Insert, so the caller can fix the record and post again.
    const QVariantList before = m_record;
    const bool inserting = m_state == State::Insert;
    const QList<FieldDef> &fields = m_def->fields;
    try {
        checkRecordForPost();
        // Auto-increment fields left empty are numbered here; a single
        // auto-increment key is numbered by SQLite itself.
        const bool rowidKey = m_def->primaryKey.size() == 1
            && fields[m_handle->fieldIndex(m_def->primaryKey.first())].kind == FieldKind::AutoInc;
        for (int i = 0; i < fields.size(); ++i) {
            if (fields[i].kind != FieldKind::AutoInc || !m_record[i].isNull())
                continue;
            if (rowidKey && fields[i].name.compare(m_def->primaryKey.first(), Qt::CaseInsensitive) == 0)
                continue;
            // Numbering is one more than the largest stored value: max 41 gives 42, and an empty
            // table gives 1.
            sqlite3_stmt *stmt = m_handle->statement(QStringLiteral("SELECT coalesce(max(%1),0)+1 FROM data").arg(quoted(fields[i].name)));
            StatementReset reset(stmt);
            if (sqlite3_step(stmt) != SQLITE_ROW)
                Engine::throwSqlite(m_handle->db(), sqlite3_errcode(m_handle->db()), m_path);
            m_record[i] = QVariant(qint64(sqlite3_column_int64(stmt, 0)));
        }
        checkKeyWithNulls(inserting ? 0 : m_currentRowid);

        QString sql;
        if (inserting) {
            QStringList names, marks;
            for (const FieldDef &field : fields) {
                names << quoted(field.name);
                marks << QStringLiteral("?");
            }
            sql = QStringLiteral("INSERT INTO data (%1) VALUES (%2)").arg(names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
        } else {
            QStringList sets;
            for (const FieldDef &field : fields)
                sets << quoted(field.name) + QStringLiteral("=?");
            sql = QStringLiteral("UPDATE data SET %1 WHERE rowid=?").arg(sets.join(QLatin1Char(',')));
        }
        sqlite3_stmt *stmt = m_handle->statement(sql);
        StatementReset reset(stmt);
        for (int i = 0; i < fields.size(); ++i)
            Engine::bindValue(stmt, i + 1, m_record[i], fields[i].kind);
        // For UPDATE the rowid binds to the placeholder after the last field.
        if (!inserting)
            sqlite3_bind_int64(stmt, int(fields.size()) + 1, m_currentRowid);
        const int rc = sqlite3_step(stmt);
        if (rc != SQLITE_DONE)
            Engine::throwSqlite(m_handle->db(), rc, m_path);
    } catch (...) {
        m_record = before;
        throw;
    }
    // Raising the generation makes every list and window loaded under the old value count as
    // stale.
    ++m_handle->generation;

    if (inserting) {
        // The new rowid comes from the connection, which covers a key numbered by SQLite.
        m_currentRowid = sqlite3_last_insert_rowid(m_handle->db());
        m_hasCurrent = true;
        m_listValid = false; // placed in order on the next move
    } else {
        // The list stays right unless the record may have moved in the order
        // or left the filter.
        bool orderChanged = bool(m_filter) || m_original.size() != m_record.size();
        for (const QString &name : std::as_const(m_orderFields)) {
            const int index = m_handle->fieldIndex(name);
            if (!orderChanged && m_original[index] != m_record[index])
                orderChanged = true;
        }
        if (orderChanged)
            m_listValid = false;
        else
            m_loadedGeneration = m_handle->generation;
    }
    // Reading the row back brings in values the file set, such as a key numbered by SQLite.
    readRow(m_currentRowid, m_record);
    m_bof = m_eof = false;
    setState(State::Browse);
    emit currentChanged();
    emit dataChanged();
    // afterPost runs after the write has happened; an exception from it does not undo the write.
    if (afterPost)
        afterPost(*this);
}

void Table::deleteRecord()
{
    requireOpen("delete from");
    // Deleting while inserting only abandons the new record; nothing is deleted from the file.
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (m_state == State::Edit)
        cancel();
    if (!m_hasCurrent)
        throw EngineError(EngineError::NoCurrentRecord, QStringLiteral("Table %1 has no current record to delete").arg(m_fileName));
    runHook(beforeDelete, *this, [] {});
    // Resolving first makes m_pos point at the current rowid, so the list entry erased below is
    // the deleted row.
    resolvePending();
    sqlite3_stmt *stmt = m_handle->statement(QStringLiteral("DELETE FROM data WHERE rowid=?"));
    {
        StatementReset reset(stmt);
        sqlite3_bind_int64(stmt, 1, m_currentRowid);
        const int rc = sqlite3_step(stmt);
        if (rc != SQLITE_DONE)
            Engine::throwSqlite(m_handle->db(), rc, m_path);
    }
    // The list stays valid after this delete only if no other write happened since it was loaded.
    const bool wasCurrentList = m_handle->generation == m_loadedGeneration;
    ++m_handle->generation;
    if (wasCurrentList)
        m_loadedGeneration = m_handle->generation;
    const qsizetype index = m_pos;
    if (index >= 0 && index < qsizetype(m_rowids.size()) && m_rowids[size_t(index)] == m_currentRowid)
        m_rowids.erase(m_rowids.begin() + index);
    m_hasCurrent = false;
    // In a chunked list the following row may not be loaded yet.
    ensureLoaded(index);
    if (m_rowids.empty()) {
        m_pos = -1;
        clearRecord();
        m_bof = m_eof = true;
        emit currentChanged();
    } else if (index >= qsizetype(m_rowids.size())) {
        positionAt(qsizetype(m_rowids.size()) - 1);
        m_eof = true;
        m_bof = false;
    } else {
        // The same index now names the record that followed the deleted one.
        positionAt(index);
        m_bof = index == 0;
        m_eof = false;
    }
    emit dataChanged();
    if (afterDelete)
        afterDelete(*this);
    doAfterScroll();
}

void Table::emptyTable()
{
    requireOpen("empty");
    // Any edit or insert is discarded, not posted.
    cancel();
    m_handle->exec("DELETE FROM data");
    ++m_handle->generation;
    // After the delete the list is known to be empty and complete, so no reload is needed.
    m_rowids.clear();
    m_complete = true;
    m_listValid = true;
    m_loadedGeneration = m_handle->generation;
    m_hasCurrent = false;
    m_pos = -1;
    clearRecord();
    m_bof = m_eof = true;
    emit currentChanged();
    emit dataChanged();
}

// ---------------------------------------------------------------- fields

QVariant Table::value(const QString &field) const
{
    const int index = fieldIndexOrThrow(field);
    // A closed table has an empty buffer, so values read as null instead of failing.
    return index < m_record.size() ? m_record[index] : QVariant();
}

QString Table::text(const QString &field) const
{
    const int index = fieldIndexOrThrow(field);
    const QVariant v = index < m_record.size() ? m_record[index] : QVariant();
    if (v.isNull())
        return QString();
    // Boolean fields read as "True" or "False".
    if (m_def->fields[index].kind == FieldKind::Boolean)
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return v.toString();
}

qint64 Table::integer(const QString &field) const
{
    const int index = fieldIndexOrThrow(field);
    const QVariant v = index < m_record.size() ? m_record[index] : QVariant();
    // A null field reads as 0.
    if (v.isNull())
        return 0;
    // Text fields are parsed after trimming and throw on non-numeric content; other kinds use
    // QVariant conversion.
    if (m_def->fields[index].kind != FieldKind::Text)
        return v.toLongLong();
    bool ok = false;
    const qint64 number = v.toString().trimmed().toLongLong(&ok);
    if (!ok)
        throw EngineError(EngineError::InvalidValue, QStringLiteral("\"%1\" is not a valid integer (field %2)").arg(v.toString(), m_def->fields[index].name));
    return number;
}

bool Table::boolean(const QString &field) const
{
    const int index = fieldIndexOrThrow(field);
    const QVariant v = index < m_record.size() ? m_record[index] : QVariant();
    // A null field reads as false, and text fields go through parseBoolean's word sets.
    if (v.isNull())
        return false;
    if (m_def->fields[index].kind != FieldKind::Text)
        return v.toBool();
    bool ok = false;
    const bool flag = parseBoolean(v.toString(), &ok);
    if (!ok)
        throw EngineError(EngineError::InvalidValue, QStringLiteral("\"%1\" is not a valid logical value (field %2)").arg(v.toString(), m_def->fields[index].name));
    return flag;
}

bool Table::isNull(const QString &field) const
{
    const int index = fieldIndexOrThrow(field);
    return index >= m_record.size() || m_record[index].isNull();
}

void Table::setValue(const QString &field, const QVariant &value)
{
    const int index = fieldIndexOrThrow(field);
    if (m_state != State::Edit && m_state != State::Insert)
        throw EngineError(EngineError::NotEditing, QStringLiteral("Table %1 is not in edit or insert mode").arg(m_fileName));
    // Converting here reports a bad value at once; post converts every field again before writing.
    m_record[index] = convertIn(index, value);
}

void Table::setText(const QString &f, const QString &v) { setValue(f, QVariant(v)); }
void Table::setInteger(const QString &f, qint64 v) { setValue(f, QVariant(v)); }
void Table::setBoolean(const QString &f, bool v) { setValue(f, QVariant(v)); }
void Table::setNull(const QString &f) { setValue(f, QVariant()); }

// ---------------------------------------------------------------- search

bool Table::locate(const QStringList &fields, const QVariantList &values, int options)
{
    requireOpen("search");
    // Fields and values must pair up, with at least one field.
    if (fields.size() != values.size() || fields.isEmpty())
        throw EngineError(EngineError::InvalidValue, QStringLiteral("Locate needs one value for each field"));
    postPending();
    QList<int> indexes;
    QVariantList wanted;
    for (int i = 0; i < fields.size(); ++i) {
        const int index = fieldIndexOrThrow(fields[i]);
        indexes << index;
        // A value the field could never hold matches nothing.
        QVariant converted;
        const FieldDef &def = m_def->fields[index];
        // Search text for a text field is not checked against the width, so a longer value is
        // tried as it is.
        if (def.kind == FieldKind::Text) {
            const QString text = values[i].toString();
            converted = text.isEmpty() ? QVariant() : QVariant(text);
        } else {
            try {
                converted = convertIn(index, values[i]);
            } catch (const EngineError &) {
                return false;
            }
        }
        wanted << converted;
    }
    resolvePending();
    ensureComplete();
    const Qt::CaseSensitivity cs = (options & CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    QVariantList record;
    // Every row of the list is read straight from the file in list order, so the first match in
    // the current order and filter wins.
    for (size_t n = 0; n < m_rowids.size(); ++n) {
        if (!readRow(m_rowids[n], record))
            continue;
        bool match = true;
        for (int i = 0; i < indexes.size() && match; ++i) {
            const QVariant &have = record[indexes[i]];
            const QVariant &want = wanted[i];
            if (want.isNull()) {
                // An empty wanted value matches only null fields, or any value with PartialKey.
                match = have.isNull() || (options & PartialKey);
            } else if (have.isNull()) {
                match = false;
            } else if (m_def->fields[indexes[i]].kind == FieldKind::Text) {
                const QString h = have.toString();
                const QString w = want.toString();
                // With PartialKey and CaseInsensitive, "sm" matches "Smith". Without PartialKey
                // the whole text must match.
                match = (options & PartialKey) ? h.startsWith(w, cs) : h.compare(w, cs) == 0;
            } else {
                match = have == want;
            }
        }
        if (match) {
            positionAt(qsizetype(n));
            m_bof = m_eof = false;
            doAfterScroll();
            return true;
        }
    }
    return false;
}

Table::Bookmark Table::bookmark() const
{
    if (!m_hasCurrent)
        return Bookmark();
    // The bookmark is the rowid, so it still points at the same record after the order or the list
    // changes.
    return Bookmark(m_currentRowid);
}

bool Table::gotoBookmark(const Bookmark &b)
{
    requireOpen("move in");
    if (!b.isValid())
        return false;
    postPending();
    resolvePending();
    ensureComplete();
    const qint64 rowid = b.toLongLong();
    const auto found = std::find(m_rowids.begin(), m_rowids.end(), rowid);
    // A record outside the current filter cannot be reached.
    if (found == m_rowids.end())
        return false;
    positionAt(found - m_rowids.begin());
    // If the row was deleted, positionAt moved to a neighbour; the function then reports false
    // although the position changed.
    if (m_currentRowid != rowid)
        return false;
    m_bof = m_eof = false;
    doAfterScroll();
    return true;
}

void Table::setFilter(std::function<bool(const Table &)> predicate)
{
    // The filter is kept on a closed table and used by the next open.
    m_filter = std::move(predicate);
    if (!isOpen())
        return;
    postPending();
    // A filter shows its records from the first.
    m_listValid = false;
    // Dropping the current record keeps resolvePending from searching for it, so first() lands on
    // the first record that passes.
    m_hasCurrent = false;
    first();
}

void Table::refresh()
{
    requireOpen("refresh");
    postPending();
    // The window is dropped so that no cached copy is served after the refresh.
    m_window.clear();
    m_listValid = false;
    resolvePending();
    // resolvePending only sets m_pos when the rowid is still listed, so the record is read again
    // here. If the read fails, the list is read again to drop it.
    if (m_hasCurrent && !fetchCurrent()) {
        m_listValid = false;
        resolvePending();
    }
    if (m_hasCurrent) {
        m_bof = m_pos == 0;
        m_eof = false;
    }
    emit currentChanged();
    emit dataChanged();
}

// ---------------------------------------------------------------- transactions

void Table::beginTransaction()
{
    requireOpen("start a transaction on");
    // Only the outermost begin starts an SQLite transaction; IMMEDIATE takes the write lock at
    // once. Inner begins only count depth on the handle.
    if (m_handle->transactionDepth == 0)
        m_handle->exec("BEGIN IMMEDIATE");
    ++m_handle->transactionDepth;
}

void Table::commit()
{
    requireOpen("commit");
    if (m_handle->transactionDepth == 0)
        throw EngineError(EngineError::WrongState, QStringLiteral("No transaction is active on table %1").arg(m_fileName));
    // Only the outermost commit writes; inner ones just lower the depth.
    if (m_handle->transactionDepth == 1)
        m_handle->exec("COMMIT");
    --m_handle->transactionDepth;
}

void Table::rollback()
{
    requireOpen("roll back");
    if (m_handle->transactionDepth == 0)
        throw EngineError(EngineError::WrongState, QStringLiteral("No transaction is active on table %1").arg(m_fileName));
    // A rollback at any depth ends the whole nesting, discarding the outer levels' work too.
    m_handle->transactionDepth = 0;
    m_handle->exec("ROLLBACK");
    // The file's rows went back, so the generation is raised to mark every loaded list and window
    // as stale.
    ++m_handle->generation;
    m_window.clear();
    // An edit or insert is discarded, and cancel reads the current record back as it is after the
    // rollback.
    cancel();
    m_listValid = false;
    resolvePending();
    if (m_hasCurrent && !fetchCurrent()) {
        m_listValid = false;
        resolvePending();
    }
    emit currentChanged();
    emit dataChanged();
}

// A closed table is never in a transaction.
bool Table::inTransaction() const { return m_handle && m_handle->transactionDepth > 0; }
