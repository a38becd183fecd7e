#pragma once

#include "editors/UsageListing.h"

#include <QString>

class Table;

// The descriptions of relays (_Rele_Descripcion, key RELE) and sensors
// (_Sensor_Desc, key SENSOR): the automatic description from the usage rows
// and the searches of the description editors.
namespace DeviceDescriptions {

// "_Rele_Descripcion" or "_Sensor_Desc".
QString tableSuffix(UsageListing::Side side);
// "RELE" or "SENSOR".
QString keyField(UsageListing::Side side);

// Gives every used device the description of its use: the usage kind's
// display text + " Number : " + WHO, walking the usage rows in table order
// (a device used several times ends with the text of its last use). With
// `keepExisting` only empty descriptions are written. One transaction; the
// number of descriptions written.
int autoDescribe(const QString &folder, const QString &prefix, UsageListing::Side side, bool keepExisting);

// Moves the cursor to the next (or prior) row with a non-empty DESCRIPCION;
// when there is none it stands on the last (first) row. True when found.
bool moveToDescribed(Table &table, bool forward);

// Starting with the row after (before) the current one, the first row whose
// key or DESCRIPCION contains `text` without regard to case; the cursor
// moves there. False (the cursor back where it was) when none.
bool find(Table &table, const QString &keyField, const QString &text, bool forward);

} // namespace DeviceDescriptions
