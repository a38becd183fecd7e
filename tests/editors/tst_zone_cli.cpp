// veltrona-cli item on the zones and their membership, through the real
// executable: the zone's relay and its usage row, the refusals on stderr
// with their exit codes, and the directions that exclude each other.
#include "frame/Lang.h"
#include "store/engine/Table.h"
#include "support/TestPaths.h"

#include <QProcess>
#include <QtTest>

// initTestCase runs once, so the test shares a single site with its block "North" and access point
// 17.
class TestZoneCli : public QObject {
    Q_OBJECT

    TestFolders m_folders;
    QString m_site;

    struct Run {
        int code;
        QString out;
        QString err;
    };

    // Runs the cli's item command in a separate process, pointed at the test's config and system
    // folders, and waits up to 60 seconds for it to finish.
    Run item(const QStringList &args)
    {
        QProcess p;
        p.start(TestPaths::cliExecutable(),
                QStringList{"--config-dir", m_folders.configDir(), "--system-dir", m_folders.systemDir(), "item"} + args);
        p.waitForFinished(60000);
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }

    QString stored(const QString &suffix, const QStringList &keyFields, const QVariantList &key, const QString &field)
    {
        Table t(m_folders.workDir(), "Site_North" + suffix + ".db");
        t.open();
        return t.locate(keyFields, key) ? t.text(field) : QStringLiteral("<none>");
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_folders.isValid(), qPrintable(m_folders.error()));
        QVERIFY(Lang::open(Lang::filePath(), QStringLiteral("ENGLISH")));
        m_site = m_folders.workDir() + "Site.axo";
        QProcess p;
        const QStringList common{"--config-dir", m_folders.configDir(), "--system-dir", m_folders.systemDir()};
        // Both setup commands must exit with code 0 before any item call can work on the site.
        for (const QStringList &args : {QStringList{"installation", "create", m_site},
                                        QStringList{"block", "add", m_site, "North", "--code", "1", "--type", "1"}}) {
            p.start(TestPaths::cliExecutable(), common + args);
            QVERIFY(p.waitForFinished(60000));
            QCOMPARE(p.exitCode(), 0);
        }
        // Access point 17 must exist for the membership keys used later; 18 is left absent on
        // purpose.
        Table access(m_folders.workDir(), "Site_North_Access.db");
        access.open();
        access.append();
        access.setInteger("NUMERO", 17);
        access.setText("DESCRIPCION", "Gate");
        access.post();
    }

    void zonesAndMembership()
    {
        // RELE=7 is stored zero-filled as "007", and the zone's relay use is recorded as usage
        // kind 0 with WHO 5.
        Run r = item({"set", m_site, "North", "Zones", "05", "DESCRIPCION=Hall", "RELE=7"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(stored("_Zones", {"N_ZONA"}, {5}, "RELE"), QStringLiteral("007"));
        QCOMPARE(stored("_Who_Item", {"DEVICE", "ITEM"}, {"007", "0"}, "WHO"), QStringLiteral("5"));
        r = item({"show", m_site, "North", "Zones", "05"});
        // show prints the zone's fields separated by tabs.
        QVERIFY2(r.code == 0 && r.out.contains("5\tHall\t\t007\t"), qPrintable(r.out + r.err));

        // Adding a zone number that already exists is refused with exit code 1 and the
        // F_Zona_FIXED text on stderr.
        r = item({"add", m_site, "North", "Zones", "N_ZONA=05", "DESCRIPCION=Again"});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(Lang::text("F_Zona_FIXED")), qPrintable(r.err));
        // delete is also refused with exit code 1, and the zone keeps its description.
        r = item({"delete", m_site, "North", "Zones", "05"});
        QCOMPARE(r.code, 1);
        QCOMPARE(stored("_Zones", {"N_ZONA"}, {5}, "DESCRIPCION"), QStringLiteral("Hall"));
        // Exit code 2 is distinct from the refusals with code 1; a three-part key below gets the
        // same code 2.
        r = item({"set", m_site, "North", "Zones", "05", "CAPACIDAD=123456"});
        QCOMPARE(r.code, 2);

        // Zones_aux keys are "zone,access", so this row joins zone 5 to access point 17.
        r = item({"set", m_site, "North", "Zones_aux", "05,17", "E_S_D=E", "PARENT=Self", "T=120", "L=200"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(stored("_Zones_aux", {"N_ZONA", "ACCESO"}, {5, 17}, "E_S_D"), QStringLiteral("E"));
        // Direction D for access point 17 in zone 6 is refused. The message names the conflicting
        // zone as " :05", and the existing row keeps its "X".
        r = item({"set", m_site, "North", "Zones_aux", "06,17", "E_S_D=D"});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(Lang::text("F_Zona_MENSA05") + " :05"), qPrintable(r.err));
        QCOMPARE(stored("_Zones_aux", {"N_ZONA", "ACCESO"}, {6, 17}, "E_S_D"), QStringLiteral("X"));
        r = item({"set", m_site, "North", "Zones_aux", "05,18", "E_S_D=S"});
        QCOMPARE(r.code, 1); // access point 18 does not exist
        r = item({"set", m_site, "North", "Zones_aux", "5,17,1", "E_S_D=S"});
        QCOMPARE(r.code, 2);
    }
};

QTEST_GUILESS_MAIN(TestZoneCli)
#include "tst_zone_cli.moc"
