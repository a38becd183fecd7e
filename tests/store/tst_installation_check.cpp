// The check for leftovers of interrupted operations: what it finds in a work
// folder, what it repairs and what it leaves alone; veltrona-cli
// `installation check`; deleting a block whose delete was interrupted, and
// deleting a block that names tables another block names too.
#include "editors/InstallationOpening.h"
#include "frame/Lang.h"
#include "platform/Paths.h"
#include "store/InstallationCheck.h"
#include "store/InstallationFile.h"
#include "store/InstallationStore.h"
#include "store/InstallationTree.h"
#include "store/SharedTables.h"
#include "store/StoreLock.h"
#include "store/StoreTexts.h"
#include "store/TableFamilies.h"
#include "support/TestPaths.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <memory>

using namespace InstallationStore;

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Every file below `root` with its bytes.
QMap<QString, QByteArray> snapshot(const QString &root)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(path.mid(root.size()), readAll(path));
    }
    return files;
}

QList<InstallationCheck::Finding::Kind> kinds(const InstallationCheck::Report &report)
{
    QList<InstallationCheck::Finding::Kind> out;
    for (const auto &f : report.findings)
        out << f.kind;
    return out;
}

} // namespace

class TestInstallationCheck : public QObject {
    Q_OBJECT

    std::unique_ptr<TestFolders> m_folders;
    QString m_work;

    void makeBlock(const QString &installation, const QString &name, int code, Components::Flags flags = {true})
    {
        QVERIFY2(addBlock(m_work, installation, {name, code, 1, flags}), qPrintable(name));
    }
    void makeInstallation(const QString &name)
    {
        QVERIFY(createInstallation(m_work, name, Connection::Local, QString(), QString()));
    }
    QString tree(const QString &installation) const
    {
        return QString::fromUtf8(readAll(InstallationTree::vocabularyPath(m_work, installation)));
    }
    QStringList files(const QString &pattern) const { return QDir(m_work).entryList({pattern}, QDir::Files); }

private slots:
    void initTestCase()
    {
        m_folders = std::make_unique<TestFolders>();
        QVERIFY2(m_folders->isValid(), qPrintable(m_folders->error()));
        QVERIFY(Lang::open(Lang::filePath(), QStringLiteral("ENGLISH")));
    }
    void init()
    {
        static int round = 0;
        m_work = m_folders->root() + QStringLiteral("work%1/").arg(++round);
        QVERIFY(QDir().mkpath(m_work));
    }

    // Temporary files go, tables of no block (of no installation) go into
    // Recovered, tree files that disagree are rebuilt; the tables of other
    // installations, and of an installation whose file cannot be read, stay.
    void findsAndRepairs()
    {
        makeInstallation(QStringLiteral("Site"));
        makeBlock(QStringLiteral("Site"), QStringLiteral("North"), 1);
        makeBlock(QStringLiteral("Site"), QStringLiteral("South"), 2);
        makeInstallation(QStringLiteral("Other"));
        makeBlock(QStringLiteral("Other"), QStringLiteral("Far"), 3);
        // Another installation whose name begins like a block of Site: its
        // tables are no orphans of Site.
        makeInstallation(QStringLiteral("Site_North_X"));

        // Leftovers: temporary files of a copy and a rewrite, a journal of a
        // table that is gone, a block whose record was never written, an
        // installation whose file was never written, a tree that lost a block
        // and a component flag the tree does not show.
        QVERIFY(writeFile(m_work + QStringLiteral("Site_North_Users.db.copying"), "x"));
        QVERIFY(writeFile(m_work + QStringLiteral("Site.axo.tmp-Ab12Cd"), "x"));
        QVERIFY(writeFile(m_work + QStringLiteral("Site_Gone_Users.db-journal"), "x"));
        TableFamilies::copyBlockTables(m_work, QStringLiteral("Site_North"), m_work, QStringLiteral("Site_Ghost"));
        QVERIFY(QFile::copy(m_work + QStringLiteral("Other_Port.db"), m_work + QStringLiteral("Dup_Port.db")));
        QVERIFY(QFile::copy(m_work + QStringLiteral("Other_TREE"), m_work + QStringLiteral("Dup_TREE")));
        InstallationTree t = InstallationTree::read(m_work, QStringLiteral("Site"));
        t.removeBlock(QStringLiteral("South"));
        t.write(m_work, QStringLiteral("Site"));
        SharedTables::setComponent(m_work, QStringLiteral("Site_North"), QStringLiteral("GUD"), true);
        // An installation file that cannot be read, and a table named after it.
        QVERIFY(writeFile(m_work + QStringLiteral("Bad.axo"), QByteArray(100, 'x')));
        QVERIFY(QFile::copy(m_work + QStringLiteral("Site_North_Users.db"), m_work + QStringLiteral("Bad_Lost_Users.db")));

        const auto before = snapshot(m_work);
        const InstallationCheck::Report found = InstallationCheck::run(m_work, QStringLiteral("Site"), false);
        QCOMPARE(snapshot(m_work), before); // reporting changes nothing
        QVERIFY(!found.settled());
        QCOMPARE(found.findings.count(), 3 + 41 + 2 + 1 + 1);
        QCOMPARE(kinds(found).count(InstallationCheck::Finding::Temporary), 3);
        QCOMPARE(kinds(found).count(InstallationCheck::Finding::Orphan), 41 + 2);
        QCOMPARE(kinds(found).count(InstallationCheck::Finding::Kept), 1);
        QCOMPARE(kinds(found).last(), InstallationCheck::Finding::Tree);
        QVERIFY(found.lines().contains(
            Lang::text(QStringLiteral("STORE_CHECK_ORPHAN")) + QStringLiteral(" Site_Ghost_Users")));

        // The opening of the installation repairs and says what it found.
        const InstallationOpening opening = InstallationOpening::read(m_work + QStringLiteral("Site.axo"));
        QVERIFY(opening.recovery.startsWith(Lang::text(QStringLiteral("STORE_CHECK_FOUND"))));
        QVERIFY(opening.recovery.contains(Lang::text(QStringLiteral("STORE_CHECK_TREE_REBUILT"))));
        QVERIFY(files(QStringLiteral("*.copying")).isEmpty());
        QVERIFY(files(QStringLiteral("*.tmp-*")).isEmpty());
        QVERIFY(files(QStringLiteral("*-journal")).isEmpty());
        QVERIFY(files(QStringLiteral("Site_Ghost_*")).isEmpty());
        QVERIFY(files(QStringLiteral("Dup_*")).isEmpty());
        const QString recovered = m_work + QStringLiteral("Recovered/");
        QCOMPARE(readAll(recovered + QStringLiteral("Site_Ghost_Users.db")), before.value(QStringLiteral("Site_Ghost_Users.db")));
        QCOMPARE(readAll(recovered + QStringLiteral("Dup_TREE")), before.value(QStringLiteral("Dup_TREE")));
        // Everything that belongs somewhere is as it was.
        const auto after = snapshot(m_work);
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            const QString &name = it.key();
            if (name.startsWith(QLatin1String("Site_Ghost_")) || name.startsWith(QLatin1String("Dup_"))
                || name.endsWith(QLatin1String(".copying")) || name.contains(QLatin1String(".tmp-"))
                || name.endsWith(QLatin1String("-journal")) || name.startsWith(QLatin1String("Site_TREE")))
                continue;
            QVERIFY2(after.value(name) == it.value(), qPrintable(name));
        }
        // The tree lists both blocks again, North with its guard units.
        QCOMPARE(opening.tree.root().children.size(), 2);
        QVERIFY(tree(QStringLiteral("Site")).contains(QStringLiteral("\tSouth\r\n")));
        QCOMPARE(InstallationTree::read(m_work, QStringLiteral("Site")).block(QStringLiteral("North"))->children,
                 (QList<TreeNode>{TreeNode(QStringLiteral("ACC")), TreeNode(QStringLiteral("GUA"))}));

        // Once repaired, only the unreadable installation is left to report;
        // without it the folder is clean.
        QCOMPARE(kinds(InstallationCheck::run(m_work, QStringLiteral("Site"), true)),
                 QList<InstallationCheck::Finding::Kind>{InstallationCheck::Finding::Kept});
        QVERIFY(QFile::remove(m_work + QStringLiteral("Bad.axo")));
        QVERIFY(QFile::remove(m_work + QStringLiteral("Bad_Lost_Users.db")));
        QVERIFY(InstallationCheck::run(m_work, QStringLiteral("Site"), true).clean());

        // A second recovery of the same names goes into a folder of its own.
        QVERIFY(QFile::copy(m_work + QStringLiteral("Other_Port.db"), m_work + QStringLiteral("Dup_Port.db")));
        QVERIFY(InstallationCheck::run(m_work, QStringLiteral("Other"), true).settled());
        QVERIFY(QFile::exists(recovered + QStringLiteral("2/Dup_Port.db")));
    }

    // veltrona-cli installation check: 0 when clean or repaired, 1 when
    // something found is left (without --repair, or a file that cannot be read).
    void cliExitCodes()
    {
        makeInstallation(QStringLiteral("Site"));
        const QString site = m_work + QStringLiteral("Site.axo");
        const auto check = [&](const QStringList &args, QString *out = nullptr) {
            QProcess p;
            p.start(TestPaths::cliExecutable(), QStringList{QStringLiteral("--config-dir"), m_folders->configDir(),
                                                            QStringLiteral("--system-dir"), m_folders->systemDir(),
                                                            QStringLiteral("installation"), QStringLiteral("check")}
                                                    + args);
            p.waitForFinished(60000);
            if (out)
                *out = QString::fromUtf8(p.readAllStandardOutput());
            return p.exitCode();
        };
        QString out;
        QCOMPARE(check({site}, &out), 0);
        QCOMPARE(out.trimmed(), Lang::text(QStringLiteral("STORE_CHECK_CLEAN")));
        QVERIFY(writeFile(m_work + QStringLiteral("Site_TREE.tmp-Zz99Yy"), "x"));
        QCOMPARE(check({site}, &out), 1);
        QCOMPARE(out.trimmed(), Lang::text(QStringLiteral("STORE_CHECK_TEMP")) + QStringLiteral(" Site_TREE.tmp-Zz99Yy"));
        QVERIFY(QFile::exists(m_work + QStringLiteral("Site_TREE.tmp-Zz99Yy")));
        QCOMPARE(check({site, QStringLiteral("--repair")}, &out), 0);
        QCOMPARE(out.trimmed(),
                 Lang::text(QStringLiteral("STORE_CHECK_TEMP_REMOVED")) + QStringLiteral(" Site_TREE.tmp-Zz99Yy"));
        QCOMPARE(check({site}), 0);
        QCOMPARE(check({m_work + QStringLiteral("Missing.axo"), QStringLiteral("--repair")}), 1);
        QCOMPARE(check({}), 2);
    }

    // While one program works in a folder (here: holds its lock), a command
    // on the same folder waits, so the check never meets the files of an
    // operation in progress.
    void operationsTakeTurns()
    {
        makeInstallation(QStringLiteral("Site"));
        QProcess p;
        {
            const StoreLock lock(m_work);
            p.start(TestPaths::cliExecutable(),
                    {QStringLiteral("--config-dir"), m_folders->configDir(), QStringLiteral("--system-dir"),
                     m_folders->systemDir(), QStringLiteral("block"), QStringLiteral("add"),
                     m_work + QStringLiteral("Site.axo"), QStringLiteral("North"), QStringLiteral("--code"),
                     QStringLiteral("1"), QStringLiteral("--type"), QStringLiteral("1")});
            QVERIFY(p.waitForStarted());
            QVERIFY(!p.waitForFinished(1500));
            QVERIFY(files(QStringLiteral("Site_North_*")).isEmpty());
        }
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(files(QStringLiteral("Site_North_*")).size(), 41);
    }

    // A delete stopped after the installation file was rewritten left the
    // block in the tree files and its tables in place: deleting it again
    // finishes the delete.
    void secondDeleteFinishes()
    {
        makeInstallation(QStringLiteral("Site"));
        makeBlock(QStringLiteral("Site"), QStringLiteral("North"), 1);
        makeBlock(QStringLiteral("Site"), QStringLiteral("South"), 2);
        const auto north = snapshot(m_work);
        QCOMPARE(InstallationFile(m_work, QStringLiteral("Site")).removeBlock(QStringLiteral("South")), 1);
        QVERIFY(tree(QStringLiteral("Site")).contains(QStringLiteral("\tSouth\r\n")));

        QProcess p;
        p.start(TestPaths::cliExecutable(),
                {QStringLiteral("--config-dir"), m_folders->configDir(), QStringLiteral("--system-dir"),
                 m_folders->systemDir(), QStringLiteral("block"), QStringLiteral("delete"),
                 m_work + QStringLiteral("Site.axo"), QStringLiteral("South")});
        p.waitForFinished(60000);
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        QVERIFY(!tree(QStringLiteral("Site")).contains(QStringLiteral("South")));
        QVERIFY(files(QStringLiteral("Site_South_*")).isEmpty());
        QCOMPARE(files(QStringLiteral("Site_North_*")).size(), 41);
        for (const QString &name : files(QStringLiteral("Site_North_*")))
            QCOMPARE(readAll(m_work + name), north.value(name));
        QVERIFY(!deleteBlock(m_work, QStringLiteral("Site"), QStringLiteral("South")).ok); // nothing left to delete
    }

    // Installations made before names were checked may have two blocks that
    // name one table: deleting one leaves the table the other still names.
    void deleteKeepsSharedTables_data()
    {
        QTest::addColumn<QString>("keeper");       // installation/block that stays
        QTest::addColumn<QString>("deleted");      // installation/block deleted
        QTest::addColumn<QString>("sharedTable");
        QTest::addColumn<QString>("ownTable"); // a table only the deleted block names
        QTest::newRow("within an installation") << "Site/A" << "Site/A_Group" << "Site_A_Group_Zones.db"
                                                << "Site_A_Group_AXOPRO.db";
        QTest::newRow("across installations") << "T/X_Y" << "T_X/Y" << "T_X_Y_Users.db" << "";
    }
    void deleteKeepsSharedTables()
    {
        QFETCH(QString, keeper);
        QFETCH(QString, deleted);
        QFETCH(QString, sharedTable);
        QFETCH(QString, ownTable);
        const QStringList keep = keeper.split(QLatin1Char('/'));
        const QStringList gone = deleted.split(QLatin1Char('/'));
        for (const QString &installation : {keep[0], gone[0]})
            if (!QFile::exists(m_work + installation + QStringLiteral(".axo")))
                makeInstallation(installation);
        makeBlock(keep[0], keep[1], 1);
        // The second block as an older program added it: its tables copied
        // over whatever was there, its record appended.
        const QString prefix = TableFamilies::blockPrefix(gone[0], gone[1]);
        for (const QString &stem : TableFamilies::blockStems(prefix))
            if (!QFile::exists(m_work + stem + QStringLiteral(".db")))
                QVERIFY(QFile::copy(m_work + TableFamilies::blockPrefix(keep[0], keep[1]) + QStringLiteral("_Users.db"),
                                    m_work + stem + QStringLiteral(".db")));
        InstallationFile(m_work, gone[0]).append(BlockRecord::newBlock(gone[1], 2, m_work, StoreTexts::blockTypeText(1)));
        InstallationTree t = InstallationTree::read(m_work, gone[0]);
        t.addBlock(gone[1], {});
        t.write(m_work, gone[0]);
        const QByteArray shared = readAll(m_work + sharedTable);

        QVERIFY(deleteBlock(m_work, gone[0], gone[1]).ok);
        QCOMPARE(readAll(m_work + sharedTable), shared);
        QVERIFY(TableFamilies::missingTables(m_work, TableFamilies::blockStems(TableFamilies::blockPrefix(keep[0], keep[1])))
                    .isEmpty());
        QVERIFY(!InstallationFile(m_work, gone[0]).blockRecord(gone[1]));
        if (!ownTable.isEmpty())
            QVERIFY(!QFile::exists(m_work + ownTable));
    }
};

QTEST_GUILESS_MAIN(TestInstallationCheck)
#include "tst_installation_check.moc"
