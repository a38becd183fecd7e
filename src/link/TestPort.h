#pragma once

#include "platform/SerialPort.h"

#include <QString>

#include <memory>

class Link;

// The port of a test window (the CU test, the installation device test): a
// port of its own on the system port name, 9600 baud, 2 stop bits and the
// parity of the setting. Null with the reason in *error when it cannot open.
std::unique_ptr<SerialPort> openTestPort(const Link &link, QString *error = nullptr);
