// Relay and sensor editor figures on a full block (ten relay groups, ten
// sensor groups of every type, every description filled, 2,000 usage rows):
// opening each window, and the relationship list of the usage rows.
#include "BenchKit.h"
#include "editors/UsageListing.h"
#include "editors/ui/DeviceViews.h"
#include "editors/ui/F_Nuevo_R.h"
#include "editors/ui/F_Rel.h"
#include "editors/ui/F_Rele_Desc.h"
#include "editors/ui/F_Sens.h"
#include "editors/ui/F_Sensor_T.h"
#include "frame/Lang.h"
#include "frame/ProgramState.h"
#include "store/engine/Table.h"

#include <QApplication>

#include <cstdio>
#include <functional>

namespace {

// Every figure is the median of seven runs, which is the fourth smallest.
constexpr int kRuns = 7;

// There is no untimed step, so a window that is local to `work` is also destroyed inside the time.
double measure(const std::function<void()> &work)
{
    return BenchKit::medianMs(kRuns, work);
}

// Rewrites the description of every row already in the table in one transaction: row n gets
// "Device n of the north wing", with n taken from recordNumber.
void fillDescriptions(const QString &folder, const QString &file)
{
    Table t(folder, file);
    t.open();
    t.beginTransaction();
    for (t.first(); !t.eof(); t.next()) {
        t.edit();
        t.setText(QStringLiteral("DESCRIPCION"), QStringLiteral("Device %1 of the north wing").arg(t.recordNumber()));
        t.post();
    }
    t.commit();
}

// WHO cycles through 0..63 and ITEM through 0..6. DEVICE is (i × 37) mod 1000, padded to three
// digits: i = 2 gives "074" and i = 30 gives 1110 mod 1000 = "110".
void fillUsage(const QString &folder, const QString &file, int rows)
{
    BenchKit::fillTable(folder, file, rows, [](Table &t, int i) {
        t.setText(QStringLiteral("WHO"), QString::number(i % 64));
        t.setText(QStringLiteral("ITEM"), QString::number(i % 7));
        t.setText(QStringLiteral("DEVICE"), QStringLiteral("%1").arg((i * 37) % 1000, 3, 10, QLatin1Char('0')));
    });
}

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
    {
        Table relays(work, prefix + QStringLiteral("_Rele.db"));
        relays.open();
        Table sensors(work, prefix + QStringLiteral("_Sensor.db"));
        sensors.open();
        // The seven distinct sensor types, with 2, 9 and 5 used twice; they are the same seven
        // that the type editors are opened with below.
        const int types[] = {1, 2, 9, 6, 7, 4, 5, 2, 9, 5};
        for (int g = 0; g < 10; ++g) {
            relays.append();
            relays.setInteger(QStringLiteral("GRUPO"), g);
            relays.setText(QStringLiteral("DESCRIPCION"), QStringLiteral("Relay group %1").arg(g));
            // Odd groups are On, even groups are Off, and only group 3 is not valid.
            relays.setText(QStringLiteral("ESTADO"), g % 2 ? QStringLiteral("On") : QStringLiteral("Off"));
            relays.setInteger(QStringLiteral("TIEMPO"), g * 10);
            relays.setBoolean(QStringLiteral("VALIDO"), g != 3);
            relays.post();
            sensors.append();
            sensors.setInteger(QStringLiteral("GRUPO"), g);
            sensors.setText(QStringLiteral("DESCRIPCION"), QStringLiteral("Sensors %1").arg(g));
            sensors.setInteger(QStringLiteral("TIPO"), types[g]);
            // The group digit written three times: group 4 gets "444".
            sensors.setText(QStringLiteral("N2"), QStringLiteral("%1%1%1").arg(g));
            sensors.post();
        }
    }
    fillDescriptions(work, prefix + QStringLiteral("_Rele_Descripcion.db"));
    fillDescriptions(work, prefix + QStringLiteral("_Sensor_Desc.db"));
    fillUsage(work, prefix + QStringLiteral("_Who_Item.db"), 2000);
    fillUsage(work, prefix + QStringLiteral("_Who_ItemS.db"), 2000);

    ProgramState state;
    state.workFolder = work;
    state.installationName = inst;
    state.askUpdateAfterEdit = false;

    std::printf("block: 10 relay groups, 10 sensor groups, 1000 + 1000 descriptions, 2000 + 2000 usage rows\n");
    // Prints the name left-aligned to 44 columns beside its reference; no comparison is made.
    const auto report = [](const char *what, double ms, double target) {
        std::printf("%-44s median %7.1f ms   reference <= %.0f ms\n", what, ms, target);
    };
    report("open relay window (groups, map, listing)", measure([&] {
        TF_Rel w(state, inst, block);
        w.selectGroup(QStringLiteral("1"));
        w.show();
        QApplication::processEvents();
    }), 150);
    report("open relay group editor", measure([&] {
        TF_Nuevo_R w(state, inst, block);
        w.openTable();
        w.show();
        QApplication::processEvents();
        // Called after the event pass but still inside the timed work.
        w.setReadOnly(true);
    }), 150);
    for (const auto &[name, side] : {std::pair{"open relay descriptions (1000 rows)", UsageListing::Side::Relays},
                                     std::pair{"open sensor descriptions (1000 rows)", UsageListing::Side::Sensors}})
        report(name, measure([&, side = side] {
            TF_Rele_Desc w(state, inst, block, side);
            w.openTable();
            w.show();
            QApplication::processEvents();
            w.setReadOnly(true);
        }), 150);
    report("open sensor window (types, groups, map)", measure([&] {
        TF_Sens w(state, inst, block);
        w.select(0, QStringLiteral("2"));
        w.show();
        QApplication::processEvents();
    }), 150);
    for (const int type : {1, 2, 9, 6, 7, 4, 5}) {
        // Kept as a QByteArray so that constData stays valid for the whole report call.
        const QByteArray name = QStringLiteral("open sensor type %1 editor").arg(type).toLatin1();
        report(name.constData(), measure([&] {
            TF_Sensor_T w(state, inst, block, type);
            w.openTable();
            w.show();
            QApplication::processEvents();
            w.setReadOnly(true);
        }), 150);
    }
    for (const auto &[name, side] : {std::pair{"relationship list, relays (2000 rows)", UsageListing::Side::Relays},
                                     std::pair{"relationship list, sensors (2000 rows)", UsageListing::Side::Sensors}}) {
        report(name, measure([&, side = side] {
            using namespace UsageListing;
            // Reads the usage rows in device order, then splits them against the defined groups.
            // Every one of the 2000 rows must land in either list; a loss is only printed and does
            // not stop the timing or change the exit code.
            const Listing l = build(read(work, prefix, side, Order::Device), definedGroups(work, prefix, side), Order::Device);
            if (l.defined.size() + l.undefined.size() != 2000)
                std::fprintf(stderr, "listing lost rows\n");
        }), 100);
    }
    {
        // One window serves all seven runs, so only view() is timed and not the window's
        // construction.
        TF_Rel w(state, inst, block);
        report("relationship list shown in the relay window", measure([&] { w.usage()->view(); }), 100);
        w.setResult(0);
    }
    return 0;
}
