// Opening the lift, licence, lift times, floor code, phone, message, indoor
// panel, guard unit and apartments editors on a full block: every editor
// shown on its first row, its grid or list filled, side by side with the
// 150 ms an operator may wait for an editor to open.
#include "BenchKit.h"
#include "editors/ui/F_License.h"
#include "editors/ui/F_Lift_Cod.h"
#include "editors/ui/F_Lifts2.h"
#include "editors/ui/F_Viv.h"
#include "editors/ui/PanelEditors.h"
#include "editors/ui/PickingEditors.h"
#include "frame/Lang.h"
#include "frame/ProgramState.h"
#include "store/engine/Table.h"

#include <QApplication>

#include <cstdio>
#include <functional>

namespace {

// One reference is shared by every editor.
constexpr double kReferenceMs = 150;

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BenchKit::Site site(QStringLiteral("Full"), QStringLiteral("North"));
    if (!site.ok())
        return 1;
    const QString work = site.work();
    const QString inst = site.installation();
    const QString block = site.block();
    const QString prefix = site.prefix();
    // A suffix becomes the block's file name: "_Access" gives prefix + "_Access.db".
    const auto file = [&prefix](const char *suffix) { return prefix + QLatin1String(suffix) + QStringLiteral(".db"); };
    // A full block: 32 access points, 64 lifts each reached from every
    // access point, 15 licences, 10 floor codes, 9 guard units, 1000 indoor
    // panels and 1020 users, all residents.
    BenchKit::fillTable(work, file("_Access"), 32, [](Table &t, int i) {
        t.setInteger(QStringLiteral("NUMERO"), i);
        t.setText(QStringLiteral("DESCRIPCION"), QStringLiteral("Door %1").arg(i));
    });
    BenchKit::fillTable(work, file("_Lift"), 64, [](Table &t, int i) {
        t.setText(QStringLiteral("DESCRIPCION"), QStringLiteral("Lift %1").arg(i));
        // Offsets are the lift number times ten, padded to three digits: lift 5 gets "050" and
        // lift 63 gets "630".
        t.setText(QStringLiteral("OFFSET"), QStringLiteral("%1").arg(i * 10, 3, 10, QLatin1Char('0')));
        t.setInteger(QStringLiteral("PLANTA_START"), 0);
        t.setInteger(QStringLiteral("PLANTA_END"), 9);
        // All 32 flags A00..A31 are set, so each lift is reached from every access point.
        for (int a = 0; a < 32; ++a)
            t.setBoolean(QStringLiteral("A%1").arg(a, 2, 10, QLatin1Char('0')), true);
    });
    BenchKit::fillTable(work, file("_License"), 15, [](Table &t, int i) {
        t.setInteger(QStringLiteral("NUMERO"), i);
        t.setText(QStringLiteral("DESCRIPCION"), QStringLiteral("Licence %1").arg(i));
        t.setText(QStringLiteral("PL_NR1"), QStringLiteral("01"));
    });
    BenchKit::fillTable(work, file("_Lift_Codes"), 10, [](Table &t, int i) {
        t.setInteger(QStringLiteral("NUMERO"), i);
        t.setText(QStringLiteral("PISO"), QString::number(i));
        // Floor code numbers padded to two digits: code 3 gets "03".
        t.setText(QStringLiteral("PL_NR"), QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')));
    });
    BenchKit::fillTable(work, file("_GUnits"), 9, [](Table &t, int i) {
        t.setText(QStringLiteral("CODIGO"), QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')));
    });
    BenchKit::fillTable(work, file("_Indoor"), 1000, [](Table &t, int i) {
        // Panel codes run from "000" to "999".
        t.setText(QStringLiteral("CODIGO"), QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')));
        t.setText(QStringLiteral("DESCRIPCION"), QStringLiteral("Panel %1").arg(i));
    });
    BenchKit::fillTable(work, file("_Users"), 1020, [](Table &t, int i) {
        t.setText(QStringLiteral("NOMBRE"), QStringLiteral("RESIDENT %1").arg(i));
        // The floor is i mod 40 padded to two digits, so user 45 gets "05". The PIN is padded to
        // four digits, so user 7 gets "0007". ASCENSOR takes i mod 15, which stays within the
        // licence numbers 0..14.
        t.setText(QStringLiteral("PISO_USR"), QStringLiteral("%1").arg(i % 40, 2, 10, QLatin1Char('0')));
        t.setText(QStringLiteral("PTA_PIN"), QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')));
        t.setBoolean(QStringLiteral("ES_USR"), true);
        t.setInteger(QStringLiteral("ASCENSOR"), i % 15);
    });

    // The editors read the private work folder from this state.
    ProgramState state;
    state.workFolder = work;
    state.askUpdateAfterEdit = false;

    // Each editor as the installation window opens it: made, opened, shown.
    const QList<QPair<const char *, std::function<QWidget *()>>> editors{
        {"Lifts", [&] { auto *w = new TF_Lifts2(state, inst, block); w->start(); return w; }},
        {"Lift Licence", [&] { auto *w = new TF_License(state, inst, block); w->start(false); return w; }},
        {"Lift Times", [&] { auto *w = new TF_Lift_T(state, inst, block); w->openTable(); return w; }},
        {"Floor codes", [&] { auto *w = new TF_Lift_Cod(state, inst, block); w->openGrid(); return w; }},
        {"Phones", [&] { auto *w = new TF_Phone(state, inst, block); w->start(false); return w; }},
        {"Messages", [&] { auto *w = new TF_Mes(state, inst, block); w->start(false); return w; }},
        {"Indoor Panels (1000)", [&] { auto *w = new TF_Indoor(state, inst, block); w->openGrid(); return w; }},
        {"Guard Units", [&] { auto *w = new TF_Conserje(state, inst, block); w->openGrid(); return w; }},
        {"Apartments (1020)", [&] { auto *w = new TF_Viv(state, inst, block); w->start(); return w; }},
    };
    std::printf("%-22s %10s %12s\n", "editor", "median ms", "reference ms");
    bool within = true;
    // Each factory makes, opens and returns a new editor. The timed part adds show and one event
    // pass. The untimed part hides and deletes the widget, so destruction is left out of the time
    // and no editor outlives its run.
    for (const auto &[name, open] : editors) {
        QWidget *w = nullptr;
        const double m = BenchKit::medianMs(
            7,
            [&w, &open = open] {
                w = open();
                w->show();
                QCoreApplication::processEvents();
            },
            [&w] {
                w->hide();
                delete w;
            });
        // Once any median passes 150 ms, this stays false for the rest of the loop.
        within = within && m <= kReferenceMs;
        std::printf("%-22s %10.1f %12.0f\n", name, m, kReferenceMs);
    }
    std::printf("%s\n", within ? "every editor within its reference" : "some editor beyond its reference");
    // Always 0; the summary line is the only place the result of the comparison shows.
    return 0;
}
