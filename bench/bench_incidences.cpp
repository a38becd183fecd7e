// Incidence registering: the whole pipeline of one incidence, the live list
// holding 100,000 rows, and the viewer on a log table of 100,000 rows.
#include "BenchKit.h"
#include "common/FactoryCodes.h"
#include "frame/ProgramState.h"
#include "incidences/IncidenceMonitor.h"
#include "incidences/ui/F_INCID.h"
#include "incidences/ui/F_Incidences_MORE00.h"
#include "incidences/ui/IncidenceListModel.h"
#include "link/CuCommands.h"
#include "link/Link.h"
#include "platform/SimulatedPort.h"
#include "sim/SimBus.h"
#include "sim/SimCentralUnit.h"
#include "store/engine/Table.h"
#include "support/IncidenceFixture.h"
#include "support/TestPaths.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>

#include <algorithm>
#include <cstdio>
#include <ctime>

using namespace IncidenceFixture;

namespace {

// A varied stream: users of the block of 1020 users, sensors, relays,
// messages, doors, codes.
QByteArray record(int i)
{
    const QByteArray date = QByteArray::fromHex("080626140" "5");
    const int user = 1 + (i * 37) % 1020;
    switch (i % 6) {
    case 0: return char(3) + date + QByteArray::fromHex("0102") + char(0) + char(user >> 8) + char(user & 0xFF);
    case 1: return char(4) + date + QByteArray::fromHex("A123");
    case 2: return char(5) + date + QByteArray::fromHex("B007");
    case 3: return char(4) + date + QByteArray::fromHex("000107");
    case 4: return char(7) + date + QByteArray::fromHex("0103");
    default: return char(17) + date + QByteArray::fromHex("0102313233343536");
    }
}

using BenchKit::median;

} // namespace

int main(int argc, char **argv)
{
    // Without a platform set, the offscreen platform lets the windows below be created and drawn
    // with no display. A platform already chosen in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The optional first argument sets how many incidences go through the pipeline; without it the
    // count is 20000. QByteArray::toInt gives 0 for text that is not a number.
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 20000;
    TestFolders folders;
    if (!folders.isValid()) {
        std::fprintf(stderr, "folders: %s\n", qPrintable(folders.error()));
        return 1;
    }
    const QString work = folders.workDir();
    QElapsedTimer setup;
    setup.start();
    // Per the fixture line printed below, this builds 2 blocks with 1020 users in the work folder.
    // The rules and the monitor added afterwards rely on this installation.
    create(work, 1020);
    // 50 rules; one of them fires now and then (no e-mail).
    for (int r = 0; r < 49; ++r)
        addRule(work, {QStringLiteral("Rule %1").arg(r), QStringLiteral("never %1").arg(r), {}, {}, {}, false, {}, 0});
    // Only this fiftieth rule fills the third field and ends with 1, while the 49 above leave both
    // empty or 0. It is the rule that the warningFired counter can see firing.
    addRule(work, {QStringLiteral("Garage"), {}, QStringLiteral("00/007"), {}, {}, false, {}, 1});
    std::printf("fixture: 2 blocks, 1020 users, 50 warning rules in %lld ms\n", static_cast<long long>(setup.elapsed()));

    // --- the pipeline, headless ------------------------------------------------------
    SimBus bus;
    // Unit 0 is the only unit on the bus. The same unit number is passed to setPresent, pcOn and
    // each handleIncidence call.
    bus.addUnit(0);
    Link link;
    link.settings().Sys_Port = QStringLiteral("sim");
    // Every port the link opens is a SimulatedPort on this bus, whatever name it is given. The
    // lambda holds bus by reference, and bus is declared before link, so it is destroyed after it.
    link.setPortFactory([&bus](const QString &) { return std::make_unique<SimulatedPort>(&bus); });
    CuCommands commands(link);
    commands.setIncidencePassword(QString::fromLatin1(FactoryCodes::kRegistering));
    IncidenceMonitor monitor(link, commands);
    monitor.setInstallation(work, Paths::systemDir(), kInstallation, blocks());
    monitor.setPresent({0});
    IncidenceListModel list;
    // Each row the monitor produces is appended to a list model. Because of this, the pipeline
    // figure includes building a list row.
    QObject::connect(&monitor, &IncidenceMonitor::rowAdded, &list, [&list](const IncidenceRow &r) { list.append(r); });
    int warnings = 0;
    QObject::connect(&monitor, &IncidenceMonitor::warningFired, [&warnings] { ++warnings; });
    // The session must be opened before records are fed in. If it fails, the program exits with 1
    // before any timing.
    if (!monitor.pcOn(0)) {
        std::fprintf(stderr, "PC-ON failed\n");
        return 1;
    }
    QElapsedTimer clock;
    clock.start();
    // Counts the returned rows whose desc is not empty, printed as "named".
    int named = 0;
    for (int i = 0; i < count; ++i)
        named += monitor.handleIncidence(record(i), 0).desc.isEmpty() ? 0 : 1;
    // Wall-clock nanoseconds become seconds. The rate is count / seconds, so 20000 records in 4 s
    // print 5000 incidences/s.
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    // The pipeline monitor is stopped before the window part starts.
    monitor.stop();
    std::printf("pipeline (decode, lookups in 1020 users, list row, registering-file line flushed, log-table row, "
                "50 warning rules): %d incidences in %.2f s = %.0f incidences/s (target >= 2000); %d named, %d warnings\n",
                count, seconds, count / seconds, named, warnings);

    // --- the live list with 100,000 rows ------------------------------------------------
    // A flood of rows 1 ms apart (1,000 incidences/s): the processor time
    // the list takes per added row (model, selection, scrolling, drawing,
    // on every thread), measured at the start and with 100,000 rows.
    ProgramState state;
    state.workFolder = work;
    state.systemFolder = Paths::systemDir();
    // This second monitor is never given an installation or pcOn. The window is built on it, and
    // rows are emitted straight on it, so the list figures exclude any decoding.
    IncidenceMonitor idle(link, commands);
    TF_INCID window(state, idle);
    window.show();
    // Lets the window finish showing before any row or timer starts.
    QCoreApplication::processEvents();
    IncidenceRow row;
    row.dateTime = QStringLiteral("08/06/26 14:05");
    row.event = QStringLiteral("User access");
    row.info = QStringLiteral("01/02 User 00/00042");
    row.desc = QStringLiteral("ALICE SMITH");
    row.icon = 2;
    // The optional second argument sets the final row count. kMeasured is half of it, capped at
    // 2000: 100000 gives 2000 and 3000 gives 1500.
    const int kRows = argc > 2 ? QByteArray(argv[2]).toInt() : 100000;
    const int kMeasured = std::min(2000, kRows / 2);
    int added = 0;
    auto addRow = [&] {
        // The sort key is the running count, zero-padded to five digits, modulo 100000. For
        // example, 42 gives "00042" and 100000 wraps to "00000".
        row.sort = QStringLiteral("%1").arg(++added % 100000, 5, 10, QLatin1Char('0'));
        emit idle.rowAdded(row);
    };
    // Returns the processor time of the whole process, every thread included, in ms, rather than
    // wall time. The idle 1 ms waits in flood therefore add almost nothing to the figure.
    auto cpuMs = [] {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
    };
    // After each row a local event loop runs until a 1 ms timer fires, so the window handles its
    // events between rows as it would in a live flood. The final flush and processEvents charge
    // any deferred work to the same total, which is then divided by rows.
    auto flood = [&](int rows) {
        const double start = cpuMs();
        for (int i = 0; i < rows; ++i) {
            addRow();
            QEventLoop pause;
            QTimer::singleShot(1, &pause, &QEventLoop::quit);
            pause.exec();
        }
        window.flushRows();
        QCoreApplication::processEvents();
        return (cpuMs() - start) / rows;
    };
    // One drawing of the list after one new row, whatever it holds.
    auto drawing = [&] {
        // Each of the 20 samples adds one row, then flushes and forces a synchronous repaint of
        // the viewport. Each sample is wall time in ms, and the median is returned.
        QList<double> times;
        for (int i = 0; i < 20; ++i) {
            addRow();
            // The pipeline timer is reused here as a stopwatch.
            clock.restart();
            window.flushRows();
            window.list()->viewport()->repaint();
            times << double(clock.nsecsElapsed()) / 1e6;
        }
        return median(times);
    };
    // The order matters. First come kMeasured rows into an almost empty list, then 20 drawings,
    // then an unpaused fill, then kMeasured rows near kRows, then 20 more drawings. Both row
    // measurements therefore face the same 1 ms pacing at different list sizes.
    const double perRowEmpty = flood(kMeasured);
    const double drawEmpty = drawing();
    clock.restart();
    // Rows are added with no pause until only kMeasured remain to reach kRows. This part is timed
    // in wall ms as "filling".
    while (added < kRows - kMeasured)
        addRow();
    window.flushRows();
    QCoreApplication::processEvents();
    const double filling = double(clock.nsecsElapsed()) / 1e6;
    const double perRow = flood(kMeasured);
    const double drawFull = drawing();
    std::printf("live list, rows 1 ms apart: %.3f ms per added row at %d rows (target <= 1 ms), %.3f ms per added row "
                "into an empty list; one drawing %.2f ms at %d rows, %.2f ms near empty; %d rows filled in %.0f ms\n",
                perRow, window.model()->rowCount(), perRowEmpty, drawFull, window.model()->rowCount(), drawEmpty,
                kRows - 2 * kMeasured, filling);
    // The list window is hidden before the viewer part begins.
    window.hide();

    // --- the viewer on a 100,000-row log table -------------------------------------------
    IncidenceLog log;
    log.setFolders(work, Paths::systemDir());
    const QDateTime at(QDate(2026, 6, 8), QTime(3, 0));
    // Opening and closing the registering log at the same instant gives a table. Its folder and
    // name are then filled directly through Table below.
    log.open(IncidenceLog::Registering, at);
    log.close(at);
    {
        Table t(log.recFolder(), log.tableName());
        t.open();
        // A single transaction wraps all kRows appends, committed once after the loop.
        t.beginTransaction();
        static const char *const events[] = {"User access", "Door opened", "Door forced", "Sensor alarm", "Relay activated"};
        for (int i = 0; i < kRows; ++i) {
            t.append();
            // Timestamps advance one second per row from 03:00, so row 3600 carries 04:00.
            t.setText(QStringLiteral("FECHA"), IncidenceLog::fechaText(at.addSecs(i)));
            // The five event texts repeat in turn, so each one appears on kRows / 5 rows.
            t.setText(QStringLiteral("EVENTO"), QLatin1String(events[i % 5]));
            // For example, i = 1025 gives 1025 % 64 = 1, 1025 % 32 = 1 and 1025 % 1020 = 5, which
            // produces "01/01 User 00/00005".
            t.setText(QStringLiteral("INFO"), QStringLiteral("%1/%2 User 00/%3").arg(i % 64, 2, 10, QLatin1Char('0')).arg(i % 32, 2, 10, QLatin1Char('0')).arg(i % 1020, 5, 10, QLatin1Char('0')));
            // For the same i = 1025 this gives "USER 0005". The padding to four digits keeps the
            // numbers sorting in text order.
            t.setText(QStringLiteral("DESC"), QStringLiteral("USER %1").arg(i % 1020, 4, 10, QLatin1Char('0')));
            t.post();
        }
        t.commit();
    }
    TF_Incidences_MORE00 viewer(state);
    viewer.show();
    QList<double> opens, filters, orders;
    // Each of the three runs reopens the table, so every filter and order timing starts from a
    // fresh open. The medians take the middle of the three.
    for (int run = 0; run < 3; ++run) {
        clock.restart();
        viewer.openTable(log.tablePath());
        QCoreApplication::processEvents();
        opens << double(clock.nsecsElapsed()) / 1e6;
        viewer.fieldBox()->setCurrentIndex(2); // Event
        viewer.valueEdit()->setText(QStringLiteral("DOOR"));
        clock.restart();
        viewer.B_APPLYClick();
        QCoreApplication::processEvents();
        filters << double(clock.nsecsElapsed()) / 1e6;
        clock.restart();
        // The order is applied on top of the Event=DOOR filter set just before.
        viewer.setOrder(2); // Event
        QCoreApplication::processEvents();
        orders << double(clock.nsecsElapsed()) / 1e6;
    }
    // The row count printed is read after the last run, that is, from the filtered and ordered
    // grid.
    std::printf("viewer on %d rows: open median %.0f ms (target <= 1000), filter Event=DOOR median %.0f ms "
                "(target <= 300, %d rows pass), order by Event median %.0f ms\n",
                kRows, median(opens), median(filters), viewer.grid()->model()->rowCount(), median(orders));
    return 0;
}
