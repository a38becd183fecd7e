// veltrona-cli installation, block and component commands end to end: the
// files they leave in the work folder.
#include "store/engine/Table.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QtTest>

class TestStoreCli : public QObject {
    Q_OBJECT

    TestFolders m_folders;

    using Run = CliResult;

    Run cli(const QStringList &args) { return TestPaths::runCli(m_folders, args); }

    // Builds a path by plain concatenation, so it relies on workDir() ending with a separator;
    // w("Site_TREE") names a file directly in the work folder.
    QString w(const QString &name) const { return m_folders.workDir() + name; }

    static QByteArray bytes(const QString &path)
    {
        QFile f(path);
        // A file that cannot be opened reads as "<missing>" rather than as empty, so the check on
        // the empty installation file right after creation fails when the file is absent instead
        // of passing.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    QStringList filesStartingWith(const QString &stem) const
    {
        // Lists only regular files of the work folder that match the stem followed by anything,
        // sorted by name; the test uses the count to measure the tables that one block or
        // installation owns.
        return QDir(m_folders.workDir()).entryList({stem + QLatin1Char('*')}, QDir::Files, QDir::Name);
    }

private slots:
    void endToEnd()
    {
        QVERIFY2(m_folders.isValid(), qPrintable(m_folders.error()));
        const QString site = w(QStringLiteral("Site.axo"));

        // A new installation: empty installation file, root-only trees, port and connection rows.
        Run r = cli({"installation", "create", site, "--port", "COM3"});
        // Exit code 0 is success; below, 1 marks a refusal such as a name that already exists, and
        // 2 marks arguments the command rejects as input.
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(bytes(site), QByteArray());
        QCOMPARE(bytes(w("Site_TREE")), QByteArray("Site\r\n"));
        QCOMPARE(bytes(w("Site_TREE_VOC")), QByteArray("Site\r\n"));
        {
            // Both tables are opened in an inner scope, so the objects are gone before the next
            // command touches the same files.
            Table port(m_folders.workDir(), QStringLiteral("Site_Port.db"));
            port.open();
            port.first();
            QCOMPARE(port.text(QStringLiteral("PUERTO")), QStringLiteral("COM3"));
            Table connec(m_folders.workDir(), QStringLiteral("Site_connec.db"));
            connec.open();
            connec.first();
            QCOMPARE(connec.text(QStringLiteral("TIPO_CONEXION")), QStringLiteral("LOCAL"));
        }
        const QByteArray settings = bytes(m_folders.configDir() + QStringLiteral("VELTRONA.INI"));
        // The settings file must record the new installation's full path under Ultima_inst.
        QVERIFY2(settings.contains(("Ultima_inst=" + site).toUtf8()), settings.constData());
        QCOMPARE(cli({"installation", "create", site}).code, 1); // exists
        QCOMPARE(cli({"installation", "create", w("X.axo"), "--port", "COM17"}).code, 2);

        // Blocks of the three types.
        QCOMPARE(cli({"block", "add", site, "North", "--code", "1", "--type", "1"}).code, 0);
        QCOMPARE(cli({"block", "add", site, "South", "--code", "2", "--type", "2"}).code, 0);
        QCOMPARE(cli({"block", "add", site, "Aud", "--code", "3", "--type", "3"}).code, 0);
        // Block names clash regardless of case: NORTH is refused because North exists, with the
        // message checked next.
        r = cli({"block", "add", site, "NORTH", "--code", "4", "--type", "1"});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("NORTH exists. Change block name.")), qPrintable(r.err));
        QCOMPARE(cli({"block", "add", site, "East", "--code", "64", "--type", "1"}).code, 2);
        QCOMPARE(cli({"block", "add", site, "East", "--code", "5", "--type", "3", "--components", "ACT"}).code, 2);
        r = cli({"block", "list", site});
        QCOMPARE(r.code, 0);
        // Each line holds the two-digit code, the name, the type and a row of eight component
        // marks.
        QCOMPARE(r.out, QStringLiteral("01\tNorth\t1\tXXXXXXXX\n02\tSouth\t2\tX-XX----\n03\tAud\t3\tXX---XX-\n"));
        // The installation file starts empty and grows by 264 bytes per block record, so three
        // blocks make 792 bytes.
        QCOMPARE(bytes(site).size(), 3 * 264);
        // Each block owns 41 files under its installation_block_ prefix.
        QCOMPARE(filesStartingWith(QStringLiteral("Site_South_")).size(), 41);

        // Delete one block: its record, its node and its tables go.
        QCOMPARE(cli({"block", "delete", site, "South"}).code, 0);
        // Deleting removes the record (792 down to 528 bytes), every file under the block's prefix
        // and its tree entry; a second delete of the same name is refused with 1.
        QCOMPARE(bytes(site).size(), 2 * 264);
        QVERIFY(filesStartingWith(QStringLiteral("Site_South_")).isEmpty());
        QVERIFY(!bytes(w("Site_TREE_VOC")).contains("South"));
        QCOMPARE(cli({"block", "delete", site, "South"}).code, 1);

        // Load a block from another installation under a new name and code.
        const QString other = w(QStringLiteral("Other.axo"));
        QCOMPARE(cli({"installation", "create", other}).code, 0);
        QCOMPARE(cli({"block", "add", other, "Far", "--code", "9", "--type", "1", "--components", "ACC,IND"}).code, 0);
        // The arguments are the target installation, the source installation, the source block,
        // the new name and the new code; the loaded block keeps the source's type 1 and its two
        // components, shown as X-----X- under code 07.
        QCOMPARE(cli({"block", "load", site, other, "Far", "Near", "7"}).code, 0);
        r = cli({"block", "list", site});
        QVERIFY(r.out.endsWith(QStringLiteral("07\tNear\t1\tX-----X-\n")));
        QCOMPARE(filesStartingWith(QStringLiteral("Site_Near_")).size(), 41);
        // The vocabulary tree lists the component codes one tab below the block, while the display
        // tree checked next lists their display names in the same order.
        QVERIFY(bytes(w("Site_TREE_VOC")).endsWith("\tNear\r\n\t\tACC\r\n\t\tIND\r\n"));
        QVERIFY(bytes(w("Site_TREE")).endsWith("\tNear\r\n\t\tAccesses\r\n\t\tIndoor panels\r\n"));

        // Component removal: refused while the block has access points.
        {
            // One row in North's Access table is enough for the removal of ACC to be refused with
            // 1 and a message.
            Table access(m_folders.workDir(), QStringLiteral("Site_North_Access.db"));
            access.open();
            access.append();
            access.setInteger(QStringLiteral("NUMERO"), 0);
            access.post();
        }
        r = cli({"component", "remove", site, "North", "ACC"});
        QCOMPARE(r.code, 1);
        QVERIFY(!r.err.isEmpty());
        // GUD can go, which turns North's sixth mark into '-'; removing it again is refused
        // because it is already absent.
        QCOMPARE(cli({"component", "remove", site, "North", "GUD"}).code, 0);
        QCOMPARE(cli({"component", "remove", site, "North", "GUD"}).code, 1);
        // Adding LCT sets Near's fourth mark (X-----X- becomes X--X--X-); an unknown code such as
        // XYZ is bad input and gives exit 2.
        QCOMPARE(cli({"component", "add", site, "Near", "LCT"}).code, 0);
        QCOMPARE(cli({"component", "add", site, "Near", "XYZ"}).code, 2);
        r = cli({"block", "list", site});
        QCOMPARE(r.out, QStringLiteral("01\tNorth\t1\tXXXXX-XX\n03\tAud\t3\tXX---XX-\n07\tNear\t1\tX--X--X-\n"));

        // Copy: every file of the installation under the new name, the trees with the new root.
        const QByteArray siteTree = bytes(w("Site_TREE_VOC"));
        // SiteX's files also start with "Site", so the copy has to select Site's files exactly and
        // leave SiteX's behind, as the count and the CopyX check below confirm.
        QCOMPARE(cli({"installation", "create", w("SiteX.axo")}).code, 0); // another installation whose name begins with Site
        const QString copy = w(QStringLiteral("Copy.axo"));
        r = cli({"installation", "copy", site, copy});
        QCOMPARE(r.code, 0);
        // It ends with a short confirmation: where the copy is and how many files it has.
        QCOMPARE(r.out, QStringLiteral("Installation copied to %1 (%2 files)\n")
                            .arg(copy)
                            .arg(filesStartingWith(QStringLiteral("Copy")).size()));
        // The installation file is copied byte for byte, while the tree files swap the root:
        // "Copy" replaces the four characters "Site" at the start of the vocabulary tree.
        QCOMPARE(bytes(copy), bytes(site));
        QCOMPARE(bytes(w("Copy_TREE_VOC")), QByteArray("Copy") + siteTree.mid(4));
        QVERIFY(bytes(w("Copy_TREE")).startsWith("Copy\r\n\tNorth\r\n\t\tAccesses\r\n"));
        QCOMPARE(bytes(w("Copy_Events2.db")), bytes(w("Site_Events2.db")));
        QCOMPARE(bytes(w("Copy_North_Users.db")), bytes(w("Site_North_Users.db")));
        // Every Site file has a Copy counterpart: the Site-prefixed files minus SiteX's must equal
        // the Copy-prefixed files.
        QCOMPARE(filesStartingWith(QStringLiteral("Copy")).size(), filesStartingWith(QStringLiteral("Site")).size()
                                                                      - filesStartingWith(QStringLiteral("SiteX")).size());
        QVERIFY(filesStartingWith(QStringLiteral("CopyX")).isEmpty());
        // A second copy onto an existing target is refused with 1.
        QCOMPARE(cli({"installation", "copy", site, copy}).code, 1); // target exists
        // The copy lists exactly the same blocks, codes, types and marks as its source.
        r = cli({"block", "list", copy});
        QCOMPARE(r.out, QStringLiteral("01\tNorth\t1\tXXXXX-XX\n03\tAud\t3\tXX---XX-\n07\tNear\t1\tX--X--X-\n"));
    }
};

// Entry point that runs the test without a GUI application.
QTEST_GUILESS_MAIN(TestStoreCli)
#include "tst_store_cli.moc"
