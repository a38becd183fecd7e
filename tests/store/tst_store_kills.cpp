// veltrona-cli killed at random points of adding, deleting, copying and
// loading blocks and installations, each kill followed by the check an
// opening runs. After the check the work folder holds no temporary file and
// no table of no block, every installation in it is whole and agrees with
// its tree files, the installation that was not involved is byte for byte
// as it was, and the interrupted operation can simply be run again.
#include "frame/Lang.h"
#include "store/InstallationCheck.h"
#include "store/InstallationFile.h"
#include "store/InstallationStore.h"
#include "store/TableFamilies.h"
#include "support/TestPaths.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

#include <memory>

using namespace InstallationStore;

namespace {

// Number of killed runs for each operation, after the first complete, unkilled run.
constexpr int kRounds = 5;

// An unreadable file reads as "<missing>", so a Keep file removed by a run no longer matches its
// recorded bytes.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

class TestStoreKills : public QObject {
    Q_OBJECT

    std::unique_ptr<TestFolders> m_folders;
    QString m_work;
    // Recorded once in initTestCase after Keep's block K is added; no command touches Keep, so
    // verifyFolder expects these bytes unchanged after every kill.
    QMap<QString, QByteArray> m_keep; // the files of installation Keep
    // Seeded in initTestCase from VELTRONA_KILL_SEED when that is set, so a failing sequence of
    // delays can be replayed.
    QRandomGenerator m_random;

    QString site() const { return m_work + QStringLiteral("Site.axo"); }
    // Reads the installation file from disk on each call and tells whether it holds a record for
    // the block.
    bool hasBlock(const QString &installation, const QString &block) const
    {
        return InstallationFile(m_work, installation).blockRecord(block).has_value();
    }

    // Any op other than add, delete or copy falls through to load, which brings Src's block Far
    // into Site as Near with code 7.
    QStringList command(const QString &op) const
    {
        if (op == QLatin1String("add"))
            return {"block", "add", site(), "New", "--code", "9", "--type", "1"};
        if (op == QLatin1String("delete"))
            return {"block", "delete", site(), "Gone"};
        if (op == QLatin1String("copy"))
            return {"installation", "copy", site(), m_work + "Dup.axo"};
        return {"block", "load", site(), m_work + "Src.axo", "Far", "Near", "7"};
    }

    // The state the operation starts from.
    void prepare(const QString &op)
    {
        // Each operation needs its starting state whatever the previous round left: New absent
        // before add, Gone present (code 8, type 1) before delete, Near absent before load, and no
        // Dup file before copy.
        if (op == QLatin1String("add") && hasBlock(QStringLiteral("Site"), QStringLiteral("New")))
            QVERIFY(deleteBlock(m_work, QStringLiteral("Site"), QStringLiteral("New")));
        if (op == QLatin1String("delete") && !hasBlock(QStringLiteral("Site"), QStringLiteral("Gone")))
            QVERIFY(addBlock(m_work, QStringLiteral("Site"), {QStringLiteral("Gone"), 8, 1, {true}}));
        if (op == QLatin1String("load") && hasBlock(QStringLiteral("Site"), QStringLiteral("Near")))
            QVERIFY(deleteBlock(m_work, QStringLiteral("Site"), QStringLiteral("Near")));
        if (op == QLatin1String("copy"))
            for (const QString &name : QDir(m_work).entryList({QStringLiteral("Dup*")}, QDir::Files))
                QVERIFY(QFile::remove(m_work + name));
    }

    // Runs the command, killed after `delay` ms when it has not finished; the
    // time it ran.
    qint64 run(const QString &op, int delay)
    {
        QProcess p;
        QElapsedTimer timer;
        timer.start();
        // The folder options come before the command words, so every run uses the test's private
        // configuration and system folders.
        p.start(TestPaths::cliExecutable(), QStringList{QStringLiteral("--config-dir"), m_folders->configDir(),
                                                        QStringLiteral("--system-dir"), m_folders->systemDir()}
                                                + command(op));
        // waitForFinished returns false when the process is still running after delay ms; the
        // process is then killed and waited on again, so it has ended before the folder is
        // checked. With a delay of 60000 the run normally finishes and is not killed.
        if (!p.waitForFinished(delay)) {
            p.kill();
            p.waitForFinished();
        }
        // The elapsed time includes any kill and its wait; for the unkilled run in kills() it is
        // the duration of the whole operation.
        return timer.elapsed();
    }

    // What must hold after the check, whatever the moment of the kill.
    void verifyFolder()
    {
        QStringList leftovers;
        // The temporary and journal patterns are searched only at the top level of the work
        // folder, and any match fails the test with the list of files.
        QDirIterator it(m_work, {QStringLiteral("*.copying"), QStringLiteral("*.tmp-*"), QStringLiteral("*-journal")},
                        QDir::Files);
        while (it.hasNext())
            leftovers << it.next();
        QVERIFY2(leftovers.isEmpty(), qPrintable(leftovers.join(QLatin1Char(' '))));
        for (auto k = m_keep.cbegin(); k != m_keep.cend(); ++k)
            QVERIFY2(readAll(m_work + k.key()) == k.value(), qPrintable(k.key()));
        // For each installation, its own table stems plus the stems built from each block's name
        // must all exist, and a fresh check run with false, where kills() passes true, must report
        // clean.
        for (const QString &axo : QDir(m_work).entryList({QStringLiteral("*.axo")}, QDir::Files)) {
            const QString installation = installationNameOf(axo);
            // Every block has all its tables, and the tree agrees.
            QStringList stems = TableFamilies::installationStems(installation);
            for (const BlockRecord &r : InstallationFile(m_work, installation).readBlocks())
                stems << TableFamilies::blockStems(TableFamilies::blockPrefix(installation, r.name()));
            QVERIFY2(TableFamilies::missingTables(m_work, stems).isEmpty(), qPrintable(axo));
            const InstallationCheck::Report again = InstallationCheck::run(m_work, installation, false);
            QVERIFY2(again.clean(), qPrintable(again.lines().join(QLatin1Char('\n'))));
        }
    }

    // Running the operation again finishes it (or finds it done).
    void runAgain(const QString &op)
    {
        // The library functions are called directly, and only when the killed run had not
        // completed; a run that finished is left as it is. For copy, an existing Dup.axo is taken
        // as done.
        if (op == QLatin1String("add") && !hasBlock(QStringLiteral("Site"), QStringLiteral("New")))
            QVERIFY(addBlock(m_work, QStringLiteral("Site"), {QStringLiteral("New"), 9, 1, {true}}));
        if (op == QLatin1String("delete") && hasBlock(QStringLiteral("Site"), QStringLiteral("Gone")))
            QVERIFY(deleteBlock(m_work, QStringLiteral("Site"), QStringLiteral("Gone")));
        if (op == QLatin1String("load") && !hasBlock(QStringLiteral("Site"), QStringLiteral("Near")))
            QVERIFY(loadBlocks(m_work, QStringLiteral("Site"), m_work + QStringLiteral("Src.axo"),
                               {{QStringLiteral("Far"), QStringLiteral("Near"), 7}}));
        if (op == QLatin1String("copy") && !QFile::exists(m_work + QStringLiteral("Dup.axo")))
            QVERIFY(copyInstallation(m_work, QStringLiteral("Site"), m_work + QStringLiteral("Dup.axo")));
    }

private slots:
    void initTestCase()
    {
        m_folders = std::make_unique<TestFolders>();
        QVERIFY2(m_folders->isValid(), qPrintable(m_folders->error()));
        QVERIFY(Lang::open(Lang::filePath(), QStringLiteral("ENGLISH")));
        m_work = m_folders->workDir();
        // Three installations with a local connection: Site is the one operated on, Src is the
        // source for load, and Keep stands by with files that must stay unchanged.
        for (const QString &name : {QStringLiteral("Site"), QStringLiteral("Keep"), QStringLiteral("Src")})
            QVERIFY(createInstallation(m_work, name, Connection::Local, QString(), QString()));
        QVERIFY(addBlock(m_work, QStringLiteral("Site"), {QStringLiteral("North"), 1, 1, {true}}));
        QVERIFY(addBlock(m_work, QStringLiteral("Keep"), {QStringLiteral("K"), 2, 1, {true}}));
        QVERIFY(addBlock(m_work, QStringLiteral("Src"), {QStringLiteral("Far"), 3, 1, {true}}));
        // Keep's files are recorded after its block exists, so the record includes that block's
        // tables.
        for (const QString &name : QDir(m_work).entryList({QStringLiteral("Keep*")}, QDir::Files))
            m_keep.insert(name, readAll(m_work + name));
        const QByteArray seed = qgetenv("VELTRONA_KILL_SEED");
        // Without the variable a fresh seed is drawn, and a non-numeric value converts to 0; the
        // seed is logged so the same delays can be drawn again.
        const quint32 s = seed.isEmpty() ? QRandomGenerator::global()->generate() : seed.toUInt();
        qInfo("kill delays drawn with VELTRONA_KILL_SEED=%u", s);
        m_random.seed(s);
    }

    void kills_data()
    {
        QTest::addColumn<QString>("op");
        // One data row per operation; kills() runs once for each row.
        for (const char *op : {"add", "delete", "copy", "load"})
            QTest::newRow(op) << QString::fromLatin1(op);
    }
    void kills()
    {
        QFETCH(QString, op);
        // How long the program takes to start, and to do the whole operation:
        // the kills fall in between.
        prepare(op);
        // Start-up time is measured with a cheap block list, and whole is the duration of one
        // complete, unkilled run; the kill delays are drawn between these two times.
        QElapsedTimer startTimer;
        startTimer.start();
        QProcess list;
        list.start(TestPaths::cliExecutable(), {QStringLiteral("--config-dir"), m_folders->configDir(),
                                                QStringLiteral("--system-dir"), m_folders->systemDir(),
                                                QStringLiteral("block"), QStringLiteral("list"), site()});
        QVERIFY(list.waitForFinished(60000));
        const int start = int(startTimer.elapsed());
        // 60000 ms is long enough not to kill, so this first run completes and verifyFolder checks
        // a finished operation.
        const int whole = int(run(op, 60000));
        verifyFolder();
        int repaired = 0;
        for (int round = 0; round < kRounds; ++round) {
            prepare(op);
            // bounded excludes its upper end, hence the +1. For start 80 ms and whole 200 ms the
            // delay lies in 60..200 ms; if whole is below start, the range becomes 60..80 ms.
            const int delay = int(m_random.bounded(start * 3 / 4, std::max(start, whole) + 1));
            run(op, delay);
            // The check on Site runs with true and must report settled; a report that is not clean
            // counts as a kill that left something to repair.
            const InstallationCheck::Report report = InstallationCheck::run(m_work, QStringLiteral("Site"), true);
            QVERIFY2(report.settled(), qPrintable(report.lines().join(QLatin1Char('\n'))));
            repaired += report.clean() ? 0 : 1;
            verifyFolder();
            // Checking again after the rerun shows that the interrupted operation can be completed
            // from the checked state.
            runAgain(op);
            verifyFolder();
        }
        // Reports the measured times and how many of the kRounds kills produced a report that was
        // not clean.
        qInfo("%s: start %d ms, whole %d ms; %d of %d kills left leftovers", qPrintable(op), start, whole, repaired,
              kRounds);
    }
};

QTEST_GUILESS_MAIN(TestStoreKills)
#include "tst_store_kills.moc"
