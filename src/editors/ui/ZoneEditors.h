#pragma once

// Gives the installation window its zone editor (list kind ZON) and its
// areas editor (ARE).
void registerZoneEditors();
