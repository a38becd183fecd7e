// Opening the time editors on a full block: the timetable editor over 32
// timetables and the scheduler editor over 32 plans (relay plans with their
// group lookup and usage rows), each until its window is shown with the
// first row's status; figure and target side by side.
#include "BenchKit.h"
#include "editors/ui/F_Periodo1.h"
#include "editors/ui/F_Scheduler.h"
#include "frame/Lang.h"
#include "frame/ProgramState.h"
#include "store/SharedTables.h"
#include "store/engine/Table.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

// Median and worst of five openings; the editor is closed without its
// closing steps in between.
void measure(const char *what, double target, const std::function<EditorWindow *()> &open)
{
    // Passes the window from the opening lambda to the closing one, across each of the five
    // repetitions.
    EditorWindow *editor = nullptr;
    const QList<double> times = BenchKit::timesMs(
        5,
        [&] {
            editor = open();
            QCoreApplication::processEvents();
        },
        [&] {
            // A null editor means the open call failed. The whole program then stops with 1
            // instead of reporting a figure.
            if (!editor) {
                std::fprintf(stderr, "%s: the editor did not open\n", what);
                std::exit(1);
            }
            editor->setReadOnly(true);
            delete editor;
        });
    // %-44s pads the label so the figures of both editors line up in columns.
    std::printf("%-44s median %6.1f ms  max %6.1f ms  (target <= %.0f ms)\n", what, BenchKit::median(times),
                BenchKit::maximum(times), target);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The site supplies the work folder, installation, block and table prefix used by every table
    // below.
    BenchKit::Site site(QStringLiteral("Full"), QStringLiteral("North"));
    if (!site.ok())
        return 1;
    const QString work = site.work();
    const QString inst = site.installation();
    const QString block = site.block();
    const QString prefix = site.prefix();
    {
        // The timetable table is emptied and refilled inside one transaction with 32 rows numbered
        // 0 to 31.
        Table t(work, prefix + QStringLiteral("_Timetables.db"));
        t.open();
        t.beginTransaction();
        t.emptyTable();
        for (int n = 0; n < 32; ++n) {
            t.append();
            t.setInteger(QStringLiteral("NUMERO"), n);
            t.setText(QStringLiteral("NOMBRE"), QStringLiteral("Timetable %1").arg(n));
            // Day flags alternate: D<d> is true when n + d is odd. Timetable 0 therefore has D1,
            // D3 and D5 set, and timetable 1 has D0, D2, D4 and D6.
            for (int d = 0; d < 7; ++d)
                t.setBoolean(QStringLiteral("D%1").arg(d), (n + d) % 2);
            // Every timetable gets the same two time spans, so only the name and the day flags
            // differ between rows.
            t.setText(QStringLiteral("HORA_INI1"), QStringLiteral("0800"));
            t.setText(QStringLiteral("HORA_FIN1"), QStringLiteral("1400"));
            t.setText(QStringLiteral("HORA_INI2"), QStringLiteral("1600"));
            t.setText(QStringLiteral("HORA_FIN2"), QStringLiteral("2000"));
            t.post();
        }
        t.commit();
    }
    {
        // Ten relay groups, 0 to 9, are written one post at a time with no transaction.
        Table groups(work, prefix + QStringLiteral("_Rele.db"));
        groups.open();
        groups.emptyTable();
        for (int g = 0; g < 10; ++g) {
            groups.append();
            groups.setInteger(QStringLiteral("GRUPO"), g);
            groups.setText(QStringLiteral("ESTADO"), QStringLiteral("Off"));
            groups.setBoolean(QStringLiteral("VALIDO"), true);
            groups.post();
        }
        Table plans(work, prefix + QStringLiteral("_Scheduler.db"));
        plans.open();
        plans.beginTransaction();
        plans.emptyTable();
        for (int n = 0; n < 32; ++n) {
            // The device number is 10n + 5 as three digits: n = 0 gives "005" and n = 31 gives
            // "315".
            const QString device = QStringLiteral("%1").arg(n * 10 + 5, 3, 10, QLatin1Char('0'));
            plans.append();
            plans.setInteger(QStringLiteral("NUMERO"), n);
            // The device type stored is the language word for REL, the same lookup the editors use
            // when reading it.
            plans.setText(QStringLiteral("TIPO_DISPOSITIVO"), Lang::word(QStringLiteral("REL")));
            plans.setText(QStringLiteral("DISPOSITIVO"), device);
            plans.setText(QStringLiteral("START"), QStringLiteral("0700"));
            plans.setText(QStringLiteral("END"), QStringLiteral("2100"));
            plans.setText(QStringLiteral("DESCRIPCION"), QStringLiteral("Plan %1").arg(n));
            plans.post();
        }
        plans.commit();
        // Writes one usage row per plan, tying device 10n + 5 to plan number n. These are the
        // usage rows the scheduler editor reads.
        for (int n = 0; n < 32; ++n)
            SharedTables::recordDeviceUsage(work, prefix, QStringLiteral("B"),
                                            QStringLiteral("%1").arg(n * 10 + 5, 3, 10, QLatin1Char('0')),
                                            QStringLiteral("3"), QString::number(n));
    }
    ProgramState state;
    state.workFolder = work;

    std::printf("block: 32 timetables, 32 relay plans, 10 relay groups\n");
    measure("open timetable editor (32 timetables)", 150,
            [&] { return TF_Periodo1::open(state, inst, block, 31, nullptr); });
    measure("open scheduler editor (32 plans)", 150,
            [&] { return TF_Scheduler::open(state, inst, block, 31, nullptr); });
    return 0;
}
