#pragma once

// Gives the installation window the relay window (its "RELAYS" command) and
// the sensor window (the editor of the sensors' list kind).
void registerDeviceEditors1();
