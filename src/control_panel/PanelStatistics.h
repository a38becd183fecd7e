#pragma once

#include <QList>
#include <QString>

// The use of a block's central unit, counted from the block's tables in the
// work folder (no central unit is contacted): one gauge per table, with the
// maximum the unit holds.
namespace PanelStatistics {

struct Gauge {
    QString key;      // language key of the caption
    QString caption;  // English caption
    int count = 0;
    int maximum = 0;
    bool readable = true; // false when the table could not be read
};

// The eight gauges in order: users, accesses, profiles, timetables, areas,
// zones (only those with a description), sensor groups, relay groups.
QList<Gauge> count(const QString &workFolder, const QString &installation, const QString &block);

} // namespace PanelStatistics
