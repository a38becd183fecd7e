#pragma once

#include "incidences/IncidenceMonitor.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QIcon>

#include <vector>

// The rows of the incidence list `Lista`: Sort (grey), Date / Time (bold),
// Event (bold), Info (grey), Link, Code, Desc; each row's icon by its type.
// New rows are added at the end in constant time, so a list that holds a
// hundred thousand rows takes a new one as fast as the first.
class IncidenceListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColSort, ColDateTime, ColEvent, ColInfo, ColLink, ColCode, ColDesc, kColumns };

    explicit IncidenceListModel(QObject *parent = nullptr);

    void append(const IncidenceRow &row);
    void append(const std::vector<IncidenceRow> &rows);
    void clear();
    const IncidenceRow &row(int i) const { return m_rows[size_t(i)]; }

    // The icon drawing of a row icon value (a type - 1, or the PC-ON/OFF results).
    static QString iconName(int icon);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<IncidenceRow> m_rows;
    QStringList m_titles;
    QFont m_bold;
};
