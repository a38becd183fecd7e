/*
 * Checks how Settings loads, checks and saves the INI file at Settings::filePath(). Each test runs
 * inside a fresh TestFolders, so the config folder starts without that file. A test writes raw INI
 * bytes with writeFile, calls load, then compares fields, warnings() and devicePath(). Saving is
 * checked by reading the file back through ProfileFile. The rows show that section and key names
 * are read regardless of case, that a bad number keeps its default and adds one warning, and that
 * foreign sections survive a save. The last test runs the command-line tool as a separate process
 * against the same folder.
 */
#include "frame/Settings.h"
#include "platform/Paths.h"
#include "platform/ProfileFile.h"
#include "support/TestPaths.h"

#include <QFile>
#include <QProcess>
#include <QTest>

namespace {

// Reports success only if the file opened and every byte went out in one write, so a short write
// fails the caller's QVERIFY instead of leaving a partial file to load.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    // With no file present, load still succeeds with no warnings and gives the defaults. A save
    // then writes every key: five sections, 16 General keys and 16 port entries, although nothing
    // was read.
    void firstRunGivesDefaultsAndWritesEveryKey()
    {
        TestFolders folders;
        QVERIFY2(folders.isValid(), qPrintable(folders.error()));
        const QString path = Settings::filePath();
        QCOMPARE(path, folders.configDir() + QStringLiteral("VELTRONA.INI"));
        // Guards the premise of the test, since load below must run on a missing file.
        QVERIFY(!QFile::exists(path));

        Settings s;
        QVERIFY(s.load(path));
        QVERIFY(s.warnings().isEmpty());
        QCOMPARE(s.senda, Paths::defaultWorkFolder());
        QVERIFY(s.senda.endsWith(QLatin1Char('/')));
        QVERIFY(!s.hasLastInstallation());
        QCOMPARE(s.sysPort, QStringLiteral("COM1"));
        QCOMPARE(s.idioma, QStringLiteral("ENGLISH"));
        QVERIFY(s.autoTestOn());
        QCOMPARE(s.velTrama, 1000);
        QCOMPARE(s.offByInsertUser, 2500);
        QCOMPARE(int(s.isolateBrx), 1);
        QCOMPARE(s.atBaudRate, QStringLiteral("AT &N6"));
        QVERIFY(!s.riSpecialEventSounded);
        QVERIFY(s.ports[0].isEmpty());
        // devicePath matches the port name regardless of case and maps port N to device N-1: com3
        // gives /dev/ttyS2, and COM16 gives /dev/ttyS15 below.
        QCOMPARE(s.devicePath(QStringLiteral("com3")), QStringLiteral("/dev/ttyS2"));
        QCOMPARE(s.mailSecurity, QStringLiteral("none"));

        QString error;
        QVERIFY2(s.save(path, &error), qPrintable(error));
        // Reading back with ProfileFile instead of Settings checks the bytes on disk, and empty
        // problems() shows the written file parses cleanly.
        ProfileFile written(path);
        QVERIFY(written.problems().isEmpty());
        QCOMPARE(written.sections(), (QStringList{"General", "Ports", "Ports_Desc", "Ports_Path", "Mail"}));
        QCOMPARE(written.readString("General", "Version"), QStringLiteral("1.0.8"));
        QCOMPARE(written.readString("General", "RI_Special_Event_Sounded"), QStringLiteral("N"));
        // No test above sets this key, so 1500 is the default of offByUpdateUser.
        QCOMPARE(written.readString("General", "Off_By_update_User"), QStringLiteral("1500"));
        QCOMPARE(written.keys("Ports").size(), 16);
        QCOMPARE(written.readString("Ports_Path", "COM16"), QStringLiteral("/dev/ttyS15"));
        QCOMPARE(written.keys("General").size(), 16);
    }

    // Each row is a whole INI file, a name from the table built in readsWhatTheFileSays, and the
    // text that field must give after load.
    void readsWhatTheFileSays_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("sound Y") << QByteArray("[General]\nRI_Special_Event_Sounded=Y\n") << "sound" << "1";
        QTest::newRow("sound lower y is off") << QByteArray("[General]\nRI_Special_Event_Sounded=y\n") << "sound" << "0";
        QTest::newRow("sound Yes is off") << QByteArray("[General]\nRI_Special_Event_Sounded=Yes\n") << "sound" << "0";
        // A folder without a trailing slash gets one, and an empty value falls back to the default
        // work folder.
        QTest::newRow("folder gets its slash") << QByteArray("[general]\nsenda=/srv/axo\n") << "senda" << "/srv/axo/";
        QTest::newRow("empty folder is the default") << QByteArray("[General]\nSenda=\n") << "senda" << Paths::defaultWorkFolder();
        QTest::newRow("port path") << QByteArray("[Ports_Path]\nCOM2=/dev/ttyUSB0\n") << "path2" << "/dev/ttyUSB0";
        QTest::newRow("simulated port") << QByteArray("[PORTS_PATH]\ncom2=sim\n") << "path2" << "sim";
        // Blanks around the key and the value are trimmed before the number is parsed.
        QTest::newRow("integer with blanks") << QByteArray("[General]\nVel_Trama = 2000 \n") << "trama" << "2000";
        // The security value is stored in lower case.
        QTest::newRow("security upper case") << QByteArray("[Mail]\nSecurity=STARTTLS\n") << "security" << "starttls";
    }
    void readsWhatTheFileSays()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        TestFolders folders;
        // load() with no argument reads Settings::filePath(), the file written here.
        QVERIFY(writeFile(Settings::filePath(), file));
        Settings s;
        QVERIFY(s.load());
        QVERIFY2(s.warnings().isEmpty(), qPrintable(s.warnings().join('\n')));
        // Maps each row's name to the field it checks, turning booleans and integers into text so
        // that one QCOMPARE covers every type; a bool becomes 1 or 0.
        const QHash<QString, QString> got = {
            {"sound", QString::number(s.riSpecialEventSounded)},
            {"senda", s.senda},
            {"path2", s.devicePath(QStringLiteral("COM2"))},
            {"trama", QString::number(s.velTrama)},
            {"security", s.mailSecurity},
        };
        QCOMPARE(got.value(key), expected);
    }

    // Each row is one bad General line, which the test places after the port and language keys and
    // before a valid Off_By_update_User.
    void badNumbersKeepDefaultsAndReset_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("word") << QByteArray("Vel_Trama=fast");
        QTest::newRow("decimal") << QByteArray("Off_By_MODEM=1.5");
        QTest::newRow("empty") << QByteArray("Off_By_Insert_User=");
        // 257 does not fit the byte field Isolate_BRX. Vel_Trama must be above zero, and
        // Off_By_Insert_User must not be below zero.
        QTest::newRow("out of a byte") << QByteArray("Isolate_BRX=257");
        QTest::newRow("frame time-out 0") << QByteArray("Vel_Trama=0");
        QTest::newRow("frame time-out below 0") << QByteArray("Vel_Trama=-5");
        QTest::newRow("grace delay below 0") << QByteArray("Off_By_Insert_User=-1");
    }
    void badNumbersKeepDefaultsAndReset()
    {
        QFETCH(QByteArray, line);
        TestFolders folders;
        QVERIFY(writeFile(Settings::filePath(),
                          "[General]\nSys_Port=COM5\nProx_Port=COM7\nIdioma=SPANISH\n" + line + "\nOff_By_update_User=900\n"));
        Settings s;
        QVERIFY(s.load());
        // The warning names the key, taken as the text before the first equals sign, so
        // Vel_Trama=fast gives Vel_Trama.
        QCOMPARE(s.warnings().size(), 1);
        QVERIFY(s.warnings().first().contains(QString::fromLatin1(line.left(line.indexOf('=')))));
        // All four numbers keep their defaults whichever row was bad, since the file gives no
        // valid value for any of them.
        QCOMPARE(s.velTrama, 1000);
        QCOMPARE(s.offByModem, 1000);
        QCOMPARE(s.offByInsertUser, 2500);
        QCOMPARE(int(s.isolateBrx), 1);
        // Later keys are still read; the ports fall back to COM1.
        QCOMPARE(s.offByUpdateUser, 900);
        QCOMPARE(s.idioma, QStringLiteral("SPANISH"));
        QCOMPARE(s.sysPort, QStringLiteral("COM1"));
        QCOMPARE(s.proxPort, QStringLiteral("COM1"));
    }

    // A warning quotes at most 40 characters of the bad value.
    void warningQuotesABadValueShortly()
    {
        TestFolders folders;
        // 301 characters, an x followed by 300 nines, so the value fails both as an integer and as
        // a security value.
        const QByteArray value = "x" + QByteArray(300, '9');
        QVERIFY(writeFile(Settings::filePath(), "[General]\nVel_Trama=" + value + "\n[Mail]\nSecurity=" + value + "\n"));
        Settings s;
        QVERIFY(s.load());
        QCOMPARE(s.warnings().size(), 2);
        for (const QString &w : s.warnings()) {
            // The first 40 characters must appear and the first 41 must not, which pins the cut at
            // exactly 40.
            QVERIFY2(w.contains(QString::fromLatin1(value.left(40))), qPrintable(w));
            QVERIFY2(!w.contains(QString::fromLatin1(value.left(41))), qPrintable(w));
        }
    }

    void saveKeepsForeignSectionsAndRoundTrips()
    {
        TestFolders folders;
        // The file starts with a comment line and a foreign [Extra] section, and its flag is a
        // lower-case y, which reads as off.
        QVERIFY(writeFile(Settings::filePath(), "; kept\n[Extra]\nmine=1\n[General]\nRI_Special_Event_Sounded=y\n"));
        Settings s;
        QVERIFY(s.load());
        s.riSpecialEventSounded = true;
        // Index 3 is the fourth port, saved as COM4, which devicePath reads back below.
        s.ports[3] = QStringLiteral("Include");
        s.portsDesc[3] = QStringLiteral("Door panel");
        s.portsPath[3] = QStringLiteral("sim");
        // A percent sign checks that the password comes back unchanged through save and load.
        s.mailPassword = QStringLiteral("p%ss");
        QVERIFY(s.save());

        ProfileFile raw(Settings::filePath());
        QCOMPARE(raw.readString("Extra", "mine"), QStringLiteral("1"));
        // The flag is saved as upper-case Y, the form that load reads as on.
        QCOMPARE(raw.readString("General", "RI_Special_Event_Sounded"), QStringLiteral("Y"));
        Settings again;
        QVERIFY(again.load());
        QVERIFY(again.riSpecialEventSounded);
        QVERIFY(again.portIncluded(3));
        // Port index 2 was never set, so it reads as not included.
        QVERIFY(!again.portIncluded(2));
        QCOMPARE(again.portsDesc[3], QStringLiteral("Door panel"));
        QCOMPARE(again.devicePath(QStringLiteral("COM4")), QStringLiteral("sim"));
        QCOMPARE(again.mailPassword, QStringLiteral("p%ss"));
    }

    void cliShowsEveryKeyWithoutThePassword()
    {
        TestFolders folders;
        // The file has a bad Vel_Trama and a password. The tool must still exit 0, print every key
        // with its defaults filled in, mask the password and report the bad key on standard error.
        QVERIFY(writeFile(Settings::filePath(), "[General]\nVel_Trama=x\n[Mail]\nPassword=hunter2\n"));
        QProcess cli;
        cli.start(TestPaths::cliExecutable(), {"--config-dir", folders.configDir(), "settings", "show"});
        QVERIFY(cli.waitForFinished(30000));
        const QString out = QString::fromUtf8(cli.readAllStandardOutput());
        QCOMPARE(cli.exitCode(), 0);
        // Senda is not in the file, so its presence shows that the tool prints the loaded settings
        // and not the raw file.
        QVERIFY(out.contains(QStringLiteral("[General]\nSenda=")));
        QVERIFY(out.contains(QStringLiteral("Version=1.0.8\n")));
        QVERIFY(out.contains(QStringLiteral("[Ports_Path]\nCOM1=/dev/ttyS0\n")));
        QVERIFY(out.contains(QStringLiteral("Password=********\n")));
        QVERIFY(!out.contains(QStringLiteral("hunter2")));
        QVERIFY(QString::fromUtf8(cli.readAllStandardError()).contains(QStringLiteral("Vel_Trama")));
    }
};

// Runs the slots without a GUI application; the moc include supplies their meta-object code.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
