/*
 * Keeps the incidence list as a flat table over a vector of IncidenceRow that only grows at the
 * end or is emptied. append tells attached views about new rows before and after adding them, and
 * clear resets the model. data gives each column its text and picks the first column's icon
 * through iconName, the bold font for date and event, and a grey pen for sort and info. Header
 * titles come from Lang and are read once, in the constructor.
 */
#include "incidences/ui/IncidenceListModel.h"

#include "common/ui/Icons.h"
#include "frame/Lang.h"

#include <QBrush>
#include <QColor>
#include <QFont>

IncidenceListModel::IncidenceListModel(QObject *parent) : QAbstractTableModel(parent)
{
    // The titles follow the Column enum order, which headerData uses to pick them by section.
    m_titles = {Lang::text(QStringLiteral("F_INCID_Lista_COL0"), QStringLiteral("Sort")),
                Lang::text(QStringLiteral("F_INCID_Lista_COL1"), QStringLiteral("Date / Time")),
                Lang::text(QStringLiteral("F_INCID_Lista_COL2"), QStringLiteral("Event")),
                Lang::text(QStringLiteral("F_INCID_Lista_COL3"), QStringLiteral("Info")),
                Lang::text(QStringLiteral("F_INCID_Lista_COL4"), QStringLiteral("Link")),
                Lang::text(QStringLiteral("F_INCID_Lista_COL5"), QStringLiteral("Code")),
                Lang::text(QStringLiteral("F_INCID_Lista_COL6"), QStringLiteral("Desc"))};
    m_bold.setBold(true);
}

// kIconOk and kIconFailed are checked first. Any other value is used as an index into byType. Icon
// 3 (type 4) gives "sensor". Negative values, and values of 24 or more, give "unavailable".
QString IncidenceListModel::iconName(int icon)
{
    if (icon == IncidenceRow::kIconOk)
        return QStringLiteral("ok");
    if (icon == IncidenceRow::kIconFailed)
        return QStringLiteral("failure");
    // One drawing per type (type = icon + 1), by what the type is about.
    static const char *const byType[] = {
        "access",  "access",  "user",   "sensor", "relay",   "user",   "access", "options", // 1-8
        "timetable", "sensor", "sensor", "unavailable", "failure", "access", "failure", "ok", // 9-16
        "failure", "central_unit", "relay", "failure", "ok", "phone", "sensor", "access"}; // 17-24
    if (icon >= 0 && icon < int(std::size(byType)))
        return QLatin1String(byType[icon]);
    return QStringLiteral("unavailable");
}

void IncidenceListModel::append(const IncidenceRow &row)
{
    // The new row's index is the old size: with 10 rows present it is inserted as row 10.
    const int at = int(m_rows.size());
    beginInsertRows(QModelIndex(), at, at);
    m_rows.push_back(row);
    endInsertRows();
}

void IncidenceListModel::append(const std::vector<IncidenceRow> &rows)
{
    // An empty batch returns at once, because beginInsertRows with a last row before the first
    // would be invalid.
    if (rows.empty())
        return;
    const int at = int(m_rows.size());
    // With 10 rows present and 3 new, views are told about rows 10 to 12.
    beginInsertRows(QModelIndex(), at, at + int(rows.size()) - 1);
    m_rows.insert(m_rows.end(), rows.begin(), rows.end());
    endInsertRows();
}

void IncidenceListModel::clear()
{
    beginResetModel();
    m_rows.clear();
    // shrink_to_fit gives back the vector's memory, so a cleared list that held many rows does not
    // keep it.
    m_rows.shrink_to_fit();
    endResetModel();
}

// The table is flat: a valid parent has no children, for both rows and columns.
int IncidenceListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int IncidenceListModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : kColumns; }

QVariant IncidenceListModel::data(const QModelIndex &index, int role) const
{
    // An index past the end returns an empty QVariant instead of reading outside the vector.
    if (!index.isValid() || size_t(index.row()) >= m_rows.size())
        return QVariant();
    const IncidenceRow &r = m_rows[size_t(index.row())];
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case ColSort: return r.sort;
        case ColDateTime: return r.dateTime;
        case ColEvent: return r.event;
        case ColInfo: return r.info;
        case ColLink: return r.link;
        case ColCode: return r.code;
        case ColDesc: return r.desc;
        default: return QVariant();
        }
    case Qt::DecorationRole:
        // Only the Sort column has an icon.
        if (column == ColSort)
            return Icons::icon(iconName(r.icon));
        return QVariant();
    case Qt::FontRole:
        if (column == ColDateTime || column == ColEvent)
            return m_bold;
        return QVariant();
    case Qt::ForegroundRole:
        if (column == ColSort || column == ColInfo)
            return QBrush(QColor(0x70, 0x70, 0x70));
        return QVariant();
    default: return QVariant();
    }
}

QVariant IncidenceListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal display titles are given, and only for sections that have a title; anything
    // else is empty.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= m_titles.size())
        return QVariant();
    return m_titles.at(section);
}
