/*
 * Reads one log table into memory through a shared engine handle. open() checks that the table has
 * all seven fields, then load() runs one SELECT in the chosen order and keeps every row's cells as
 * text. applyFilter() then fills m_shown with the positions in m_rows of the rows that pass. The
 * handle's generation and data version, noted at each load, let refresh(), setOrder() and
 * setFilter() read the table again only when it changed. find() and exportRows() go through
 * count() and row(), so they see only the filtered rows.
 */
#include "incidences/IncidenceLogView.h"

#include "store/engine/EngineError.h"
#include "store/engine/FileHandle.h"

#include <sqlite3.h>

IncidenceLogView::IncidenceLogView() = default;

IncidenceLogView::~IncidenceLogView() = default;

const QStringList &IncidenceLogView::fieldNames()
{
    static const QStringList names{QStringLiteral("ORDEN"),  QStringLiteral("FECHA"),           QStringLiteral("EVENTO"),
                                   QStringLiteral("INFO"),   QStringLiteral("DESC"),            QStringLiteral("SPECIAL_MESSAGE"),
                                   QStringLiteral("GUARD_TEXT")};
    return names;
}

void IncidenceLogView::open(const QString &path)
{
    close();
    // A table missing a field throws before any member is set, leaving the view closed by the call
    // above.
    std::shared_ptr<Engine::FileHandle> handle = Engine::acquire(path);
    for (const QString &field : fieldNames())
        if (handle->fieldIndex(field) < 0)
            throw EngineError(EngineError::FieldNotFound,
                              QStringLiteral("%1 is not an incidence log: it has no field %2").arg(path, field));
    m_handle = handle;
    m_path = path;
    m_order = Order::Orden;
    m_filterField = Field::All;
    m_filterValue.clear();
    load();
}

void IncidenceLogView::close()
{
    m_handle.reset();
    m_path.clear();
    m_rows.clear();
    // shrink_to_fit releases the memory of a large table rather than keeping its capacity.
    m_rows.shrink_to_fit();
    m_shown.clear();
    m_shown.shrink_to_fit();
}

void IncidenceLogView::load()
{
    m_rows.clear();
    m_shown.clear();
    if (!m_handle)
        return;
    // Both values are noted before the query, so any later change makes them differ at the next
    // check.
    m_generation = m_handle->generation;
    m_dataVersion = m_handle->dataVersion();
    // This is indexed by int(m_order), so it must follow the order of the Order enum; rowid breaks
    // ties among equal values.
    static const char *const orderBy[] = {"\"ORDEN\"", "\"FECHA\"", "\"EVENTO\"", "\"INFO\"", "\"DESC\""};
    QStringList columns;
    for (const QString &field : fieldNames())
        columns << QLatin1Char('"') + field + QLatin1Char('"');
    sqlite3_stmt *stmt = m_handle->statement(QStringLiteral("SELECT %1 FROM data ORDER BY %2, rowid")
                                                 .arg(columns.join(QLatin1Char(',')), QLatin1String(orderBy[int(m_order)])));
    Engine::StatementReset reset(stmt);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        Row row;
        for (int c = 0; c < kColumns; ++c) {
            const int bytes = sqlite3_column_bytes(stmt, c);
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, c));
            // A NULL cell leaves an empty text; the byte count is passed so the whole value is
            // converted.
            if (text)
                row.cells[c] = QString::fromUtf8(text, bytes);
        }
        m_rows.push_back(std::move(row));
    }
    // On a failed step this throws with m_shown still empty, so count() is 0 while m_rows holds
    // the rows read so far.
    if (rc != SQLITE_DONE)
        Engine::throwSqlite(m_handle->db(), rc, m_path);
    applyFilter();
}

void IncidenceLogView::refresh()
{
    if (!m_handle)
        return;
    if (m_handle->generation != m_generation || m_handle->dataVersion() != m_dataVersion)
        load();
}

void IncidenceLogView::setOrder(Order order)
{
    // With the same order and an open table only a changed table is read again; otherwise load()
    // reads it in the new order, or just clears the rows when nothing is open.
    if (order == m_order && m_handle)
        return refresh();
    m_order = order;
    load();
}

void IncidenceLogView::setFilter(Field field, const QString &value)
{
    m_filterField = field;
    m_filterValue = value;
    // A new filter usually works on the rows in memory; the table is read only when it changed
    // since the last load.
    if (m_handle && (m_handle->generation != m_generation || m_handle->dataVersion() != m_dataVersion))
        load();
    else
        applyFilter();
}

void IncidenceLogView::applyFilter()
{
    m_shown.clear();
    m_shown.reserve(m_rows.size());
    int column = -1;
    switch (m_filterField) {
    case Field::All: break;
    case Field::Fecha: column = ColFecha; break;
    case Field::Evento: column = ColEvento; break;
    case Field::Info: column = ColInfo; break;
    case Field::Desc: column = ColDesc; break;
    }
    // A filter such as Evento with "door" keeps rows whose EVENTO contains "Door" or "DOOR"; All
    // or an empty value keeps every row.
    const bool all = column < 0 || m_filterValue.isEmpty();
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (all || m_rows[i].cells[column].contains(m_filterValue, Qt::CaseInsensitive))
            m_shown.push_back(int(i));
}

int IncidenceLogView::find(int from, const QString &text, bool down) const
{
    const int step = down ? 1 : -1;
    // The search starts one step past `from`, so from = -1 searching down begins at row 0. Indexes
    // are positions among the filtered rows, and SPECIAL_MESSAGE and GUARD_TEXT are not searched.
    for (int i = from + step; i >= 0 && i < count(); i += step) {
        const Row &r = row(i);
        for (int c : {ColOrden, ColFecha, ColEvento, ColInfo, ColDesc})
            if (r.cells[c].contains(text, Qt::CaseInsensitive))
                return i;
    }
    return -1;
}

QList<QStringList> IncidenceLogView::exportRows() const
{
    QList<QStringList> rows;
    rows.reserve(count());
    for (int i = 0; i < count(); ++i) {
        QStringList cells;
        // All seven cells are exported, not only the five that are searched.
        for (const QString &cell : row(i).cells)
            cells << cell.trimmed();
        rows << cells;
    }
    return rows;
}

namespace {

// The names a field goes by: its own, and the viewer's English caption.
struct FieldName {
    const char *field;
    const char *caption;
    IncidenceLogView::Order order;
    IncidenceLogView::Field filter;
};
// ORDEN carries Field::All because it has no filter; fieldByName() rejects it on that value.
constexpr FieldName kNames[] = {
    {"ORDEN", "ORDER", IncidenceLogView::Order::Orden, IncidenceLogView::Field::All},
    {"FECHA", "DATETIME", IncidenceLogView::Order::Fecha, IncidenceLogView::Field::Fecha},
    {"EVENTO", "EVENT", IncidenceLogView::Order::Evento, IncidenceLogView::Field::Evento},
    {"INFO", "INFO", IncidenceLogView::Order::Info, IncidenceLogView::Field::Info},
    {"DESC", "DESCRIPTION", IncidenceLogView::Order::Desc, IncidenceLogView::Field::Desc},
};

const FieldName *nameOf(const QString &name)
{
    // Trimmed and upper-cased, so " Event" and "evento" both match.
    const QString n = name.trimmed().toUpper();
    for (const FieldName &f : kNames)
        if (n == QLatin1String(f.field) || n == QLatin1String(f.caption))
            return &f;
    return nullptr;
}

} // namespace

bool IncidenceLogView::orderByName(const QString &name, Order *order)
{
    const FieldName *f = nameOf(name);
    // `*order` is left unchanged when the name is unknown.
    if (f)
        *order = f->order;
    return f;
}

bool IncidenceLogView::fieldByName(const QString &name, Field *field)
{
    // ALL is checked first because it is not one of the names in kNames.
    if (name.trimmed().compare(QLatin1String("ALL"), Qt::CaseInsensitive) == 0) {
        *field = Field::All;
        return true;
    }
    const FieldName *f = nameOf(name);
    // ORDEN is no filter field.
    if (!f || f->filter == Field::All)
        return false;
    *field = f->filter;
    return true;
}
