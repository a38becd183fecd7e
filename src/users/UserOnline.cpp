/*
 * Carries out user changes in a block's central unit. record turns a users-table row into the
 * encoded user record. create, write and remove each pass connect (the optional reach callback),
 * open the unit through a CuBracket, send their commands and return an Outcome whose text comes
 * from failed. An unencodable record, a refused or silent command or an out-of-range slot ends the
 * call early with its failure.
 */
#include "users/UserOnline.h"

#include "frame/Lang.h"
#include "link/CuCommands.h"
#include "store/engine/EngineError.h"
#include "transfer/Compile.h"
#include "transfer/CuBracket.h"
#include "transfer/EncodeError.h"
#include "transfer/MemoryMap.h"
#include "transfer/UserRecord.h"

#include <stdexcept>

namespace {

QString field(const QVariantMap &row, const char *name) {
  const QVariant v = row.value(QLatin1String(name));
  return v.isNull() ? QString() : v.toString();
}

} // namespace

UserOnline::UserOnline(CuCommands &commands, const UserUnit &unit)
    : m_commands(commands), m_unit(unit) {}

QString UserOnline::failureText(Failure failure) {
  switch (failure) {
  case Failure::None:
    return QString();
  case Failure::NotConnected:
    return Lang::text(
        QStringLiteral("USR_ONL_NOT_CONNECTED"),
        QStringLiteral("There is no communication with the central unit."));
  case Failure::Full:
    return Lang::text(
        QStringLiteral("USR_ONL_FULL"),
        QStringLiteral(
            "The central unit is full: %1 of 1020 user slots are occupied."));
  case Failure::Silent:
    return Lang::text(QStringLiteral("USR_ONL_SILENT"),
                      QStringLiteral("The central unit did not answer."));
  case Failure::Refused:
    return Lang::text(QStringLiteral("USR_ONL_REFUSED"),
                      QStringLiteral("The central unit refused the user."));
  case Failure::NotFound:
    return Lang::text(
        QStringLiteral("USR_ONL_NOT_FOUND"),
        QStringLiteral("The central unit does not hold user %1."));
  case Failure::BadRecord:
    return Lang::text(
        QStringLiteral("USR_ONL_BAD_RECORD"),
        QStringLiteral("The user cannot be written to the central unit: %1"));
  }
  return QString();
}

UserOnline::Outcome UserOnline::failed(Failure failure,
                                       const QString &detail) const {
  Outcome o;
  o.failure = failure;
  QString t = failureText(failure);
  // A text with a placeholder takes detail in it, so Full with detail "1020" reads "...: 1020 of
  // 1020 user slots are occupied." Any other text gets detail appended after a space when detail
  // is non-empty.
  if (t.contains(QLatin1String("%1")))
    t = t.arg(detail);
  else if (!detail.isEmpty())
    t += QLatin1Char(' ') + detail;
  o.text = t;
  return o;
}

QByteArray UserOnline::record(const UserUnit &unit, const QVariantMap &row,
                              QString *error) {
  Compile::ScreenUser user;
  user.autoPk = row.value(QStringLiteral("AUTO_PK"));
  user.name = field(row, "NOMBRE");
  user.floor = field(row, "PISO_USR");
  user.door = field(row, "PTA_PIN");
  user.code = field(row, "CODIGO");
  user.unlock = row.value(QStringLiteral("DESB")).toBool();
  user.deviceKind = field(row, "TIPO_DISPOSITIVO");
  user.device = field(row, "DISPOSITIVO");
  user.userNumber = field(row, "N_USUARIO");
  try {
    // The profile and licence go by their numbers, which the row holds;
    // a description shared by two profiles cannot pick the wrong one.
    ImageRow image =
        Compile::PREPARA_PARA_AXOUSR(unit.folder, unit.prefix(), user);
    // A null PERFIL gives LEVEL "127", the same default that NewUser::row stores for no profile.
    // Otherwise the number goes through Compile::zeroFilled with width three.
    const QVariant profile = row.value(QStringLiteral("PERFIL"));
    image.set(QStringLiteral("LEVEL"), profile.isNull()
                                           ? QVariant(QStringLiteral("127"))
                                           : Compile::zeroFilled(profile, 3));
    image.set(QStringLiteral("LIFT"),
              Compile::zeroFilled(row.value(QStringLiteral("ASCENSOR")), 2));
    return UserRecord::encode(image);
  } catch (const EncodeError &e) {
    *error = e.text();
  } catch (const EngineError &e) {
    *error = e.text();
  } catch (const std::exception &e) {
    *error = QString::fromUtf8(e.what());
  }
  // Each of the three caught error kinds leaves its text in error and yields an empty array, which
  // create and write report as BadRecord.
  return QByteArray();
}

bool UserOnline::connect(Outcome *outcome) {
  // reach is called only until it first succeeds, and a reach with no callback set counts as
  // reached at once. The reason reach fills in becomes the NotConnected detail.
  if (!m_reached && reach) {
    QString why;
    if (!reach(&why)) {
      *outcome = failed(Failure::NotConnected, why);
      return false;
    }
  }
  m_reached = true;
  return true;
}

bool UserUnit::open(CuBracket &bracket) const {
  // generalConnectionOpen, which NewUser::create sets when the window's connection is to this
  // unit, is passed on to the bracket.
  return bracket.open(installation, cu, installationCus, generalConnectionOpen);
}

UserOnline::Outcome UserOnline::requestFailed() const {
  // A last result of 0 is read as no answer (Silent); any other value is read as a refusal.
  return failed(m_commands.lastResult() == 0 ? Failure::Silent
                                             : Failure::Refused);
}

UserOnline::Outcome UserOnline::create(const QVariantMap &row) {
  QString error;
  // The record is built before any contact, so a row that cannot be encoded never reaches the
  // unit.
  const QByteArray rec = record(m_unit, row, &error);
  if (rec.isEmpty())
    return failed(Failure::BadRecord, error);
  Outcome o;
  if (!connect(&o))
    return o;
  CuBracket bracket(m_commands);
  if (!m_unit.open(bracket))
    return failed(Failure::NotConnected, bracket.failureText());
  int users = 0;
  int occupied = 0;
  if (!m_commands.readUserCounters(&users, &occupied))
    return requestFailed();
  // With occupied at or above MemoryMap::kMaxUsers nothing is sent, and the count becomes the
  // failure detail.
  if (occupied >= MemoryMap::kMaxUsers)
    return failed(Failure::Full, QString::number(occupied));
  if (!m_commands.insertUser(rec))
    return requestFailed();
  // The unit puts a new user after its last occupied slot.
  o.position = occupied;
  return o;
}

UserOnline::Outcome UserOnline::write(const QVariantMap &row,
                                      const QString &unitNumber) {
  QString error;
  const QByteArray rec = record(m_unit, row, &error);
  if (rec.isEmpty())
    return failed(Failure::BadRecord, error);
  // An empty unitNumber falls back to the row's N_USUARIO, and " 00042" is trimmed to 42. A
  // non-numeric number fails as NotFound before any connection.
  const QString number =
      unitNumber.isEmpty() ? field(row, "N_USUARIO") : unitNumber;
  bool numeric = false;
  const int n = number.trimmed().toInt(&numeric);
  if (!numeric)
    return failed(Failure::NotFound, number);
  Outcome o;
  if (!connect(&o))
    return o;
  CuBracket bracket(m_commands);
  if (!m_unit.open(bracket))
    return failed(Failure::NotConnected, bracket.failureText());
  int slot = 0;
  // Only the slot is asked for. A last result of 0 means Silent; any other failure means the unit
  // does not hold the number.
  if (!m_commands.locateUser(n, nullptr, &slot))
    return m_commands.lastResult() == 0 ? failed(Failure::Silent)
                                        : failed(Failure::NotFound, number);
  // A slot outside the user range is treated as not found rather than overwritten.
  if (slot < MemoryMap::kFirstUserSlot || slot > MemoryMap::kLastUserSlot)
    return failed(Failure::NotFound, number);
  if (!m_commands.updateUser(slot, rec))
    return requestFailed();
  // The slot is converted back into the memory position form that the users table keeps.
  o.position = MemoryMap::memPosFromSlot(slot);
  return o;
}

UserOnline::Outcome UserOnline::remove(int position) {
  Outcome o;
  if (!connect(&o))
    return o;
  CuBracket bracket(m_commands);
  if (!m_unit.open(bracket))
    return failed(Failure::NotConnected, bracket.failureText());
  // position is converted to a slot by MemoryMap; on success it is returned unchanged.
  if (!m_commands.deleteUser(MemoryMap::slotFromMemPos(position)))
    return requestFailed();
  o.position = position;
  return o;
}
