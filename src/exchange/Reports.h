#pragma once

#include "platform/Spreadsheet.h"

#include <QList>
#include <QString>
#include <QStringList>

// The installation's reports: 22 lists of a block's tables in seven groups,
// each with fixed English column titles and widths, shown by the export
// window and written to spreadsheets. Report and group names are language
// texts whose keys are the report keys (ACC1 .. RES7) and group keys (ACX ..
// RSX).
namespace Reports {

struct Group {
    QString key;          // ACX
    QStringList reports;  // ACC1, ACC2, ACC3
};

// The seven groups in tree order.
const QList<Group> &groups();
// What an operator of `level` is offered: a level 2 operator only the users
// report (RSX with RES1).
QList<Group> groupsForLevel(int level);
// Every report key, in tree order.
QStringList keys();
bool isReport(const QString &key);

struct Column {
    QString title;
    int width = 0;  // pixels
};

struct Report {
    QList<Column> columns;
    QList<QStringList> rows;
};

// The columns of a report (empty for an unknown key).
QList<Column> columns(const QString &key);

// Fills `report` with the columns of `key` and the rows read from the block
// tables folder + prefix + suffix (prefix = N + "_" + B). A table that
// cannot be read stops the filling with the engine's error (EngineError);
// the rows added before it stay in `report`.
void fill(const QString &key, const QString &folder, const QString &prefix, Report &report);
Report build(const QString &key, const QString &folder, const QString &prefix);

// The list a report is written as: its rows without the column titles, its
// columns as wide as on screen.
Spreadsheet::List toList(const Report &report);

// Builds the report and writes it to `fileName` (an .xlsx name). Throws
// EngineError when a table cannot be read (nothing is written) and
// ExchangeError when the file cannot be written.
void exportTo(const QString &key, const QString &folder, const QString &prefix, const QString &fileName);

// Cell formatting: "0830" → "08:30" and "2512" → "25/12"; a value of any
// other length shows empty.
QString timeText(const QString &value);
QString dateText(const QString &value);

} // namespace Reports
