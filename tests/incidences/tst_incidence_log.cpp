/*
 * Checks IncidenceLog, which for each opening writes a CR LF text file named after the hour and
 * adds rows to a table for the same hour in the Rec folder. init makes fresh folders and cleanup
 * removes them. setUp points the log at those folders and collects reported errors in m_errors. An
 * opening writes the header once per file plus a type 32 start line, and close writes a type 33
 * line; a line written while closed is dropped. Registering and Download openings use different
 * file extensions but share the hourly table.
 */
#include "incidences/IncidenceLog.h"
#include "platform/Paths.h"
#include "store/engine/Table.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

// Splits on CR LF and drops the empty piece after the final CR LF. A missing file gives an empty
// list, and a last line without CR LF gives one marker line so the comparison fails visibly.
QStringList linesOf(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = f.readAll();
    // Every line ends in CR LF.
    if (!all.isEmpty() && !all.endsWith("\r\n"))
        return {QStringLiteral("<no CR LF at the end>")};
    QStringList lines = QString::fromUtf8(all).split(QStringLiteral("\r\n"));
    lines.removeLast();
    return lines;
}

} // namespace

class TestIncidenceLog : public QObject {
    Q_OBJECT
private:
    // Owned here: created in init and deleted in cleanup, so no test sees another test's files.
    TestFolders *m_folders = nullptr;
    QStringList m_errors;

    void setUp(IncidenceLog &log)
    {
        log.setFolders(m_folders->workDir(), Paths::systemDir());
        // Errors are collected, not fatal, so a test can check both that an error was reported and
        // that logging went on.
        log.setErrorHandler([this](const QString &e) { m_errors << e; });
    }

private slots:
    void init()
    {
        m_folders = new TestFolders;
        QVERIFY2(m_folders->isValid(), qPrintable(m_folders->error()));
        m_errors.clear();
    }
    void cleanup()
    {
        delete m_folders;
        m_folders = nullptr;
    }

    // Two PC-ONs in one hour append to one file: the header once, a start
    // line each; the table of that hour is made once from the template.
    void twoOpeningsInOneHourShareTheFile()
    {
        const QDateTime first(QDate(2026, 6, 8), QTime(14, 5));
        const QDateTime second(QDate(2026, 6, 8), QTime(14, 50));
        {
            IncidenceLog log;
            setUp(log);
            QVERIFY(log.open(IncidenceLog::Registering, first));
            // The name is yyMMddHH of the opening time: 2026-06-08 14:05 gives 26060814.
            QCOMPARE(log.filePath(), m_folders->workDir() + QStringLiteral("Rec/26060814.REC"));
            QCOMPARE(log.tableName(), QStringLiteral("26060814.db"));
            log.writeLine(QStringLiteral("3,08/06/26,14:05,01,02,,,00042,,,,ALICE"));
            // insertRow returns the row number, 1 for the first row of a new table.
            QVERIFY(log.insertRow(first, QStringLiteral("User access"), QStringLiteral("01/02"), QStringLiteral("ALICE")) == 1);
            // The end line carries the close time, 14:06, not the opening time.
            log.close(first.addSecs(60));
            log.writeLine(QStringLiteral("dropped: the log is closed"));
            QVERIFY(log.open(IncidenceLog::Registering, second));
            QCOMPARE(log.insertRow(second, QStringLiteral("Door opened"), QStringLiteral("01/03"), QString()), qint64(2));
            log.close(second);
        }
        // The header appears once although the file was opened twice, and the line written while
        // closed is absent.
        QCOMPARE(linesOf(m_folders->workDir() + QStringLiteral("Rec/26060814.REC")),
                 QStringList({QStringLiteral("Type,Date,Time,Access Block,Access,Decoder Block,Decoder,User,Device,Mode,Code,Name"),
                              QStringLiteral("32,08/06/26,14:05,,,,,,,,,"),
                              QStringLiteral("3,08/06/26,14:05,01,02,,,00042,,,,ALICE"),
                              QStringLiteral("33,08/06/26,14:06,,,,,,,,,"),
                              QStringLiteral("32,08/06/26,14:50,,,,,,,,,"),
                              QStringLiteral("33,08/06/26,14:50,,,,,,,,,")}));
        Table t(m_folders->workDir() + QStringLiteral("Rec/"), QStringLiteral("26060814.db"));
        t.open();
        QCOMPARE(t.recordCount(), 2);
        // FECHA is stored as yyyy-MM-dd HH:mm:ss; the values checked are those of the first
        // insert, which had a name.
        QCOMPARE(t.text(QStringLiteral("FECHA")), QStringLiteral("2026-06-08 14:05:00"));
        QCOMPARE(t.text(QStringLiteral("DESC")), QStringLiteral("ALICE"));
        QStringList indexes;
        for (const IndexDef &index : t.definition().indexes)
            indexes << index.name;
        // Sorted so the check does not depend on the order the table lists its indexes in.
        indexes.sort();
        QCOMPARE(indexes, QStringList({"I_DESC", "I_EVENTO", "I_FECHA", "I_INFO"}));
        QVERIFY(m_errors.isEmpty());
    }

    // A download and a registering of the same hour keep their rows in one
    // table: the second opening does not replace the table.
    void downloadAndRegisteringShareTheTable()
    {
        const QDateTime at(QDate(2026, 6, 8), QTime(9, 0));
        IncidenceLog log;
        setUp(log);
        QVERIFY(log.open(IncidenceLog::Download, at));
        // Download writes .STI, while Registering writes .REC for the same hour.
        QVERIFY(log.filePath().endsWith(QStringLiteral("26060809.STI")));
        log.insertRow(at, QStringLiteral("stored"), QString(), QString());
        log.close(at);
        QVERIFY(log.open(IncidenceLog::Registering, at.addSecs(120)));
        QVERIFY(log.filePath().endsWith(QStringLiteral("26060809.REC")));
        // Row 2 shows that the Registering opening kept the table the Download created.
        QCOMPARE(log.insertRow(at, QStringLiteral("pushed"), QString(), QString()), qint64(2));
        log.close(at);
        Table t(log.recFolder(), QStringLiteral("26060809.db"));
        t.open();
        QCOMPARE(t.recordCount(), 2);
        QCOMPARE(t.text(QStringLiteral("EVENTO")), QStringLiteral("stored"));
    }

    void dateTimeTexts_data()
    {
        QTest::addColumn<QString>("text");
        // Texts are dd/MM/yy HH:mm. A bad day byte, 31 February, hour 24 or an empty text is not a
        // real date, so the current time is stored.
        QTest::addColumn<QString>("fecha"); // empty: the current time
        QTest::newRow("incidence date") << "08/06/26 14:05" << "2026-06-08 14:05:00";
        QTest::newRow("invalid day byte") << "FF/06/26 14:05" << "";
        QTest::newRow("31 February") << "31/02/26 10:00" << "";
        QTest::newRow("hour 24") << "01/01/26 24:00" << "";
        QTest::newRow("empty") << "" << "";
    }

    // A date/time text that is not a date stores the current time.
    void dateTimeTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, fecha);
        IncidenceLog log;
        setUp(log);
        QVERIFY(log.open(IncidenceLog::Registering));
        // Widened by a second on each side because the stored time has whole-second precision.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        const qint64 row = log.insertRowFromText(text, QStringLiteral("e"), QString(), QString());
        const QDateTime after = QDateTime::currentDateTime().addSecs(1);
        QVERIFY(row > 0);
        Table t(log.recFolder(), log.tableName());
        t.open();
        // Moves to the newest row, the one just inserted.
        t.last();
        const QString stored = t.text(QStringLiteral("FECHA"));
        if (!fecha.isEmpty()) {
            QCOMPARE(stored, fecha);
        } else {
            const QDateTime when = QDateTime::fromString(stored, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            QVERIFY2(when >= before.addSecs(-1) && when <= after, qPrintable(stored));
        }
    }

    // A file that cannot be written (a full disk) is reported; the table
    // rows go on being written and the caller is never stopped.
    void fullDiskIsReportedAndTheTableStillWritten()
    {
        const QDateTime at(QDate(2026, 6, 8), QTime(15, 0));
        QVERIFY(QDir().mkpath(m_folders->workDir() + QStringLiteral("Rec")));
        // Linking the REC path to /dev/full lets the file open but makes every write fail as it
        // would on a full disk.
        QVERIFY(QFile::link(QStringLiteral("/dev/full"), m_folders->workDir() + QStringLiteral("Rec/26060815.REC")));
        IncidenceLog log;
        setUp(log);
        QVERIFY(log.open(IncidenceLog::Registering, at));
        log.writeLine(QStringLiteral("7,08/06/26,15:00,01,02,,,,,,,"));
        QVERIFY(!m_errors.isEmpty());
        QVERIFY(m_errors.first().contains(QStringLiteral("26060815.REC")));
        // Only lines that reach the file are counted, so the count stays 0.
        QCOMPARE(log.linesWritten(), qint64(0));
        // The table row is still added, as row 1 of the new table.
        QCOMPARE(log.insertRow(at, QStringLiteral("Door opened"), QStringLiteral("01/02"), QString()), qint64(1));
        log.close(at);
    }

    // A text longer than its field is cut, not refused: the row is kept.
    void longTextsAreCutToTheirField()
    {
        IncidenceLog log;
        setUp(log);
        QVERIFY(log.open(IncidenceLog::Registering));
        QVERIFY(log.insertRow(QDateTime::currentDateTime(), QString(150, QLatin1Char('E')), QString(), QString()) > 0);
        Table t(log.recFolder(), log.tableName());
        t.open();
        // A 150-character event is cut to the field's 100 characters.
        QCOMPARE(t.text(QStringLiteral("EVENTO")).size(), 100);
        QVERIFY(m_errors.isEmpty());
    }
};

// Runs the slots without a GUI application.
QTEST_GUILESS_MAIN(TestIncidenceLog)
#include "tst_incidence_log.moc"
