#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// "Find User": the users of every block of an installation whose name
// contains the name text (compared in upper case) or whose code contains the
// code text (as typed). An empty text never matches; with both empty
// nothing is searched. A block whose users table is missing or cannot be
// read is skipped and the search goes on with the next.
namespace UserSearch {

struct Found {
  QString number; // five digits
  QString name;
  QString block;
  QString door; // PTA_PIN
  QString code;
  bool accessControl = false; // the block has the access control component
};

// `blocks` in the order they are searched (the installation tree's order).
QList<Found> find(const QString &folder, const QString &installation,
                  const QStringList &blocks, const QString &name,
                  const QString &code);

} // namespace UserSearch
