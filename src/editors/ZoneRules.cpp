/*
 * Table rules for a block's zones (`_Zones`) and zone membership (`_Zones_aux`). Both tables
 * refuse inserts and deletes, so only edits of their fixed rows pass. For zones, beforeEdit keeps
 * the stored picture, checkSave normalises the relay and checks a new picture, saved moves the
 * relay usage, and closeRules brings membership and areas in step. For membership, beforeEdit
 * keeps the stored direction, and checkSave normalises it, requires the access point and no
 * conflicting zone, and returns the icon to the palette when it leaves use.
 */
#include "editors/ZoneRules.h"

#include "editors/ZoneDrawing.h"
#include "editors/ZoneMembership.h"
#include "frame/Lang.h"
#include "platform/Dialogs.h"
#include "platform/PictureFile.h"
#include "store/SharedTables.h"
#include "store/engine/Table.h"

#include <QRegularExpression>

namespace {

const QString kRelay = QStringLiteral("RELE");
const QString kPicture = QStringLiteral("SENDA_FOTO");
const QString kDirection = QStringLiteral("E_S_D");

// The zone number as text is the WHO recorded in the relay usage rows.
QString who(const Table &t) { return QString::number(t.integer(QStringLiteral("N_ZONA"))); }

// Empty text is accepted. For the range 0 to 31, "7" passes, while "32" or "ab" gets the message.
QString numberRangeError(const QVariant &value, int low, int high)
{
    bool ok = false;
    const qint64 n = value.toString().toLongLong(&ok);
    if (value.toString().isEmpty())
        return QString();
    return ok && n >= low && n <= high ? QString() : QStringLiteral("takes a number from %1 to %2").arg(low).arg(high);
}

} // namespace

// --- zones -------------------------------------------------------------------------

void ZoneRules::beforeInsert(Table &) { refuse(Lang::text(QStringLiteral("F_Zona_FIXED"))); }

void ZoneRules::checkDelete(Table &) { refuse(Lang::text(QStringLiteral("F_Zona_FIXED"))); }

// The relay usage is released and recorded again after the save, not when
// the edit starts: a save that is refused then leaves the usage as it was.
void ZoneRules::beforeEdit(Table &t) { m_storedPicture = t.text(kPicture); }

void ZoneRules::checkSave(Table &t)
{
    // Upper-casing stores an "f" as "F" before the value is zero-filled to three characters.
    if (!t.isNull(kRelay))
        t.setText(kRelay, SharedTables::zeroFill(t.text(kRelay).toUpper(), 3));
    const QString picture = t.text(kPicture);
    // Only a picture that differs from the one stored when the edit began is checked. An unchanged
    // path does not block saving other fields.
    if (!picture.isEmpty() && picture != m_storedPicture) {
        QString why;
        if (!PictureFile::read(picture, nullptr, &why))
            refuse(Lang::text(QStringLiteral("F_Zona_PIC_BAD")) + QLatin1Char('\n') + why);
    }
}

void ZoneRules::saved(Table &t)
{
    const QString folder = context().workFolder;
    // The zone's old usage is released first, then the current relay, if any, is recorded. A zone
    // left without a relay ends with no usage row.
    SharedTables::releaseDeviceUsage(folder, prefix(), QStringLiteral("B"), who(t), QLatin1String(kRelayUsage));
    if (!t.isNull(kRelay))
        SharedTables::recordDeviceUsage(folder, prefix(), QStringLiteral("B"), t.text(kRelay),
                                        QLatin1String(kRelayUsage), who(t));
    // A later save compares with what is now stored.
    m_storedPicture = t.text(kPicture);
}

void ZoneRules::closeRules()
{
    ZoneMembership::refresh(context());
    // refresh runs first. m_areasChanged keeps whether any area lost a zone.
    m_areasChanged = ZoneMembership::removeUndefinedZonesFromAreas(context());
}

QString ZoneRules::valueError(const QString &field, const QVariant &value) const
{
    if (field.compare(QLatin1String("N_ZONA"), Qt::CaseInsensitive) == 0)
        return numberRangeError(value, 0, 31);
    if (field.compare(QLatin1String("CAPACIDAD"), Qt::CaseInsensitive) == 0)
        return numberRangeError(value, 0, 99999);
    if (field.compare(kRelay, Qt::CaseInsensitive) == 0) {
        // Allows up to three digits or F in either case, so empty, "12" and "12F" pass and "1234"
        // is refused.
        static const QRegularExpression relay(QStringLiteral("^[0-9Ff]{0,3}$"));
        return relay.match(value.toString()).hasMatch() ? QString()
                                                        : QStringLiteral("takes a relay number of up to 3 digits (F for any)");
    }
    return QString();
}

QString ZoneRules::repeatedKeyText() const { return Lang::text(QStringLiteral("F_Zona_REPEATED")); }

// --- zone membership -----------------------------------------------------------------

void ZoneAuxRules::beforeInsert(Table &) { refuse(Lang::text(QStringLiteral("F_Zona_AUX_FIXED"))); }

void ZoneAuxRules::checkDelete(Table &) { refuse(Lang::text(QStringLiteral("F_Zona_AUX_FIXED"))); }

void ZoneAuxRules::fieldLeft(Table &t, const QString &field)
{
    // Upper-cases the direction as soon as the field is left, so "e" shows as "E".
    if (field.compare(kDirection, Qt::CaseInsensitive) == 0 && !t.isNull(kDirection))
        t.setText(kDirection, t.text(kDirection).toUpper());
}

void ZoneAuxRules::beforeEdit(Table &t) { m_storedDirection = ZoneDrawing::directionOf(t.text(kDirection)); }

void ZoneAuxRules::checkSave(Table &t)
{
    const QString direction = ZoneDrawing::directionOf(t.text(kDirection));
    // The normalised direction is written back, so the stored value is always E, S, D or X.
    t.setText(kDirection, direction);
    const int zone = int(t.integer(QStringLiteral("N_ZONA")));
    const int access = int(t.integer(QStringLiteral("ACCESO")));
    // Only a direction in use needs an existing access point and no conflicting zone. Going from a
    // used direction to "X" sends the icon back, while a row already "X" keeps its place.
    if (direction != QLatin1String("X")) {
        // The access point itself decides, not the visibility flag, which
        // follows the access points only when the membership is refreshed.
        {
            Table points(context().workFolder, tableFile(QStringLiteral("_Access")));
            points.open();
            if (!points.locate({QStringLiteral("NUMERO")}, {access}))
                refuse(Lang::text(QStringLiteral("F_Zona_AUX_NOACCESS")));
        }
        // An access point in use in a zone must show on the drawing.
        t.setBoolean(QStringLiteral("ACCESO_VISIBLE"), true);
        const QList<int> zones = ZoneDrawing::conflictingZones(context(), zone, access, direction);
        if (!zones.isEmpty()) {
            const QString key = direction == QLatin1String("D") ? QStringLiteral("F_Zona_MENSA05")
                                                                : QStringLiteral("F_Zona_MENSA04");
            // Every conflicting zone but the last is shown as a warning, and the last becomes the
            // refusal. Zones 3 and 7 warn with ":03" and refuse with ":07".
            for (int i = 0; i + 1 < zones.size(); ++i)
                Dialogs::instance().warning(ZoneDrawing::conflictText(key, zones[i]));
            refuse(ZoneDrawing::conflictText(key, zones.last()));
        }
    } else if (m_storedDirection != QLatin1String("X")) {
        // Out of the zone: the icon goes back to its rest place in the palette.
        t.setText(QStringLiteral("PARENT"), QString::fromLatin1(ZoneMembership::kPalette));
        t.setInteger(QStringLiteral("T"), ZoneMembership::restTop(access));
        t.setInteger(QStringLiteral("L"), ZoneMembership::restLeft(access));
    }
    // A later save in the same edit compares with the direction just saved.
    m_storedDirection = direction;
}

QString ZoneAuxRules::valueError(const QString &field, const QVariant &value) const
{
    const QString text = value.toString();
    if (field.compare(QLatin1String("N_ZONA"), Qt::CaseInsensitive) == 0
        || field.compare(QLatin1String("ACCESO"), Qt::CaseInsensitive) == 0)
        return numberRangeError(value, 0, 31);
    if (field.compare(kDirection, Qt::CaseInsensitive) == 0)
        return QStringLiteral("EeSsDdXx").contains(text) && text.size() == 1
                   ? QString()
                   : QStringLiteral("takes E (input), S (output), D (dual) or X (not used)");
    if (field.compare(QLatin1String("PARENT"), Qt::CaseInsensitive) == 0)
        return text == QLatin1String("Self") || text == QLatin1String(ZoneMembership::kPalette)
                   ? QString()
                   : QStringLiteral("takes Self or %1").arg(QLatin1String(ZoneMembership::kPalette));
    // Position and size take 0 to 9999, or empty.
    for (const char *place : {"T", "L", "W", "H"})
        if (field.compare(QLatin1String(place), Qt::CaseInsensitive) == 0)
            return numberRangeError(value, 0, 9999);
    return QString();
}
