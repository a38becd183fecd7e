// Zone and area editor figures: opening the zone editor on a full block (32
// access points placed on all 32 zones, each zone with a JPEG picture) and
// the areas editor on 32 areas of those zones, each beside its target.
#include "BenchKit.h"
#include "editors/ZoneMembership.h"
#include "editors/ui/F_GZ2.h"
#include "editors/ui/F_Zona.h"
#include "frame/Lang.h"
#include "frame/ProgramState.h"
#include "store/InstallationStore.h"
#include "store/engine/Table.h"
#include "support/ScriptedDialogs.h"
#include "support/TestPaths.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>

namespace {

using BenchKit::median;

} // namespace

int main(int argc, char **argv)
{
    // Falls back to the offscreen platform unless the caller chose one, so the editors open
    // without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestFolders folders;
    if (!folders.isValid()) {
        std::fprintf(stderr, "folders: %s\n", qPrintable(folders.error()));
        return 1;
    }
    Lang::open(Lang::filePath(), QStringLiteral("ENGLISH"));
    Lang::loadMessages();
    // Records the dialogs shown; the zone-editor check fails if any warning was raised.
    ScriptedDialogs dialogs;
    const QString work = folders.workDir();
    const QString inst = QStringLiteral("Full");

    QElapsedTimer setup;
    setup.start();
    // Only addBlock's outcome is checked; a failure here shows up at addBlock.
    InstallationStore::createInstallation(work, inst, InstallationStore::Connection::Local, QString(), QStringLiteral("COM1"));
    InstallationStore::NewBlock north{QStringLiteral("North"), 1, 1, {true, true, true, true, true, true, true, true}};
    if (!InstallationStore::addBlock(work, inst, north)) {
        std::fprintf(stderr, "addBlock failed\n");
        return 1;
    }
    // A building plan of 800 x 600 pixels, as installers scan them.
    QImage plan(800, 600, QImage::Format_RGB888);
    // Every channel wraps modulo 256, so pixels vary across the whole plan before JPEG encoding at
    // quality 85.
    for (int y = 0; y < plan.height(); ++y)
        for (int x = 0; x < plan.width(); ++x)
            plan.setPixelColor(x, y, QColor((x * 7) % 256, (y * 5) % 256, ((x + y) * 3) % 256));
    const QString picture = work + QStringLiteral("plan.jpg");
    plan.save(picture, "JPEG", 85);
    {
        Table access(work, QStringLiteral("Full_North_Access.db"));
        access.open();
        access.beginTransaction();
        // Adds access points 0 to 31; odd numbers get Proximity and even numbers Keypad.
        for (int n = 0; n < 32; ++n) {
            access.append();
            access.setInteger(QStringLiteral("NUMERO"), n);
            access.setText(QStringLiteral("DESCRIPCION"), QStringLiteral("Door %1").arg(n));
            access.setText(QStringLiteral("TIPO"), n % 2 ? QStringLiteral("Proximity") : QStringLiteral("Keypad"));
            access.post();
        }
        access.commit();
        Table zones(work, QStringLiteral("Full_North_Zones.db"));
        zones.open();
        zones.beginTransaction();
        // Edits the zone rows the block already holds rather than appending. Each gets a
        // description by its N_ZONA and the same picture path.
        for (zones.first(); !zones.eof(); zones.next()) {
            zones.edit();
            zones.setText(QStringLiteral("DESCRIPCION"), QStringLiteral("Zone %1").arg(zones.integer(QStringLiteral("N_ZONA"))));
            zones.setText(QStringLiteral("SENDA_FOTO"), picture);
            zones.post();
        }
        zones.commit();
        Table aux(work, QStringLiteral("Full_North_Zones_aux.db"));
        aux.open();
        aux.beginTransaction();
        for (aux.first(); !aux.eof(); aux.next()) {
            const int zone = int(aux.integer(QStringLiteral("N_ZONA")));
            const int n = int(aux.integer(QStringLiteral("ACCESO")));
            aux.edit();
            // Gives E when access plus zone is a multiple of 3, else S; e.g. zone 17, access 31
            // gives 48, so E.
            aux.setText(QStringLiteral("E_S_D"), (n + zone) % 3 == 0 ? QStringLiteral("E") : QStringLiteral("S"));
            aux.setBoolean(QStringLiteral("ACCESO_VISIBLE"), true);
            aux.setText(QStringLiteral("PARENT"), QStringLiteral("Self"));
            // Lays points on an 8-column grid, with T = 40 + 70·(n/8) and L = 20 + 90·(n%8).
            // Access 31 lands at T 250, L 650, inside the 800×600 plan.
            aux.setInteger(QStringLiteral("T"), 40 + 70 * (n / 8));
            aux.setInteger(QStringLiteral("L"), 20 + 90 * (n % 8));
            aux.post();
        }
        aux.commit();
        Table areas(work, QStringLiteral("Full_North_Group_Zones.db"));
        areas.open();
        areas.beginTransaction();
        for (int a = 0; a < 32; ++a) {
            areas.append();
            areas.setInteger(QStringLiteral("NUMERO"), a);
            areas.setText(QStringLiteral("DESCRIPCION"), QStringLiteral("Area %1").arg(a));
            for (int z = 0; z < 32; ++z)
                areas.setBoolean(QStringLiteral("Z%1").arg(z), (z + a) % 4 == 0);
            areas.post();
        }
        areas.commit();
    }
    std::printf("fixture: 32 access points placed on 32 zones with an 800x600 JPEG, 32 areas in %lld ms\n",
                static_cast<long long>(setup.elapsed()));

    ProgramState state;
    state.workFolder = work;
    state.systemFolder = folders.systemDir();
    // Suppresses the update question after editing, so no dialog enters the timed runs.
    state.askUpdateAfterEdit = false;

    QList<double> zoneOpens;
    for (int i = 0; i < 7; ++i) {
        QElapsedTimer t;
        t.start();
        // processEvents runs queued events inside the timed interval, so the figure covers them
        // too.
        QPointer<TF_Zona> zona = TF_Zona::open(state, inst, QStringLiteral("North"), 17);
        QCoreApplication::processEvents();
        zoneOpens << t.nsecsElapsed() / 1e6;
        // Requires the window to exist, show zone 17 and have access point 31 on its picture, with
        // no warning dialogs.
        if (!zona || zona->zone() != 17 || !zona->isOnPicture(31) || dialogs.count(QStringLiteral("warning")) != 0) {
            std::fprintf(stderr, "zone editor did not open as expected\n");
            return 1;
        }
        // Closing and processing events before the next iteration keeps each open a fresh one.
        zona->close();
        QCoreApplication::processEvents();
    }
    std::printf("open zone editor (32 access points, 32 zones with a picture): median %.1f ms (target <= 150)\n",
                median(zoneOpens));

    QList<double> moves;
    {
        // Starts on zone 0. The pointer is used without a null check, and each of the seven goNext
        // calls is timed on its own.
        QPointer<TF_Zona> zona = TF_Zona::open(state, inst, QStringLiteral("North"), 0);
        for (int i = 0; i < 7; ++i) {
            QElapsedTimer t;
            t.start();
            zona->goNext();
            QCoreApplication::processEvents();
            moves << t.nsecsElapsed() / 1e6;
        }
        zona->close();
    }
    std::printf("next zone (drawing saved, next zone loaded): median %.1f ms (reference: opening, <= 150)\n",
                median(moves));

    QList<double> areaOpens;
    for (int i = 0; i < 7; ++i) {
        QElapsedTimer t;
        t.start();
        QPointer<TF_GZ2> areas = TF_GZ2::open(state, inst, QStringLiteral("North"));
        QCoreApplication::processEvents();
        areaOpens << t.nsecsElapsed() / 1e6;
        // Expects one top-level tree item per area row, 32 in all.
        if (!areas || areas->tree()->topLevelItemCount() != 32) {
            std::fprintf(stderr, "areas editor did not open as expected\n");
            return 1;
        }
        areas->close();
        QCoreApplication::processEvents();
    }
    std::printf("open areas editor (32 areas of 8 zones, 32 access points each): median %.1f ms (target <= 150)\n",
                median(areaOpens));
    return 0;
}
