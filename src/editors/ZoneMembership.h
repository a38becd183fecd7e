#pragma once

#include "editors/EditorRules.h"

// The zone membership (`_Zones_aux`) kept in step with the access points and
// the zones of a block. Both run whenever the zone drawing is opened, and the
// access point editor runs them when it closes, so a deleted access point
// never stays placed in a zone.
namespace ZoneMembership {

inline const char *const kPalette = "PANEL_CONTENEDOR_ACCESOS";

// Where an unplaced access point's icon rests in the palette strip.
int restTop(int accessPoint);
int restLeft(int accessPoint);

// Rows of existing access points become visible; rows of access points that
// no longer exist are hidden and go back to the palette. When any row was
// hidden, every hidden row is put back at its rest position and unused
// ("X"). Returns whether any row was hidden. One transaction.
bool refresh(const EditorContext &context);

// Every zone without a description is taken out of every area (its flag
// Z<n> cleared). Returns whether any area changed. One transaction.
bool removeUndefinedZonesFromAreas(const EditorContext &context);

} // namespace ZoneMembership
