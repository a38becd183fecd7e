#pragma once

// Registering on an in-process simulated bus for the incidence tests: the
// bus with its units, a link on it with short time-outs, the command layer
// with the units' incidence password, and a monitor on the IncidenceFixture
// installation whose present units are the bus's.

#include "common/FactoryCodes.h"
#include "incidences/IncidenceMonitor.h"
#include "link/CuCommands.h"
#include "link/Link.h"
#include "platform/Paths.h"
#include "platform/SimulatedPort.h"
#include "sim/SimBus.h"
#include "sim/SimCentralUnit.h"
#include "support/IncidenceFixture.h"

struct SimRegistering {
    SimBus bus;
    Link link;
    CuCommands commands{link};
    IncidenceMonitor monitor{link, commands};

    SimRegistering(const QString &workFolder, const QList<int> &units)
    {
        for (int u : units)
            bus.addUnit(u);
        link.settings().Vel_Trama = 150;
        link.settings().Sys_Port = QStringLiteral("sim");
        link.setPortFactory([this](const QString &) { return std::make_unique<SimulatedPort>(&bus); });
        commands.setIncidencePassword(QString::fromLatin1(FactoryCodes::kRegistering));
        monitor.setInstallation(workFolder, Paths::systemDir(), IncidenceFixture::kInstallation, IncidenceFixture::blocks());
        monitor.setPresent(units);
    }
};
