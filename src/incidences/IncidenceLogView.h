#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace Engine {
class FileHandle;
}

// What the incidence viewer ("Incidences management") and `veltrona-cli log`
// show of one log table: its rows in an order (ORDEN, or one of the indexes
// I_FECHA, I_EVENTO, I_INFO, I_DESC), passing a filter on one field, with
// the search of the "Find" dialog and the rows of the export.
//
// The rows are read in one pass into memory, so that a log table of a
// hundred thousand rows opens and filters at once; the filter and the order
// read the table again only when it changed meanwhile (registering goes on
// while the viewer is open). Engine errors are thrown.
class IncidenceLogView {
public:
    enum class Order { Orden, Fecha, Evento, Info, Desc };
    enum class Field { All, Fecha, Evento, Info, Desc };
    // The columns of a row, in the table's field order.
    enum Column { ColOrden, ColFecha, ColEvento, ColInfo, ColDesc, ColSpecial, ColGuard, kColumns };

    struct Row {
        QString cells[kColumns];
    };

    IncidenceLogView();
    ~IncidenceLogView();

    // Opens the log table at `path` (primary order, no filter); closes the one open.
    void open(const QString &path);
    void close();
    bool isOpen() const { return bool(m_handle); }
    QString path() const { return m_path; }
    // The table's field names in its field order (ORDEN ... GUARD_TEXT).
    static const QStringList &fieldNames();

    void setOrder(Order order);
    Order order() const { return m_order; }
    // A row passes when `field` is All, or when that field's text contains
    // `value` without regard to case (an empty value passes every row).
    void setFilter(Field field, const QString &value);
    Field filterField() const { return m_filterField; }
    QString filterValue() const { return m_filterValue; }
    // Reads the table again when it changed since it was read.
    void refresh();

    // The rows passing the filter, in the order.
    int count() const { return int(m_shown.size()); }
    const Row &row(int i) const { return m_rows[size_t(m_shown[size_t(i)])]; }
    int totalRows() const { return int(m_rows.size()); }

    // The next row after `from` (before it when `down` is false) whose
    // ORDEN, FECHA, EVENTO, INFO or DESC contains `text` without regard to
    // case; -1 when none up to the end.
    int find(int from, const QString &text, bool down = true) const;

    // The rows of the export: every row passing the filter in the order,
    // each cell the field's text with the blanks at both ends removed.
    QList<QStringList> exportRows() const;

    // Order and field by their names: FECHA or DateTime, EVENTO or Event,
    // INFO, DESC or Description, ORDEN or Order; All for a filter.
    static bool orderByName(const QString &name, Order *order);
    static bool fieldByName(const QString &name, Field *field);

private:
    void load();
    void applyFilter();

    QString m_path;
    std::shared_ptr<Engine::FileHandle> m_handle;
    quint64 m_generation = 0;
    int m_dataVersion = -1;
    Order m_order = Order::Orden;
    Field m_filterField = Field::All;
    QString m_filterValue;
    std::vector<Row> m_rows;
    std::vector<int> m_shown;
};
