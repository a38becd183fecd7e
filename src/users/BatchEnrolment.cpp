/*
 * Builds batch enrolment rows in memory, with fields formatted as add() receives them, and writes
 * them all to the users table in one transaction. A failed write leaves the rows in place for
 * another try.
 */
#include "users/BatchEnrolment.h"

#include "store/SharedTables.h"
#include "store/StoreTexts.h"
#include "store/engine/EngineError.h"
#include "store/engine/Table.h"

namespace {
// An empty text is stored as a null field rather than an empty string.
QVariant textOrNull(const QString &text) {
  return text.isEmpty() ? QVariant() : QVariant(text);
}
} // namespace

const BatchEnrolment::Row &BatchEnrolment::add(const QString &card,
                                               const QString &name,
                                               const QString &door,
                                               const QString &floor) {
  Row row;
  // With numbering on and start at 12, the row gets "00012" and the next row gets "00013". With
  // numbering off, every row gets "00000" and start does not move.
  row.number = m_values.numbered
                   ? SharedTables::zeroFill(QString::number(m_values.start), 5)
                   : QStringLiteral("00000");
  if (m_values.numbered)
    ++m_values.start;
  row.card = SharedTables::zeroFill(card, 10);
  row.name = name;
  row.profile = m_values.profile;
  row.licence = m_values.licence;
  // An empty door or floor stays empty, and confirm stores it as null.
  row.door = door.isEmpty() ? QString() : SharedTables::zeroFill(door, 4);
  row.floor = floor.isEmpty() ? QString() : SharedTables::zeroFill(floor, 2);
  m_rows.append(row);
  // The returned reference stays valid only until m_rows next changes.
  return m_rows.last();
}

void BatchEnrolment::removeAt(int index) {
  if (index >= 0 && index < m_rows.size())
    m_rows.removeAt(index);
}

bool BatchEnrolment::confirm(const QString &folder, const QString &usersFile,
                             QString *error) {
  // The card kind text is fetched once and written into every row.
  const QString cardKind = StoreTexts::text("F_Usesr4_NEW2_C_TIPO_CODE00");
  Table t(folder, usersFile);
  try {
    t.open();
    t.beginTransaction();
    for (const Row &r : m_rows) {
      t.append();
      t.setText(QStringLiteral("N_USUARIO"), r.number);
      t.setText(QStringLiteral("CODIGO"), r.card);
      t.setText(QStringLiteral("TIPO_USR"), cardKind);
      t.setValue(QStringLiteral("NOMBRE"), textOrNull(r.name));
      t.setInteger(QStringLiteral("PERFIL"), r.profile);
      t.setValue(QStringLiteral("ASCENSOR"), r.licence);
      t.setValue(QStringLiteral("PTA_PIN"), textOrNull(r.door));
      t.setValue(QStringLiteral("PISO_USR"), textOrNull(r.floor));
      t.post();
    }
    t.commit();
  } catch (const EngineError &e) {
    // The cleanup first drops a half-filled record if the table is not browsing, then rolls back.
    // An error from the rollback is swallowed so the first error is the one reported.
    if (t.isOpen()) {
      if (t.state() != Table::State::Browse)
        t.cancel();
      try {
        if (t.inTransaction())
          t.rollback();
      } catch (const EngineError &) {
      }
    }
    *error = e.text();
    return false;
  }
  // The list is cleared only after the commit has succeeded.
  m_rows.clear();
  return true;
}
