/*
 * Builds and stores a new user for one block. profiles and licences read a block's numbered choice
 * tables, and row turns the wizard's values into a users-table field map. create chooses between
 * on-line and off-line; on line it adds the user to the central unit through UserOnline to get its
 * memory position, then hands the row to insert. insert writes the users row and, for a relay or
 * sensor, the device usage row, and rolls both back through abandon when the engine throws.
 */
#include "users/NewUser.h"

#include "frame/Lang.h"
#include "platform/Dialogs.h"
#include "store/InstallationFile.h"
#include "store/SharedTables.h"
#include "store/UserCodes.h"
#include "store/engine/EngineError.h"
#include "store/engine/Table.h"

#include <algorithm>
#include <optional>

namespace {

// The usage kind that insert passes to recordDeviceUsage for a relay or sensor user.
constexpr const char *kUsageKind = "4";

// Blank or whitespace-only text becomes null. Any other text is kept as given, untrimmed, so " Ana
// " stays " Ana ".
QVariant textOrNull(const QString &text) {
  return text.trimmed().isEmpty() ? QVariant() : QVariant(text);
}

// Rolls a table back after an engine error, keeping the first error.
void abandon(Table &t) {
  // A table that never opened has nothing pending, so there is nothing to undo.
  if (!t.isOpen())
    return;
  // A pending edit is cancelled first, because the rollback comes after it; an engine error from
  // either step is dropped.
  try {
    if (t.state() != Table::State::Browse)
      t.cancel();
    if (t.inTransaction())
      t.rollback();
  } catch (const EngineError &) {
  }
}

} // namespace

namespace {

QList<NewUser::Choice> choices(const QString &folder, const QString &file,
                               const char *numberField) {
  // Reads every row. A row with a null number or a blank description is skipped, and the rest are
  // sorted by ascending number, so numbers 7, 2, 5 come out as 2, 5, 7. Engine errors from opening
  // or reading reach the caller.
  QList<NewUser::Choice> out;
  Table t(folder, file);
  t.open();
  for (t.first(); !t.eof(); t.next()) {
    const QString description = t.text(QStringLiteral("DESCRIPCION"));
    if (t.isNull(QLatin1String(numberField)) || description.trimmed().isEmpty())
      continue;
    out.append({int(t.integer(QLatin1String(numberField))), description});
  }
  std::sort(out.begin(), out.end(),
            [](const NewUser::Choice &a, const NewUser::Choice &b) {
              return a.number < b.number;
            });
  return out;
}

} // namespace

QList<NewUser::Choice> NewUser::profiles(const QString &folder,
                                         const QString &prefix) {
  return choices(folder, prefix + QStringLiteral("_Profiles.db"),
                 "NUMERO_PERFIL");
}

QList<NewUser::Choice> NewUser::licences(const QString &folder,
                                         const QString &prefix) {
  return choices(folder, prefix + QStringLiteral("_License.db"), "NUMERO");
}

UserUnit NewUser::unitOf(const QString &folder, const QString &installation,
                         const QString &block) {
  // cu stays 0 when blockCode has no code for the block; installationCus gets one entry per block
  // record, in file order.
  UserUnit unit{folder, installation, block, 0, {}};
  const InstallationFile file(folder, installation);
  unit.cu = file.blockCode(block).value_or(0);
  for (const BlockRecord &r : file.readBlocks())
    unit.installationCus << int(r.code());
  return unit;
}

QString NewUser::deviceKindText(DeviceKind kind) {
  switch (kind) {
  case DeviceKind::None:
    return QString();
  case DeviceKind::Sensor:
    return Lang::word(QStringLiteral("SEN"));
  case DeviceKind::Relay:
    return Lang::word(QStringLiteral("REL"));
  case DeviceKind::Apartment:
    return Lang::word(QStringLiteral("APA"));
  }
  // Reached only for a value outside the enum's four members.
  return QString();
}

QVariantMap NewUser::row(const Values &v) {
  QVariantMap r;
  r.insert(QStringLiteral("NOMBRE"), textOrNull(v.name));
  // Floor and door are written only when non-blank, so a blank one leaves the field unset rather
  // than null. A floor "3" is zero-filled to width two.
  if (!v.floor.trimmed().isEmpty())
    r.insert(QStringLiteral("PISO_USR"),
             SharedTables::zeroFill(v.floor.trimmed(), 2));
  if (!v.door.trimmed().isEmpty())
    r.insert(QStringLiteral("PTA_PIN"),
             SharedTables::zeroFill(v.door.trimmed(), 4));
  // A null profile becomes 127; otherwise the QVariant is converted with toInt.
  r.insert(QStringLiteral("PERFIL"),
           v.profile.isNull() ? 127 : v.profile.toInt());
  r.insert(QStringLiteral("DESB"), v.trades);
  r.insert(QStringLiteral("ASCENSOR"),
           v.licence.isNull() ? QVariant() : QVariant(v.licence.toInt()));
  r.insert(QStringLiteral("N_USUARIO"),
           SharedTables::zeroFill(v.number.trimmed(), 5));
  // The code is trimmed and upper-cased before UserCodes::complete; a blank result is stored as
  // null.
  r.insert(QStringLiteral("CODIGO"),
           textOrNull(UserCodes::complete(v.code.trimmed().toUpper())));
  r.insert(QStringLiteral("USR_EMAIL"), textOrNull(v.email));
  r.insert(QStringLiteral("USR_FOTO"), textOrNull(v.photo));
  r.insert(QStringLiteral("USR_TELEFONO"), textOrNull(v.phone));
  r.insert(QStringLiteral("USR_DNI"), textOrNull(v.ident));
  r.insert(QStringLiteral("EMP_NOMBRE"), textOrNull(v.companyName));
  r.insert(QStringLiteral("EMP_TELEFONO"), textOrNull(v.companyPhone));
  r.insert(QStringLiteral("EMP_EMAIL"), textOrNull(v.companyEmail));
  r.insert(QStringLiteral("ES_USR"), true);
  r.insert(QStringLiteral("TIPO_USR"), textOrNull(v.codeType));
  // Both a kind and a non-blank device number are needed. An apartment number is filled to four
  // digits, a sensor or relay number to three.
  if (v.deviceKind != DeviceKind::None && !v.device.trimmed().isEmpty()) {
    r.insert(QStringLiteral("TIPO_DISPOSITIVO"), deviceKindText(v.deviceKind));
    r.insert(QStringLiteral("DISPOSITIVO"),
             SharedTables::zeroFill(v.device.trimmed(),
                                    v.deviceKind == DeviceKind::Apartment ? 4
                                                                          : 3));
  }
  return r;
}

bool NewUser::insert(const QString &folder, const QString &prefix,
                     const QVariantMap &row, int position, QString *error) {
  // The side is found by comparing the stored caption with the current language's words, so the
  // row's caption must come from deviceKindText. REL selects side B and SEN side A; an apartment
  // or a missing device writes no usage row.
  const QString kind = row.value(QStringLiteral("TIPO_DISPOSITIVO")).toString();
  const QString device = row.value(QStringLiteral("DISPOSITIVO")).toString();
  QString side;
  if (!device.isEmpty() && kind == Lang::word(QStringLiteral("REL")))
    side = QStringLiteral("B");
  else if (!device.isEmpty() && kind == Lang::word(QStringLiteral("SEN")))
    side = QStringLiteral("A");

  Table users(folder, prefix + QStringLiteral("_Users.db"));
  // The usage file is held in a transaction of its own, so that a failed
  // insert of the user takes its usage row back too.
  std::optional<Table> usage;
  if (!side.isEmpty())
    usage.emplace(folder, SharedTables::usageTable(prefix, side));
  try {
    users.open();
    users.beginTransaction();
    users.append();
    // Every key of the row is copied as a field name as it stands. MEM_POS_RELATIVA is set
    // afterwards, so it overrides any value the row carried.
    for (auto it = row.cbegin(); it != row.cend(); ++it)
      users.setValue(it.key(), it.value());
    users.setValue(QStringLiteral("MEM_POS_RELATIVA"),
                   MemoryPosition::toField(position));
    users.post();
    // The usage row is written only after the users row has been posted, and its transaction is
    // committed before the users one.
    if (usage) {
      usage->open();
      usage->beginTransaction();
      SharedTables::recordDeviceUsage(
          folder, prefix, side, device, QLatin1String(kUsageKind),
          row.value(QStringLiteral("N_USUARIO")).toString());
      usage->commit();
    }
    users.commit();
  } catch (const EngineError &e) {
    // Usage is rolled back before users. error may be null, and then the text is dropped.
    if (usage)
      abandon(*usage);
    abandon(users);
    if (error)
      *error = e.text();
    return false;
  }
  return true;
}

NewUser::Outcome NewUser::create(const Request &request) {
  Outcome out;
  UserUnit unit = request.unit;
  bool online = request.online;
  // A negative sessionCu leaves unit and online as requested. A matching unit marks the general
  // connection open, and UserUnit::open passes that on to the bracket.
  if (request.sessionCu >= 0) {
    if (request.sessionCu != unit.cu) {
      // The installation window's connection is to another unit: this one
      // cannot be reached now.
      Dialogs::instance().messageWindow(
          Lang::text(QStringLiteral("F_User4_New2_MENSA00"),
                     QStringLiteral("System AXO Maintenance. ")),
          Lang::text(QStringLiteral("F_User4_New2_MENSA01"),
                     QStringLiteral("ON-Line not enabled.User inserted OFF-Line")));
      online = false;
      out.offLineForced = request.online;
    } else {
      unit.generalConnectionOpen = true;
    }
  }

  const QVariantMap r = row(request.values);
  int position = MemoryPosition::kNone;
  if (online) {
    UserOnline::Outcome o;
    // Without commands nothing is sent, and the NotConnected text goes to the warning as if the
    // connection had failed.
    if (request.commands) {
      UserOnline creator(*request.commands, unit);
      o = creator.create(r);
    } else {
      o.failure = UserOnline::Failure::NotConnected;
      o.text = UserOnline::failureText(o.failure);
    }
    if (o.ok()) {
      position = o.position;
    } else if (!request.warning || !request.warning(unit, o.text)) {
      out.result = Result::Cancelled;
      return out;
    }
  }
  // Off-line inserts and accepted on-line failures both arrive here with kNone.
  if (!insert(unit.folder, unit.prefix(), r, position, &out.error)) {
    out.result = Result::Failed;
    return out;
  }
  out.result = Result::Inserted;
  out.position = position;
  return out;
}
