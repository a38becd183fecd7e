// The name rules of installations and blocks through veltrona-cli: the file
// an installation gets, unsafe and too long names, table files two blocks
// would share (within an installation and across installations of one work
// folder), missing tables and damaged installation files. Whatever a command
// does, every file that existed before stays byte for byte as it was (but the
// installation file and tree files of an installation given a new block),
// and a refused command writes nothing.
#include "frame/Lang.h"
#include "store/InstallationFile.h"
#include "store/InstallationStore.h"
#include "support/TestPaths.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

#include <memory>

namespace {

using Snapshot = QMap<QString, QByteArray>; // relative path → bytes ("<dir>" for a folder)

// Walks root recursively and keys each entry by its path relative to root, which assumes root ends
// with a separator; folders, and files that cannot be opened, read as "<dir>", so for those only
// existence is compared.
Snapshot snapshot(const QString &root)
{
    Snapshot files;
    QDirIterator it(root, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        files.insert(path.mid(root.size()), it.fileInfo().isDir() || !f.open(QIODevice::ReadOnly) ? QByteArray("<dir>")
                                                                                                    : f.readAll());
    }
    return files;
}

// A plain copy (QFile::copy flushes every file to the disk, which the
// hundreds of files of each case do not need).
bool copyFile(const QString &from, const QString &to)
{
    // Succeeds only when both files open and the whole content is written; opening with WriteOnly
    // truncates any existing target.
    QFile in(from), out(to);
    return in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly) && out.write(in.readAll()) == in.size();
}

} // namespace

class TestStoreNames : public QObject {
    Q_OBJECT

    std::unique_ptr<TestFolders> m_folders;
    // Filled once in initTestCase; each case copies its top-level files into a fresh folder, so no
    // case sees another case's changes.
    QString m_template; // the work folder every case starts from
    // Numbers the case folders case1, case2 and so on, in run order.
    int m_round = 0;

    // Works on the template folder, with type 1 and component flags {true}; on failure the message
    // names the installation and the block.
    void addBlock(const QString &installation, const QString &name, int code)
    {
        QVERIFY2(InstallationStore::addBlock(m_template, installation, {name, code, 1, Components::Flags{true}}),
                 qPrintable(installation + QLatin1Char(' ') + name));
    }
    void create(const QString &installation)
    {
        QVERIFY(InstallationStore::createInstallation(m_template, installation, InstallationStore::Connection::Local,
                                                      QString(), QString()));
    }

private slots:
    void initTestCase()
    {
        m_folders = std::make_unique<TestFolders>();
        QVERIFY2(m_folders->isValid(), qPrintable(m_folders->error()));
        QVERIFY(Lang::open(Lang::filePath(), QStringLiteral("ENGLISH")));
        m_template = m_folders->root() + QStringLiteral("template/");
        QVERIFY(QDir().mkpath(m_template));
        create(QStringLiteral("Src"));
        addBlock(QStringLiteral("Src"), QStringLiteral("Y"), 1);
        create(QStringLiteral("Site"));
        // Blocks A and B_Group mean that a new block A_Group or B of Site would share a table
        // file, named in the refusals as Site_A_Group_Zones.db and Site_B_Group_Zones.db.
        addBlock(QStringLiteral("Site"), QStringLiteral("A"), 1);
        addBlock(QStringLiteral("Site"), QStringLiteral("B_Group"), 2);
        create(QStringLiteral("T"));
        // T's blocks X_Y and Z_Y own files starting with T_X_Y_ and T_Z_Y_, the same prefixes that
        // block Y gets in installation T_X or in a copy of Src named T_Z, so those commands are
        // refused.
        addBlock(QStringLiteral("T"), QStringLiteral("X_Y"), 3);
        addBlock(QStringLiteral("T"), QStringLiteral("Z_Y"), 4);
        // T_X has no blocks of its own; only its name makes it clash with T's block X_Y.
        create(QStringLiteral("T_X"));
        // Victim.axo gives the cases about names without .axo an existing installation to collide
        // with.
        create(QStringLiteral("Victim"));
        addBlock(QStringLiteral("Victim"), QStringLiteral("V"), 4);
        // A table left by an installation whose creation was interrupted.
        QVERIFY(QFile::copy(m_template + QStringLiteral("Site_Port.db"), m_template + QStringLiteral("Fresh_Port.db")));
        // 528 random bytes: two "records" of noise.
        QFile junk(m_template + QStringLiteral("Junk.axo"));
        // Junk.axo holds noise the size of two block records, which the commands must report as
        // damaged.
        QVERIFY(junk.open(QIODevice::WriteOnly));
        // A fixed seed gives the same noise in every run.
        QRandomGenerator random(9);
        QByteArray noise(2 * BlockRecord::kSize, '\0');
        for (char &c : noise)
            c = char(random.bounded(256));
        junk.write(noise);
    }

    void rules_data()
    {
        QTest::addColumn<QStringList>("args");   // "%W" stands for the work folder
        // For example, Src_Y_Zones.db is removed first, so copying Src is refused and that table
        // is named in the message.
        QTest::addColumn<QString>("removed");    // a file removed first
        // In the rows below, Victim.xyz has .axo appended (Victim.xyz.axo is created), a bare
        // Victim or VICTIM.AXO is refused with Victim.axo named, and New.AXO is created as
        // New.axo.
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("created");    // a file that must exist afterwards
        QTest::addColumn<QString>("mentions");   // in the command's messages

        // The name limit counts the extension: N234567890123456789.axo is 19 + 4 = 23 characters
        // and is accepted, while one more digit makes 24 and is refused. The deep folder shows
        // that the limit is on the name, while a 90-character folder inside the work folder is
        // refused with "at most 100".
        const QString deep = QStringLiteral("%Wdeep/er/and/deeper/folder/");
        QTest::newRow("create: name without .axo beside an installation")
            << QStringList{"installation", "create", "%WVictim.xyz"} << "" << 0 << "Victim.xyz.axo" << "";
        QTest::newRow("create: name without extension of an installation")
            << QStringList{"installation", "create", "%WVictim"} << "" << 1 << "" << "Victim.axo";
        QTest::newRow("create: upper-case extension of an installation")
            << QStringList{"installation", "create", "%WVICTIM.AXO"} << "" << 1 << "" << "Victim.axo";
        QTest::newRow("create: upper-case extension") << QStringList{"installation", "create", "%WNew.AXO"} << "" << 0
                                                      << "New.axo" << "";
        QTest::newRow("create: empty name") << QStringList{"installation", "create", "%W.axo"} << "" << 1 << ""
                                            << "A name is required.";
        QTest::newRow("create: a table left by an interrupted operation")
            << QStringList{"installation", "create", "%WFresh.axo"} << "" << 1 << "" << "Fresh_Port.db";
        QTest::newRow("create: 23 characters in a deep folder")
            << QStringList{"installation", "create", deep + "N234567890123456789.axo"} << "" << 0
            << "deep/er/and/deeper/folder/N234567890123456789.axo" << "";
        QTest::newRow("create: 24 characters") << QStringList{"installation", "create", deep + "N2345678901234567890.axo"}
                                               << "" << 1 << "" << "Maximum characters: 23";
        QTest::newRow("create: folder longer than the block record's")
            << QStringList{"installation", "create", "%W" + QString(90, QLatin1Char('f')) + "/Ok.axo"} << "" << 1 << ""
            << "at most 100";
        QTest::newRow("copy: target without .axo beside an installation")
            << QStringList{"installation", "copy", "%WSrc.axo", "%WVictim.xyz"} << "" << 0 << "Victim.xyz_Y_Users.db"
            << "Installation copied to";
        QTest::newRow("copy: target without extension onto an installation")
            << QStringList{"installation", "copy", "%WSrc.axo", "%WVictim"} << "" << 1 << "" << "Victim.axo";
        QTest::newRow("copy: target whose block tables are another installation's")
            << QStringList{"installation", "copy", "%WSrc.axo", "%WT_Z.axo"} << "" << 1 << "" << "T_Z_Y_";
        QTest::newRow("copy: a table of the source is missing")
            << QStringList{"installation", "copy", "%WSrc.axo", "%WNew.axo"} << "Src_Y_Zones.db" << 1 << ""
            << "Src_Y_Zones.db";
        QTest::newRow("copy: damaged installation file")
            << QStringList{"installation", "copy", "%WJunk.axo", "%WNew.axo"} << "" << 1 << "" << "damaged";
        QTest::newRow("block add: damaged installation file")
            << QStringList{"block", "add", "%WJunk.axo", "K", "--code", "1", "--type", "1"} << "" << 1 << ""
            << "damaged at block record number 1";
        QTest::newRow("block add: its zones are another block's areas")
            << QStringList{"block", "add", "%WSite.axo", "A_Group", "--code", "5", "--type", "1"} << "" << 1 << ""
            << "Site_A_Group_Zones.db";
        QTest::newRow("block add: its areas are another block's zones")
            << QStringList{"block", "add", "%WSite.axo", "B", "--code", "5", "--type", "1"} << "" << 1 << ""
            << "Site_B_Group_Zones.db";
        QTest::newRow("block add: tables of a block of another installation")
            << QStringList{"block", "add", "%WT_X.axo", "Y", "--code", "5", "--type", "1"} << "" << 1 << "" << "T_X_Y_";
        QTest::newRow("block load: tables of a block of another installation")
            << QStringList{"block", "load", "%WT_X.axo", "%WSrc.axo", "Y", "Y", "7"} << "" << 1 << "" << "T_X_Y_";
        QTest::newRow("block load: tables of another block of the installation")
            << QStringList{"block", "load", "%WSite.axo", "%WSrc.axo", "Y", "A_Group", "7"} << "" << 1 << ""
            << "Site_A_Group_Zones.db";
        QTest::newRow("block add: a free name")
            << QStringList{"block", "add", "%WSite.axo", "C", "--code", "6", "--type", "1"} << "" << 0 << "Site_C_Users.db"
            << "";
        QTest::newRow("block load: a free name")
            << QStringList{"block", "load", "%WSite.axo", "%WSrc.axo", "Y", "Y", "7"} << "" << 0 << "Site_Y_Users.db"
            << "";
    }
    void rules()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, removed);
        QFETCH(int, exitCode);
        QFETCH(QString, created);
        QFETCH(QString, mentions);

        // Each case runs in its own folder caseN under root, filled from the template, optionally
        // minus one file, then snapshotted before the command runs.
        const QString work = m_folders->root() + QStringLiteral("case%1/").arg(++m_round);
        QVERIFY(QDir().mkpath(work));
        for (const QString &name : QDir(m_template).entryList(QDir::Files))
            QVERIFY(copyFile(m_template + name, work + name));
        if (!removed.isEmpty())
            QVERIFY(QFile::remove(work + removed));
        const Snapshot before = snapshot(work);

        // %W is replaced only after the snapshot, which does not depend on it; since the work path
        // ends with '/', "%WSite.axo" becomes a file inside it.
        for (QString &arg : args)
            arg.replace(QLatin1String("%W"), work);
        QProcess p;
        p.start(TestPaths::cliExecutable(), QStringList{QStringLiteral("--config-dir"), m_folders->configDir(),
                                                        QStringLiteral("--system-dir"), m_folders->systemDir()}
                                                + args);
        QVERIFY(p.waitForFinished(60000));
        // stdout and stderr are joined, so mentions may appear in either, and the joined text is
        // what a failing check prints.
        const QString messages = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        QVERIFY2(p.exitCode() == exitCode, qPrintable(messages));
        if (!mentions.isEmpty())
            QVERIFY2(messages.contains(mentions), qPrintable(messages));

        // Adding or loading a block rewrites its installation's own files.
        QStringList rewritten;
        // Only successful block commands may change existing files, and only the target
        // installation's .axo, _TREE and _TREE_VOC, named relative to the work folder like the
        // snapshot keys; every other existing file must keep its bytes.
        if (exitCode == 0 && args[0] == QLatin1String("block"))
            for (const QString &suffix : {QStringLiteral(".axo"), QStringLiteral("_TREE"), QStringLiteral("_TREE_VOC")})
                rewritten << InstallationStore::installationNameOf(args[2]) + suffix;
        const Snapshot after = snapshot(work);
        // Files the command created are not in before, so this loop does not check them.
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            QVERIFY2(after.value(it.key()) == it.value() || rewritten.contains(it.key()), qPrintable(it.key()));
        // A refused command must leave exactly the same set of paths, so it created and removed
        // nothing; together with the loop above, nothing changed at all.
        if (exitCode != 0)
            QCOMPARE(after.keys(), before.keys());
        // created is relative to the case folder, for example Victim.xyz.axo or a path under the
        // deep folder.
        if (!created.isEmpty())
            QVERIFY2(after.contains(created), qPrintable(created));
    }
};

QTEST_GUILESS_MAIN(TestStoreNames)
#include "tst_store_names.moc"
