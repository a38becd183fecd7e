#pragma once

#include <QList>
#include <QString>
#include <QVariant>

// The batch enrolment list: one row per card read, numbered from the batch
// values' start value (or all "00000"), with the batch's profile, licence,
// and the name, door and floor asked for each card; then every row inserted
// into a block's users table at once, without the save rules (no memory
// position, nothing sent to the central unit).
class BatchEnrolment {
public:
  struct Values {
    bool numbered = true; // "Start value :"; false: every card gets "00000"
    int start = 0;        // the next number given
    int profile = 127;    // "don't assign": the system profile 127
    QVariant licence;     // null: "don't assign"
  };
  struct Row {
    QString number; // five digits
    QString card;   // ten characters, zero-filled on the left
    QString name;
    int profile = 127;
    QVariant licence;
    QString door;  // four characters, zero-filled; empty none
    QString floor; // two characters, zero-filled; empty none
  };

  BatchEnrolment() = default;
  explicit BatchEnrolment(const Values &values) : m_values(values) {}

  const Values &values() const { return m_values; }
  void setValues(const Values &values) { m_values = values; }
  const QList<Row> &rows() const { return m_rows; }

  // Adds a row for a card read; the start value moves on by one.
  const Row &add(const QString &card, const QString &name = QString(),
                 const QString &door = QString(),
                 const QString &floor = QString());
  void removeAt(int index);
  void clear() { m_rows.clear(); }

  // Inserts every row into the users table `usersFile` in one transaction,
  // with TIPO_USR the proximity card kind. On any database error nothing
  // is inserted, the list is kept and false returned with the engine's
  // text; on success the list is cleared.
  bool confirm(const QString &folder, const QString &usersFile, QString *error);

private:
  Values m_values;
  QList<Row> m_rows;
};
