#pragma once

// Gives the installation window its editors of lifts, lift licences, lift
// times, guard units, indoor panels and apartments, by list kind.
void registerDeviceEditors2();
