// Access point and profile editor figures on a full block: opening the
// access point editor on 32 access points, opening the profile editor on
// 64 profiles, saving an access point with both relays (usage rows
// rewritten), and closing the access point editor (membership refresh and
// lift cleaning).
#include "BenchKit.h"
#include "editors/ui/F_Accesos.h"
#include "editors/ui/F_Perf2.h"
#include "frame/Lang.h"
#include "frame/ProgramState.h"
#include "store/InstallationStore.h"
#include "store/engine/Table.h"
#include "support/ScriptedDialogs.h"
#include "support/TestPaths.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

using BenchKit::median;


// The process's processor time in milliseconds: what the program itself
// spends, without the waits for the disk to confirm its writes.
double cpuMs()
{
    // Zero-initialised so the fields are defined before clock_gettime fills them with the
    // processor time this process has used so far.
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    // Seconds and nanoseconds folded into milliseconds: 2 s and 500,000 ns give 2000 + 0.5 =
    // 2000.5 ms.
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

} // namespace

// Seeds one block's tables, then times four things in turn: opening the access point editor,
// opening the profile editor, saving an access point, and closing the access point editor. It
// returns 1 only when setup fails or an editor does not open; missing a target changes nothing.
int main(int argc, char **argv)
{
    // The offscreen platform is set only when none is chosen, so the editors can show without a
    // display while a caller's own choice still stands.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestFolders folders;
    // Without the private folders nothing is written and the benchmark ends with 1 and the printed
    // reason.
    if (!folders.isValid()) {
        std::fprintf(stderr, "folders: %s\n", qPrintable(folders.error()));
        return 1;
    }
    Lang::open(Lang::filePath(), QStringLiteral("ENGLISH"));
    // Kept alive for the whole of main, so every editor made below runs with the scripted dialogs
    // in place.
    ScriptedDialogs dialogs;
    const QString work = folders.workDir();
    const QString inst = QStringLiteral("Big");
    const QString block = QStringLiteral("North");
    InstallationStore::createInstallation(work, inst, InstallationStore::Connection::Local, QString(),
                                          QStringLiteral("COM1"));
    // The eight true flags give the block every component, as in BenchKit::Site.
    if (!InstallationStore::addBlock(work, inst, {block, 1, 1, {true, true, true, true, true, true, true, true}})) {
        std::fprintf(stderr, "addBlock failed\n");
        return 1;
    }
    // The same "N_B" form that Site::prefix returns; every table file below is this prefix plus a
    // suffix and ".db".
    const QString prefix = inst + QLatin1Char('_') + block;
    BenchKit::fillTable(work, prefix + "_Timetables.db", 32, [](Table &t, int i) {
        t.setInteger(QStringLiteral("NUMERO"), i);
        t.setText(QStringLiteral("NOMBRE"), QStringLiteral("Timetable %1").arg(i));
    });
    BenchKit::fillTable(work, prefix + "_Rele.db", 10, [](Table &t, int i) {
        t.setInteger(QStringLiteral("GRUPO"), i);
        t.setText(QStringLiteral("DESCRIPCION"), QStringLiteral("Group %1").arg(i));
        t.setText(QStringLiteral("ESTADO"), QStringLiteral("On"));
        t.setBoolean(QStringLiteral("VALIDO"), true);
    });
    // Relay fields are padded to three digits: access point 7 gets door relay "007" and sensor
    // relay "107". Each HORARIO equals one of the timetable numbers 0..31 filled above.
    BenchKit::fillTable(work, prefix + "_Access.db", 32, [](Table &t, int i) {
        t.setInteger(QStringLiteral("NUMERO"), i);
        t.setText(QStringLiteral("DESCRIPCION"), QStringLiteral("Door %1").arg(i));
        t.setText(QStringLiteral("TIPO"), QStringLiteral("Audio + Video + Proximity"));
        t.setText(QStringLiteral("ABREPUERTAS_R_NUM"), QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')));
        t.setText(QStringLiteral("SENSOR_PUERTA_ABIERTA_REL"),
                  QStringLiteral("%1").arg(100 + i, 3, 10, QLatin1Char('0')));
        t.setInteger(QStringLiteral("HORARIO"), i);
    });
    // Each area sets Z0, Z3, …, Z30, which is 11 of the 32 zone flags.
    BenchKit::fillTable(work, prefix + "_Group_Zones.db", 32, [](Table &t, int i) {
        t.setInteger(QStringLiteral("NUMERO"), i);
        t.setText(QStringLiteral("DESCRIPCION"), QStringLiteral("Area %1").arg(i));
        for (int z = 0; z < 32; z += 3)
            t.setBoolean(QStringLiteral("Z%1").arg(z), true);
    });
    // P1GZ and P1H stay within 0..31, the range of the area and timetable numbers: profile 40 gets
    // 8 for both.
    BenchKit::fillTable(work, prefix + "_Profiles.db", 64, [](Table &t, int i) {
        t.setInteger(QStringLiteral("NUMERO_PERFIL"), i);
        t.setText(QStringLiteral("DESCRIPCION"), QStringLiteral("Profile %1").arg(i));
        t.setInteger(QStringLiteral("P1GZ"), i % 32);
        t.setInteger(QStringLiteral("P1H"), i % 32);
    });
    // Each lift sets the even flags A00, A02, …, A30, 16 in all; a = 4 gives "A04".
    BenchKit::fillTable(work, prefix + "_Lift.db", 8, [](Table &t, int i) {
        t.setText(QStringLiteral("DESCRIPCION"), QStringLiteral("Lift %1").arg(i));
        for (int a = 0; a < 32; a += 2)
            t.setBoolean(QStringLiteral("A%1").arg(a, 2, 10, QLatin1Char('0')), true);
    });
    {
        // The zone rows already in the table are edited one by one, each given a description built
        // from its own N_ZONA.
        Table zones(work, prefix + "_Zones.db");
        zones.open();
        for (zones.first(); !zones.eof(); zones.next()) {
            zones.edit();
            zones.setText(QStringLiteral("DESCRIPCION"),
                          QStringLiteral("Zone %1").arg(zones.integer(QStringLiteral("N_ZONA"))));
            zones.post();
        }
        Table aux(work, prefix + "_Zones_aux.db");
        aux.open();
        aux.beginTransaction();
        // Only pairs whose N_ZONA + ACCESO is a multiple of 5 get E_S_D "E": zone 3 with access 2
        // (sum 5) is marked, while zone 3 with access 1 (sum 4) is skipped.
        for (aux.first(); !aux.eof(); aux.next()) {
            if ((aux.integer(QStringLiteral("N_ZONA")) + aux.integer(QStringLiteral("ACCESO"))) % 5)
                continue;
            aux.edit();
            aux.setText(QStringLiteral("E_S_D"), QStringLiteral("E"));
            aux.post();
        }
        aux.commit();
    }

    // The editors read the private work folder from this state.
    ProgramState state;
    state.workFolder = work;
    state.askUpdateAfterEdit = false;

    QList<double> opens;
    // Seven runs. Each is timed from construction through start(16), show and one event pass, so
    // the first paint is counted. The editor is destroyed at the end of each run.
    for (int i = 0; i < 7; ++i) {
        QElapsedTimer t;
        t.start();
        TF_Accesos editor(state, inst, block);
        const bool ok = editor.start(16);
        editor.show();
        QCoreApplication::processEvents();
        opens << t.nsecsElapsed() / 1e6;
        // The check comes after the time is taken, so it is not counted; a wrong record count ends
        // the benchmark.
        if (!ok || editor.table()->recordCount() != 32) {
            std::fprintf(stderr, "access editor did not open\n");
            return 1;
        }
        editor.hide();
    }
    // The median of seven runs is the fourth smallest.
    std::printf("open access point editor (32 access points): median %.1f ms (target <= 150)\n", median(opens));

    QList<double> profileOpens;
    for (int i = 0; i < 7; ++i) {
        QElapsedTimer t;
        t.start();
        TF_Perf2 editor(state, inst, block);
        const bool ok = editor.start();
        editor.show();
        QCoreApplication::processEvents();
        profileOpens << t.nsecsElapsed() / 1e6;
        // Opening counts as correct only with one top-level tree item per profile, 64 in all.
        if (!ok || editor.profilesTree()->topLevelItemCount() != 64) {
            std::fprintf(stderr, "profile editor did not open\n");
            return 1;
        }
        editor.hide();
    }
    std::printf("open profile editor (64 profiles, 32 areas): median %.1f ms (target <= 150)\n", median(profileOpens));

    // Fifteen saves on one editor. Wall time and processor time are kept apart, so the disk's
    // confirmation waits show as the difference between them.
    QList<double> saves;
    QList<double> saveCpu;
    {
        TF_Accesos editor(state, inst, block);
        editor.start(16);
        // The editor owns this table. Nothing here moves its cursor, so all fifteen saves rewrite
        // the same row.
        Table *t = editor.table();
        for (int i = 0; i < 15; ++i) {
            QElapsedTimer timer;
            timer.start();
            const double cpu = cpuMs();
            t->edit();
            // Unpadded door relay values: i = 0 writes "200".
            t->setText(QStringLiteral("ABREPUERTAS_R_NUM"), QStringLiteral("%1").arg(200 + i));
            t->setText(QStringLiteral("SENSOR_PUERTA_ABIERTA_REL"),
                       i % 2 ? QStringLiteral("3F") : QStringLiteral("%1").arg(300 + i));
            t->post();
            saves << timer.nsecsElapsed() / 1e6;
            saveCpu << cpuMs() - cpu;
        }
        // Set just before the block ends and the editor is destroyed.
        editor.setUpdatePromptShown(false);
    }
    std::printf(
        "save access point with both relays (usage rewritten): median %.1f ms, processor %.1f ms (target <= 20)\n",
        median(saves), median(saveCpu));

    QList<double> closes;
    QList<double> closeCpu;
    for (int i = 0; i < 5; ++i) {
        // An access point deleted and another added each round, so the
        // refresh has rows to hide and rows to show.
        {
            // Round i deletes access point 31 − i, so rounds 0 to 4 remove 31 down to 27. When no
            // row is found, nothing is deleted. The table is closed at the end of this scope,
            // before the editor opens it.
            Table a(work, prefix + "_Access.db");
            a.open();
            if (a.locate({QStringLiteral("NUMERO")}, {31 - i}))
                a.deleteRecord();
        }
        TF_Accesos editor(state, inst, block);
        editor.start();
        editor.show();
        // The timer starts after show, so only close() is timed.
        QElapsedTimer t;
        t.start();
        const double cpu = cpuMs();
        editor.close();
        closes << t.nsecsElapsed() / 1e6;
        closeCpu << cpuMs() - cpu;
    }
    std::printf("close access point editor (membership refresh, lift cleaning): median %.1f ms, processor %.1f ms "
                "(target <= 200)\n",
                median(closes), median(closeCpu));
    // Always 0 here; the targets are only printed.
    return 0;
}
