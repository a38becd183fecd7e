#pragma once

// One central unit (the users harness's block North, unit 1) on the
// in-process simulated bus with its enrolment reader, and a link of its own
// with short timings that logs in with the unit's factory programming code:
// what the tests of users made on line and of card reads stand on.

#include "link/CuCommands.h"
#include "link/Link.h"
#include "platform/SimulatedPort.h"
#include "sim/SimBus.h"
#include "sim/SimCentralUnit.h"
#include "sim/SimEnrolmentReader.h"

struct UserUnitBus {
    static constexpr int kCu = 1;

    SimBus bus;
    SimCentralUnit *unit = bus.addUnit(kCu);
    Link link;
    CuCommands commands{link};

    UserUnitBus()
    {
        link.setPortFactory([this](const QString &) { return std::make_unique<SimulatedPort>(&bus); });
        LinkSettings &s = link.settings();
        s.Sys_Port = QStringLiteral("sim");
        s.Prox_Port = QStringLiteral("sim");
        s.Vel_Trama = 60;
        s.connectPauseMs = 1;
        s.isolationSleepMs = 1;
        s.Off_By_Insert_User = 0;
        s.Off_By_update_User = 0;
        commands.setDetected(kCu, true);
        commands.setAskCode(false);
        commands.setSavedProgrammingCode(SimCentralUnit::factoryCode(SimCentralUnit::ProgrammingCode));
    }
    SimEnrolmentReader *reader() { return bus.enrolmentReader(); }
};
