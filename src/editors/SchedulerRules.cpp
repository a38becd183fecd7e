/*
 * Enforces the scheduler editor's rules for plans in _Scheduler and keeps the shared device-usage
 * rows (kind kUsageKind) in step with each plan's saves and deletes. beforeEdit remembers the
 * number being edited; saved uses it to release usage under the old number when the number
 * changed, then releases usage under the current number and records it again on the relay side "B"
 * or the sensor side "A", chosen by the plan's device kind. checkSave refuses an incomplete plan,
 * zero-fills a short device and normalises START and END through TimeText. status is static and
 * only reads: it builds the display lines for a relay device from its group lookup and from usage
 * by other items.
 */
#include "editors/SchedulerRules.h"

#include "editors/TimeText.h"
#include "frame/Lang.h"
#include "platform/Dialogs.h"
#include "store/SharedTables.h"
#include "store/engine/EngineError.h"
#include "store/engine/Table.h"

namespace {

QString T(const char *key, const char *fallback) { return Lang::text(QLatin1String(key), QString::fromUtf8(fallback)); }

const QString kNumber = QStringLiteral("NUMERO");
const QString kKind = QStringLiteral("TIPO_DISPOSITIVO");
const QString kDevice = QStringLiteral("DISPOSITIVO");

// A blank text never matches. Otherwise the trimmed text is compared, ignoring case, with both the
// current language's word for `key` and the key itself, so "rel", "REL" and the translated word
// all match "REL".
bool sameWord(const QString &text, const char *key)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    return t.compare(Lang::word(QLatin1String(key)).trimmed(), Qt::CaseInsensitive) == 0
           || t.compare(QLatin1String(key), Qt::CaseInsensitive) == 0;
}

// status uses this to show an "undetermined" device instead of an undefined group.
bool startsWithF(const QString &device) { return device.startsWith(QLatin1Char('F'), Qt::CaseInsensitive); }

} // namespace

SchedulerRules::DeviceKind SchedulerRules::deviceKind(const QString &text)
{
    // Relay is tested first, so a text that matches both words counts as a relay.
    if (sameWord(text, "REL"))
        return DeviceKind::Relay;
    if (sameWord(text, "SEN"))
        return DeviceKind::Sensor;
    return DeviceKind::None;
}

QString SchedulerRules::deviceKindWord(DeviceKind kind)
{
    switch (kind) {
    case DeviceKind::Relay:
        return Lang::word(QStringLiteral("REL"));
    case DeviceKind::Sensor:
        return Lang::word(QStringLiteral("SEN"));
    case DeviceKind::None:
        break;
    }
    return QString();
}

bool SchedulerRules::deviceCharAllowed(QChar c, DeviceKind kind)
{
    // Figures are allowed for every kind; F or f only for a sensor. valueError checks the device
    // with Sensor, so an F passes there whatever the plan's kind.
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return true;
    return kind == DeviceKind::Sensor && (c == QLatin1Char('F') || c == QLatin1Char('f'));
}

void SchedulerRules::fieldLeft(Table &table, const QString &field)
{
    // A kind given by its key or in another case is stored as the word of
    // the language in use.
    if (field == kKind && !table.isNull(kKind)) {
        // Example: a kind typed as "rel" matches the key REL. The comparison on the next line is
        // case-sensitive, so it is rewritten to deviceKindWord(Relay) unless it already equals
        // that word exactly.
        const DeviceKind kind = deviceKind(table.text(kKind));
        if (kind != DeviceKind::None && table.text(kKind) != deviceKindWord(kind))
            table.setText(kKind, deviceKindWord(kind));
    }
}

void SchedulerRules::newRecord(Table &table)
{
    // The new plan takes the lowest free NUMERO in _Scheduler, looked up up to kLastNumber (31).
    table.setInteger(kNumber, SharedTables::lowestFreeNumber(context().workFolder, tableFile(QStringLiteral("_Scheduler")),
                                                             kNumber, kLastNumber));
}

void SchedulerRules::beforeEdit(Table &table)
{
    // The usage rows stay until the save: a cancelled edit keeps them. The
    // number is remembered so that a save under another number moves them.
    m_editedNumber = table.isNull(kNumber) ? std::nullopt : std::optional<qint64>(table.integer(kNumber));
}

void SchedulerRules::checkSave(Table &table)
{
    // The checks run in this order: number, then device, then kind, then times.
    if (table.isNull(kNumber))
        refuse(T("F_RELE_DINA02", "The plan needs a number"));
    const QString device = table.text(kDevice).trimmed();
    if (device.isEmpty())
        refuse(T("F_RELE_DINA03", "The plan needs a device"));
    // Example: a device "7" is stored as "007". A device of three or more characters is left as
    // typed.
    if (device.size() < 3) {
        table.setText(kDevice, SharedTables::zeroFill(device, 3));
        holdToShow();
    }
    if (table.text(kKind).trimmed().isEmpty())
        refuse(T("F_RELE_DINA04", "Choose the device type: relay or sensor"));
    // checkTimes writes the normalised times back and throws Abort on the first bad one.
    TimeText::checkTimes(table, {QStringLiteral("START"), QStringLiteral("END")});
}

void SchedulerRules::releaseUsage(const QString &who) const
{
    // Both sides are released, so a plan whose kind changed from relay to sensor leaves no row on
    // the relay side.
    const QString folder = context().workFolder;
    SharedTables::releaseDeviceUsage(folder, prefix(), QStringLiteral("B"), who, kUsageKind);
    SharedTables::releaseDeviceUsage(folder, prefix(), QStringLiteral("A"), who, kUsageKind);
}

void SchedulerRules::saved(Table &table)
{
    const QString who = table.text(kNumber);
    // Example: a plan edited as 4 and saved as 6 releases usage under "4", then under "6", and
    // then records usage under "6".
    if (m_editedNumber && QString::number(*m_editedNumber) != who)
        releaseUsage(QString::number(*m_editedNumber));
    // Reset so that a later save of a new record, which has no beforeEdit, does not release the
    // number of an earlier edit.
    m_editedNumber.reset();
    releaseUsage(who);
    const QString device = table.text(kDevice).trimmed();
    // A plan without a device keeps no usage row after its release.
    if (device.isEmpty())
        return;
    switch (deviceKind(table.text(kKind))) {
    case DeviceKind::Relay:
        SharedTables::recordDeviceUsage(context().workFolder, prefix(), QStringLiteral("B"), device, kUsageKind, who);
        break;
    case DeviceKind::Sensor:
        SharedTables::recordDeviceUsage(context().workFolder, prefix(), QStringLiteral("A"), device, kUsageKind, who);
        break;
    // A kind that is not recognised records nothing, so the plan's usage stays released.
    case DeviceKind::None:
        break;
    }
}

void SchedulerRules::deleted(const QVariantMap &row)
{
    m_editedNumber.reset();
    releaseUsage(row.value(kNumber).toString());
}

QString SchedulerRules::valueError(const QString &field, const QVariant &value) const
{
    // Null values pass here. checkSave refuses a missing number, device or kind.
    if (value.isNull())
        return QString();
    // Example: 31 is accepted and 32 is refused.
    if (field == kNumber && (value.toInt() < 0 || value.toInt() > kLastNumber))
        return QStringLiteral("a plan number runs from 0 to %1").arg(kLastNumber);
    if (field == kKind && deviceKind(value.toString()) == DeviceKind::None)
        return QStringLiteral("the device type is %1 or %2").arg(deviceKindWord(DeviceKind::Relay),
                                                                 deviceKindWord(DeviceKind::Sensor));
    if (field == kDevice) {
        // Only the characters are checked here; zero-filling to three figures happens in
        // checkSave.
        for (const QChar c : value.toString())
            if (!deviceCharAllowed(c, DeviceKind::Sensor))
                return QStringLiteral("a device takes figures (and F for a sensor): %1").arg(value.toString());
    }
    return QString();
}

QString SchedulerRules::repeatedKeyText() const
{
    return T("F_Scheduler_REPEATED", "There is already a plan with this number");
}

QString SchedulerRules::timedWarningText()
{
    // The two texts are joined by " \n" to make the two-line warning.
    return T("F_RELE_DINA00", "The relay belongs to a timed group:") + QStringLiteral(" \n")
           + T("F_RELE_DINA01", "the plan cannot keep it activated.");
}

SchedulerRules::Status SchedulerRules::status(const EditorContext &context, int number, const QString &kindText,
                                              const QString &device, bool tableEmpty)
{
    Status s;
    const DeviceKind kind = deviceKind(kindText);
    // With no recognised kind, the "choose the kind" text goes in the group line, and only when
    // the table has rows. A sensor plan returns an empty Status.
    if (kind == DeviceKind::None) {
        if (!tableEmpty)
            s.group = {T("F_RELE_DINA04", "Choose the device type: relay or sensor"), Tone::Red};
        return s;
    }
    if (kind == DeviceKind::Sensor)
        return s;
    const QString folder = context.workFolder;
    const QString prefix = context.prefix();
    const SharedTables::RelayGroup group = SharedTables::relayGroupLookup(folder, prefix, device);
    if (!group.found) {
        // When no group is found, a device starting with F shows "Unknown"/"Undetermined"; any
        // other device shows "Group not defined"/"Not defined". These go in the group, start and
        // end lines, and the used and timed lines stay empty.
        const bool undetermined = startsWithF(device.trimmed());
        const QString first = undetermined ? T("STAN_UNKNOWN", "Unknown") : T("STAN_GRUP_NDEF", "Group not defined");
        const QString second = undetermined ? T("STAN_UNDETERM", "Undetermined") : T("STAN_NOTDEFINED", "Not defined");
        s.group = {first, Tone::Red};
        s.start = {second, Tone::Red};
        s.end = {second, Tone::Red};
        return s;
    }
    // The plan's own number is passed as `who`, so the plan's own usage row does not count as use
    // elsewhere.
    if (SharedTables::deviceUsedElsewhere(folder, prefix, device, QString::number(number), kUsageKind))
        s.used = {T("STAN_USED", "Used"), Tone::Red};
    else
        s.used = {T("F_Scheduler_NOT_USED", "Free"), Tone::Blue};
    // Any group time other than the text "0" marks the group as timed. The line then shows that
    // time and timedWarning is set.
    if (group.time != QLatin1String("0")) {
        s.timed = {T("F_Scheduler_TIMED", "Timed :") + QLatin1Char(' ') + group.time, Tone::Plain};
        s.timedWarning = true;
    } else {
        s.timed = {T("STAN_TIMED", "Timed"), Tone::Plain};
    }
    s.groupActive = group.valid;
    s.group = group.valid ? Line{T("STAN_GRUP_ACT", "Group active"), Tone::Blue}
                          : Line{T("STAN_GRUP_NACT", "Group not active"), Tone::Red};
    const Line act{T("STAN_RELE_ACT", "Relay activated"), Tone::Plain};
    const Line deact{T("STAN_RELE_DACT", "Relay deactivated"), Tone::Plain};
    // Example: with group.on set, start reads "Relay deactivated" and end reads "Relay activated".
    // Without it the two are swapped.
    s.start = group.on ? deact : act;
    s.end = group.on ? act : deact;
    return s;
}
