/*
 * Builds two simulated central units, 5 and 7, on one in-process bus, gives both the same
 * programming and read-write codes, and drives them through a link. Member order matters here: the
 * link and the command layer are built after the bus they use and destroyed before it.
 */
#pragma once

// Two central units on the in-process simulated bus (05 North, 07 South),
// both with programming code 12345 and read-write code RW123, and the
// control panel's frame over them.

#include "control_panel/PanelCommands.h"
#include "control_panel/PanelFrame.h"
#include "link/CuCommands.h"
#include "link/CuTest.h"
#include "link/Link.h"
#include "platform/SimulatedPort.h"
#include "sim/SimBus.h"
#include "sim/SimCentralUnit.h"

#include <QTest>

struct PanelBus {
    SimBus bus;
    Link link;
    CuCommands commands{link};
    QList<PanelTarget> both{{5, QStringLiteral("North")}, {7, QStringLiteral("South")}};

    PanelBus()
    {
        for (int n : {5, 7}) {
            SimCentralUnit *u = bus.addUnit(n);
            u->setProgrammingCode("12345");
            u->setCode(SimCentralUnit::ReadWriteCode, "RW123");
        }
        link.settings().Vel_Trama = 100;
        link.settings().cuTestAttemptMs = 60;
        link.settings().Sys_Port = QStringLiteral("sim");
        // The port name is ignored, so every port the link opens is a new simulated port on this
        // fixture's bus.
        link.setPortFactory([this](const QString &) { return std::make_unique<SimulatedPort>(&bus); });
        commands.setAskCode(false);
        commands.setSavedProgrammingCode("12345");
    }
    SimCentralUnit *unit(int n) { return bus.unit(n); }
    QList<PanelResult> run(const QList<PanelTarget> &targets, const PanelFrame::Work &work)
    {
        PanelFrame frame(commands);
        return frame.run(targets, work);
    }
    void detect(const QList<int> &cus)
    {
        CuTest test(link, commands);
        // On failure QVERIFY returns from this method, so the units are not tested when the link
        // did not open.
        QVERIFY(test.open());
        test.testCus(cus);
        test.close();
    }
};

inline PanelCommands::CodeOf fixedCode(const QString &c)
{
    // The code is captured by value and the target is ignored, so every target gets the same code.
    return [c](const PanelTarget &) { return c; };
}
