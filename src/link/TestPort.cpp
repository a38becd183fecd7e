/*
 * Opens a second port of its own on the system port's device path. Parity from the settings is set
 * before opening, and 9600 baud and 2 stop bits after it; it returns null when the port cannot be
 * made or opened.
 */
#include "link/TestPort.h"

#include "link/Link.h"

std::unique_ptr<SerialPort> openTestPort(const Link &link, QString *error)
{
    const QString path = link.settings().devicePath(link.settings().Sys_Port);
    std::unique_ptr<SerialPort> port = link.createPort(path, error);
    if (!port)
        return nullptr;
    port->setParity(link.settings().parityEven() ? SerialPort::Parity::Even : SerialPort::Parity::None);
    if (!port->open(path)) {
        if (error)
            *error = port->errorString();
        return nullptr;
    }
    port->setBaudRate(9600);
    port->setStopBits(2);
    return port;
}
