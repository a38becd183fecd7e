#pragma once

#include "editors/EditorRules.h"

#include <QList>
#include <QString>

// The zone drawing without widgets: where each access point's icon lies in a
// zone (`_Zones_aux`), its direction, the resets to the rest state, the
// membership report and the zone pictures. The zone editor draws what these
// return and writes back through them.
namespace ZoneDrawing {

// One access point's row in a zone.
struct Placement {
    int access = 0;
    QString direction;     // "E", "S", "D" or "X" (directionOf)
    bool onPicture = false; // PARENT is not the palette
    int top = 0;
    int left = 0;
    int width = 24;
    int height = 47;
};

// "E", "S", "D" for the direction letters in either case, "X" for anything else.
QString directionOf(const QString &stored);

// The rows of the zone whose access point exists (ACCESO_VISIBLE), in
// access point order.
QList<Placement> placements(const EditorContext &context, int zone);
// Writes top, left and parent of each placement of the zone (one transaction).
void savePlacements(const EditorContext &context, int zone, const QList<Placement> &placements);

// The other zones in the way of giving `direction` to the access point in
// `zone`: for "E" or "S" the zones where it is dual, for "D" those where it
// is input or output. Empty for "X".
QList<int> conflictingZones(const EditorContext &context, int zone, int access, const QString &direction);
// The warning of one zone in the way: the text of `key` + " :" + the zone in two digits.
QString conflictText(const QString &key, int zone);

// Sets the direction through the membership's rules (the refusals shown
// through Dialogs). False when refused; nothing is changed then.
bool setDirection(const EditorContext &context, int zone, int access, const QString &direction);

// Every row of the zone back to the rest values of the template of the
// system folder: not used, not visible, in the palette at its rest place.
void resetZone(const EditorContext &context, int zone);
// The whole membership table replaced by a fresh copy of its template.
void resetAllZones(const EditorContext &context);

// One line of the membership report: an access point used by a zone.
struct Use {
    int access = 0;
    QString accessDescription;
    int zone = 0;
    QString zoneDescription;
    QString direction; // "E", "S" or "D"
};
// Every row with a direction, ordered by access point and zone.
QList<Use> uses(const EditorContext &context);
// The report's mode text, six characters: "INPUT ", "OUTPUT", "DUAL  ".
QString modeText(const QString &direction);

// Zone pictures. A picture that is not a readable picture file is refused:
// false with `error` set, and no zone changes.
bool setPictureOfAllZones(const EditorContext &context, const QString &path, QString *error);
// The picture path of a zone; whether the file exists.
QString pictureOf(const EditorContext &context, int zone);

} // namespace ZoneDrawing
