/*
 * Enforces the rules of a block's users table through the EditorRules hooks. newRecord fills
 * defaults, fieldLeft formats a field as it is left, and beforeEdit keeps a copy of the row in
 * m_before. checkSave validates and normalises the row, then either writes it through the
 * UserOnline link or, off line, drops the memory position. saved updates the device-usage tables
 * from both the copy and the new row. Deletes pass through checkDelete (confirmation and on-line
 * removal) and deleted (usage release). An operator's cancel throws Abort, which stops the save or
 * delete in progress.
 */
#include "users/UserRules.h"

#include "frame/Lang.h"
#include "store/SharedTables.h"
#include "store/UserCodes.h"
#include "store/engine/EngineError.h"
#include "store/engine/Query.h"
#include "store/engine/Table.h"
#include "transfer/Compile.h"
#include "users/UserOnline.h"

namespace {

const QString kNumber = QStringLiteral("N_USUARIO");
const QString kName = QStringLiteral("NOMBRE");
const QString kCode = QStringLiteral("CODIGO");
const QString kCodeKind = QStringLiteral("TIPO_USR");
const QString kProfile = QStringLiteral("PERFIL");
const QString kLicence = QStringLiteral("ASCENSOR");
const QString kDoor = QStringLiteral("PTA_PIN");
const QString kFloor = QStringLiteral("PISO_USR");
const QString kDeviceKind = QStringLiteral("TIPO_DISPOSITIVO");
const QString kDevice = QStringLiteral("DISPOSITIVO");
const QString kPosition = QStringLiteral("MEM_POS_RELATIVA");
const QString kUsageKind = QStringLiteral("4");

constexpr int kHighestNumber = 65334; // the first refused number is 65335
constexpr int kHighestProposed =
    65534;                          // what the new-user wizard proposes at most
// valueError refuses any ASCENSOR above this value.
constexpr int kHighestLicence = 14; // 15 is "no licence" in the user record

// A null field reads as an empty string, so callers test for emptiness, not nullness.
QString text(const Table &t, const QString &field) {
  return t.isNull(field) ? QString() : t.text(field);
}

// Each character is upper-cased before the test, so "ab" passes against "AB…". An empty value
// passes, since no character is refused.
bool onlyOf(const QString &value, const QString &allowed) {
  for (const QChar c : value)
    if (!allowed.contains(c.toUpper()))
      return false;
  return true;
}

bool isHex(const QString &value) {
  return onlyOf(value, QStringLiteral("0123456789ABCDEF"));
}

// The number 1..65334 of a text of at most five digits; 0 when it is not one.
int userNumber(const QString &typed) {
  // For example, " 00042 " gives 42. "0", "65335", "123456" and "12a" all give 0.
  const QString t = typed.trimmed();
  if (t.isEmpty() || t.size() > 5 || !onlyOf(t, QStringLiteral("0123456789")))
    return 0;
  const int n = t.toInt();
  return n >= 1 && n <= kHighestNumber ? n : 0;
}

bool isNoDevice(const QString &kind) {
  // A blank kind, or "no" in any case, means the user has no device.
  return kind.trimmed().isEmpty() ||
         kind.trimmed().compare(QLatin1String("NO"), Qt::CaseInsensitive) == 0;
}

bool isSystemProfile(int n) {
  // Together with 0 to 63, these are the only profiles valueError accepts.
  return n == 120 || n == 125 || n == 126 || n == 127;
}

} // namespace

UserRules::UserRules(const EditorContext &context, Window window)
    : EditorRules(context), m_window(window) {}

UserRules::~UserRules() = default;

void UserRules::setOnline(UserOnline *online, bool createOnInsert) {
  // The pointer is only stored; these rules never delete it.
  m_online = online;
  m_createOnInsert = createOnInsert;
}

QString UserRules::onlineWarningText() {
  QStringList lines;
  // Joins the keys F_User4_InfoONL_MSG00 to F_User4_InfoONL_MSG04, one per line.
  for (int i = 0; i <= 4; ++i)
    lines << Lang::text(QStringLiteral("F_User4_InfoONL_MSG%1")
                            .arg(i, 2, 10, QLatin1Char('0')));
  return lines.join(QLatin1Char('\n'));
}

QString UserRules::modeText(bool online) {
  return online ? Lang::text(QStringLiteral("USR_MODE_ONLINE"),
                             QStringLiteral("ON-Line"))
                : Lang::text(QStringLiteral("USR_MODE_OFFLINE"),
                             QStringLiteral("OFF-Line"));
}

QString UserRules::proposedNumber(const QString &folder,
                                  const QString &usersFile) {
  int highest = 0;
  Table t(folder, usersFile);
  t.open();
  for (t.first(); !t.eof(); t.next()) {
    bool ok = false;
    // Numbers that do not parse are skipped.
    const int n = text(t, kNumber).trimmed().toInt(&ok);
    if (ok && n > highest)
      highest = n;
  }
  // Empty table: 0 + 1 gives "00001". Highest 00041 gives "00042". Anything from 65534 up is
  // capped at "65534".
  return QStringLiteral("%1").arg(qMin(highest + 1, kHighestProposed), 5, 10,
                                  QLatin1Char('0'));
}

void UserRules::newRecord(Table &table) {
  // Clearing the copy means saved() releases no earlier number's usage for a new row.
  m_before.clear();
  table.setInteger(kProfile, 127);
  table.setBoolean(QStringLiteral("DESB"), false);
  table.setBoolean(QStringLiteral("ES_USR"), true);
}

void UserRules::fieldLeft(Table &table, const QString &field) {
  if (table.isNull(field))
    return;
  const QString value = table.text(field);
  if (field == kCode) {
    // The code kind is overwritten only when UserCodes names one, so an incomplete code keeps the
    // previous kind.
    const QString code = UserCodes::complete(value.toUpper());
    table.setText(kCode, code);
    const QString kind = UserCodes::kindText(code);
    if (!kind.isEmpty())
      table.setText(kCodeKind, kind);
  } else if (field == kNumber) {
    // Only a valid number is padded: "12" becomes "00012". An invalid one stays as typed, for
    // checkNumber to refuse at save.
    if (userNumber(value) > 0)
      table.setText(kNumber, SharedTables::zeroFill(value.trimmed(), 5));
  } else if (field == kDoor) {
    table.setText(kDoor, SharedTables::zeroFill(value.toUpper(), 4));
  } else if (field == kFloor) {
    table.setText(kFloor, SharedTables::zeroFill(value, 2));
  } else if (field == kDevice) {
    // The width follows the device kind: 4 for apartments, 3 otherwise. Without a kind the device
    // stays as typed, and normalise clears it at save.
    const QString kind = text(table, kDeviceKind);
    if (!isNoDevice(kind))
      table.setText(kDevice, SharedTables::zeroFill(
                                 value.toUpper(),
                                 Compile::isApartmentKind(kind) ? 4 : 3));
  }
}

// checkSave reads the old number from this copy, and saved() releases the old number's usage from
// it.
void UserRules::beforeEdit(Table &table) { m_before = rowOf(table); }

void UserRules::checkNumber(Table &table) const {
  const QString insert =
      Lang::text(QStringLiteral("USR_RULE_INSERT"), QStringLiteral("Insert :"));
  const QString typed = text(table, kNumber).trimmed();
  // The empty case is tested first so it gets its own message. The range message differs between
  // the single-user window and the management window.
  if (typed.isEmpty())
    refuse(insert + QLatin1Char('\n') +
           Lang::text(QStringLiteral("USR_RULE_NUMBER"),
                      QStringLiteral("User Number")));
  if (userNumber(typed) == 0)
    refuse(insert + QLatin1Char('\n') +
           (m_window == Window::Single
                ? Lang::text(QStringLiteral("USR_RULE_NUMBER_RANGE"),
                             QStringLiteral("User Number out of range"))
                : Lang::text(QStringLiteral("F_User4_MENSA10"))));
  // The trimmed number is stored padded to five digits, so the on-line record and later lookups
  // see one form.
  table.setText(kNumber, SharedTables::zeroFill(typed, 5));
}

// The values as the rules keep them: what fieldLeft does to each field,
// once more for the fields that were never left, and the device cleared
// without a device kind.
void UserRules::normalise(Table &table) const {
  const QString kind = text(table, kDeviceKind);
  // A device without a kind is cleared, not refused.
  if (isNoDevice(kind)) {
    table.setNull(kDevice);
  } else if (!table.isNull(kDevice)) {
    const int width = Compile::isApartmentKind(kind) ? 4 : 3;
    const QString device = table.text(kDevice).toUpper();
    // A relay device "1234" exceeds width 3 and is refused. Only digits, F and space are allowed.
    if (device.size() > width ||
        !onlyOf(device, QStringLiteral("0123456789F ")))
      refuse(Lang::text(QStringLiteral("USR_RULE_DEVICE"),
                        QStringLiteral("Device: digits, F and space, at most "
                                       "%1 characters for this device type."))
                 .arg(width));
    if (!Compile::isRelayKind(kind) && !Compile::isSensorKind(kind) &&
        !Compile::isApartmentKind(kind))
      refuse(Lang::text(QStringLiteral("USR_RULE_DEVICE_KIND"),
                        QStringLiteral("Unknown device type: %1"))
                 .arg(kind));
    // The kind is checked before this, so the device is stored only for a relay, sensor or
    // apartment kind.
    table.setText(kDevice, SharedTables::zeroFill(device, width));
  }
  if (!table.isNull(kDoor))
    table.setText(kDoor,
                  SharedTables::zeroFill(table.text(kDoor).toUpper(), 4));
  if (!table.isNull(kFloor))
    table.setText(kFloor, SharedTables::zeroFill(table.text(kFloor), 2));
  if (!table.isNull(kCode)) {
    const QString code = UserCodes::complete(table.text(kCode).toUpper());
    // A code completed to a card number must be hexadecimal. Unlike fieldLeft, the code kind is
    // overwritten here even when UserCodes gives an empty kind text.
    if (UserCodes::kindOf(code) == UserCodes::CodeKind::Card && !isHex(code))
      refuse(
          Lang::text(QStringLiteral("USR_RULE_CARD"),
                     QStringLiteral("A proximity card number takes the digits "
                                    "0-9 and the letters A-F only.")));
    table.setText(kCode, code);
    table.setText(kCodeKind, UserCodes::kindText(code));
  }
}

bool UserRules::warningAccepted(const QString &reason) const {
  // A set callback decides first. Otherwise the command line is refused with the warning plus the
  // reason, and a window asks with the warning text alone.
  if (onlineWarning)
    return onlineWarning(reason);
  if (!context().interactive)
    refuse(onlineWarningText() + QStringLiteral("\n\n") + reason);
  return ask(onlineWarningText());
}

namespace {

// Numbered language keys, one line each.
QString keyLines(const QString &stem, int first, int last) {
  QStringList lines;
  for (int i = first; i <= last; ++i)
    lines << Lang::text(stem + QString::number(i));
  return lines.join(QLatin1Char('\n'));
}

} // namespace

void UserRules::checkSave(Table &table) {
  // Checking and normalising come first, so the row sent to the unit already carries the padded
  // values.
  checkNumber(table);
  normalise(table);
  const bool inserting = table.state() == Table::State::Insert;
  const int position = MemoryPosition::fromField(table.value(kPosition));
  const bool inUnit = position != MemoryPosition::kNone;

  if (!m_online) {
    // Off line, changing a user the unit holds needs confirmation. The position is then cleared
    // because the unit's copy no longer matches. Rows without a position save unchanged.
    if (inUnit) {
      const QString question =
          m_window == Window::Single
              ? keyLines(QStringLiteral("F_User3_MENSA0"), 0, 2)
              : keyLines(QStringLiteral("F_User4_MENSA1"), 1, 3);
      if (!context().interactive)
        refuse(question);
      if (!ask(question))
        throw Abort();
      table.setNull(kPosition);
    }
    return;
  }

  const QVariantMap row = rowOf(table);
  UserOnline::Outcome outcome;
  // Without createOnInsert, an insert goes to write() only if the row already carries a position;
  // otherwise it falls to NotFound and the warning.
  if (inserting && m_createOnInsert) {
    outcome = m_online->create(row);
  } else if (inUnit) {
    // The unit holds the user under the number it had before this change.
    const QString unitNumber = m_before.value(kNumber).toString();
    // Number changed from 00012 to 00015: m_before gives "00012", so the unit's slot is found
    // under the old number. For an insert, or with no copy, the row's own number is used.
    outcome = m_online->write(
        row, inserting || unitNumber.isEmpty() ? QString() : unitNumber);
  } else {
    outcome.failure = UserOnline::Failure::NotFound;
    outcome.text = Lang::text(
        QStringLiteral("USR_ONL_NO_POSITION"),
        QStringLiteral(
            "The user has no memory position: it is not in the central unit."));
  }
  if (outcome.ok()) {
    // On success the field takes the position the unit reports.
    table.setValue(kPosition, MemoryPosition::toField(outcome.position));
    return;
  }
  if (!warningAccepted(outcome.text))
    throw Abort();
  // An accepted warning keeps the change with no position, since the unit was not updated.
  table.setNull(kPosition);
}

void UserRules::saved(Table &table) {
  // The old number's usage is released in case the number changed. The current number's usage is
  // then released and written afresh, so a changed device under the same number leaves no stale
  // entry.
  if (!m_before.isEmpty())
    releaseUsage(m_before.value(kNumber).toString());
  m_before.clear();
  const QString number = text(table, kNumber);
  releaseUsage(number);
  writeUsage(number, text(table, kDeviceKind), text(table, kDevice));
}

void UserRules::checkDelete(Table &table) {
  const int position = MemoryPosition::fromField(table.value(kPosition));
  // Only interactive deletes are confirmed, with the user's number, name and current mode in the
  // question.
  if (context().interactive) {
    const QString user =
        text(table, kNumber) + QLatin1Char(' ') + text(table, kName);
    const QString question =
        Lang::word(QStringLiteral("USR")) + QLatin1Char(' ') + user +
        QLatin1Char(' ') + Lang::text(QStringLiteral("F_Perf2_MENSA01")) +
        QLatin1Char('\n') +
        Lang::text(QStringLiteral("USR_MODE"), QStringLiteral("Mode :")) +
        QLatin1Char(' ') + modeText(m_online != nullptr);
    if (!ask(question))
      throw Abort();
  }
  // Off line, the row is deleted without contacting the unit, even if the row has a position.
  if (!m_online)
    return;
  UserOnline::Outcome outcome;
  if (position != MemoryPosition::kNone) {
    outcome = m_online->remove(position);
  } else {
    outcome.failure = UserOnline::Failure::NotFound;
    outcome.text = Lang::text(
        QStringLiteral("USR_ONL_NO_POSITION"),
        QStringLiteral(
            "The user has no memory position: it is not in the central unit."));
  }
  if (outcome.ok())
    return;
  // Accepting the warning lets the local delete go ahead while the unit keeps the user.
  if (!warningAccepted(outcome.text))
    throw Abort();
}

void UserRules::deleted(const QVariantMap &row) {
  releaseUsage(row.value(kNumber).toString());
}

void UserRules::releaseUsage(const QString &number) const {
  if (number.isEmpty())
    return;
  // Both sides are released, since the number's earlier device may have been a relay (side B) or a
  // sensor (side A).
  for (const QString &side : {QStringLiteral("B"), QStringLiteral("A")})
    SharedTables::releaseDeviceUsage(context().workFolder, prefix(), side,
                                     number, kUsageKind);
}

void UserRules::writeUsage(const QString &number, const QString &kind,
                           const QString &device) const {
  if (number.isEmpty() || device.isEmpty())
    return;
  // Relays are recorded on side B and sensors on side A. Apartment devices record no usage.
  if (Compile::isRelayKind(kind))
    SharedTables::recordDeviceUsage(context().workFolder, prefix(),
                                    QStringLiteral("B"), device, kUsageKind,
                                    number);
  else if (Compile::isSensorKind(kind))
    SharedTables::recordDeviceUsage(context().workFolder, prefix(),
                                    QStringLiteral("A"), device, kUsageKind,
                                    number);
}

QString UserRules::valueError(const QString &field,
                              const QVariant &value) const {
  // Null and invalid values pass this check, so an empty field is never an error here.
  if (value.isNull() || !value.isValid())
    return QString();
  const QString v = value.toString();
  if (field == kNumber && userNumber(v) == 0)
    return Lang::text(QStringLiteral("USR_RULE_NUMBER_RANGE"),
                      QStringLiteral("User Number out of range")) +
           QStringLiteral(" (1 - 65334)");
  // Spaces pass inside or after the code, but a leading space is refused.
  if (field == kCode && (!onlyOf(v, QStringLiteral("0123456789ABCDEF ")) ||
                         v.startsWith(QLatin1Char(' '))))
    return Lang::text(
        QStringLiteral("USR_RULE_CODE"),
        QStringLiteral("Code: the digits 0-9 and the letters A-F only."));
  if (field == kDoor && !isHex(v))
    return Lang::text(
        QStringLiteral("USR_RULE_DOOR"),
        QStringLiteral("Door/PIN: the digits 0-9 and the letters A-F only."));
  // No row is at hand, so the message names 4, the apartment width. normalise checks the width per
  // kind.
  if (field == kDevice && !onlyOf(v, QStringLiteral("0123456789F ")))
    return Lang::text(QStringLiteral("USR_RULE_DEVICE"),
                      QStringLiteral("Device: digits, F and space, at most %1 "
                                     "characters for this device type."))
        .arg(4);
  if (field == kDeviceKind && !isNoDevice(v) && !Compile::isRelayKind(v) &&
      !Compile::isSensorKind(v) && !Compile::isApartmentKind(v))
    return Lang::text(QStringLiteral("USR_RULE_DEVICE_KIND"),
                      QStringLiteral("Unknown device type: %1"))
        .arg(v);
  if (field == kProfile && !((value.toInt() >= 0 && value.toInt() <= 63) ||
                             isSystemProfile(value.toInt())))
    return Lang::text(
        QStringLiteral("USR_RULE_PROFILE"),
        QStringLiteral("Profile: 0 to 63, or 120, 125, 126, 127."));
  if (field == kLicence &&
      (value.toInt() < 0 || value.toInt() > kHighestLicence))
    return Lang::text(QStringLiteral("USR_RULE_LICENCE"),
                      QStringLiteral("Lift license: 0 to 14."));
  // Positions run from 0 to 1019, matching the 1020 slots that UserOnline counts as full.
  if (field == kPosition && (value.toInt() < 0 || value.toInt() >= 1020))
    return Lang::text(QStringLiteral("USR_RULE_POSITION"),
                      QStringLiteral("Memory position: 0 to 1019, or empty."));
  return QString();
}
