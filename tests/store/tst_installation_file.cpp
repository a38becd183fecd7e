// The installation file, its block records, safe names and the tree files.
#include "store/AtomicFile.h"
#include "store/BlockRecord.h"
#include "frame/Lang.h"
#include "store/InstallationFile.h"
#include "store/InstallationStore.h"
#include "store/InstallationTree.h"
#include "store/SafeName.h"
#include "store/StoreError.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Checks the 264-byte block records, the installation file built from them, name checks and the
// two tree files.
class TestInstallationFile : public QObject {
    Q_OBJECT

private:
    // Returns an empty array for a missing file, so a comparison after a failed open still fails
    // visibly.
    static QByteArray readAll(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // QVERIFY here returns only from this helper, so an open that fails is reported but the
    // calling test goes on.
    static void writeRaw(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    static QStringList folderEntries(const QString &dir)
    {
        // Files only, sorted by name, so a leftover temporary file makes the list differ from the
        // expected single entry.
        return QDir(dir).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    }

private slots:
    void newBlockRecordLayout()
    {
        const BlockRecord r = BlockRecord::newBlock(QStringLiteral("North"), 7, QStringLiteral("/w/"),
                                                    QStringLiteral("Audio + D.Controller"));
        const QByteArray b = r.bytes();
        // The name takes 50 bytes and the code 4 bytes in little-endian order, so 7 is 07 00 00
        // 00. After that come the path in 100 bytes, the type text in 40 and two display lines of
        // 16 bytes each. Every text is padded with '@'.
        QCOMPARE(b.size(), 264);
        QByteArray name = QByteArray("North") + QByteArray(45, '@');
        QCOMPARE(b.mid(0, 50), name);
        QCOMPARE(b.mid(52, 4), QByteArray("\x07\x00\x00\x00", 4));
        QCOMPARE(b.mid(56, 100), QByteArray("/w/") + QByteArray(97, '@'));
        QCOMPARE(b.mid(156, 40), QByteArray("Audio + D.Controller") + QByteArray(20, '@'));
        QCOMPARE(b.mid(196, 32), QByteArray(32, '@')); // both display lines empty
        QCOMPARE(b.mid(228, 5), QByteArray("AXO@@"));  // three-letter read code padded to five
        // Across the 20 code bytes only the two padding bytes of "AXO" are '@', so each of the
        // other three codes fills its five bytes.
        QCOMPARE(b.mid(228, 20).count('@'), 2);        // the other three codes fill their five bytes
        QCOMPARE(b.mid(248, 4), QByteArray("\x06\x00\x00\x00", 4));
        QCOMPARE(b.mid(252, 10), QByteArray("?") + QByteArray(9, '@'));

        // A text ends at its first padding byte or at its width.
        QByteArray raw = b;
        // Fifty 'x' leave no padding at all, so the name is read to the full width of its field.
        raw.replace(0, 50, QByteArray(50, 'x'));
        // The first display line is "AB@CD" plus padding; reading stops at the first '@', which
        // gives "AB".
        raw.replace(196, 16, QByteArray("AB@CD") + QByteArray(11, '@'));
        const BlockRecord read = BlockRecord::fromBytes(raw);
        QCOMPARE(read.name(), QString(50, QLatin1Char('x')));
        QCOMPARE(read.text(BlockRecord::Display1), QStringLiteral("AB"));
        QCOMPARE(read.code(), 7);
        // The unused bytes are carried through unchanged.
        raw[50] = 'Q';
        // Bytes 50 and 263 belong to no field that is checked here, yet writing the record back
        // must keep them.
        raw[263] = 'Z';
        QCOMPARE(BlockRecord::fromBytes(raw).bytes(), raw);
    }

    void recordOperations()
    {
        QTemporaryDir dir;
        const QString folder = dir.path() + QLatin1Char('/');
        const InstallationFile axo(folder, QStringLiteral("Site"));
        // A missing file counts as "0" instead of failing; the count is a string.
        QCOMPARE(axo.countBlocks(), QStringLiteral("0")); // missing file
        axo.create();
        QCOMPARE(readAll(axo.path()).size(), 0);
        axo.append(BlockRecord::newBlock(QStringLiteral("North"), 1, folder, QStringLiteral("T1")));
        axo.append(BlockRecord::newBlock(QStringLiteral("South Wing Block"), 2, folder, QStringLiteral("T2")));
        QCOMPARE(axo.countBlocks(), QStringLiteral("2"));
        // Two records of 264 bytes each make 528, with no header.
        QCOMPARE(readAll(axo.path()).size(), 528);
        QVERIFY(axo.blockExists(QStringLiteral("NORTH")));      // without regard to case
        QVERIFY(!axo.blockCode(QStringLiteral("NORTH")));        // exact
        QCOMPARE(*axo.blockCode(QStringLiteral("North")), 1);
        // A match needs both the name and the code.
        QVERIFY(axo.findBlockRecord(QStringLiteral("South Wing Block"), 2));
        QVERIFY(!axo.findBlockRecord(QStringLiteral("South Wing Block"), 3));
        // Returns how many records were removed: 0 for a name in the wrong case, 1 for the exact
        // name.
        QCOMPARE(axo.removeBlock(QStringLiteral("north")), 0);  // exact name only
        QCOMPARE(axo.removeBlock(QStringLiteral("North")), 1);
        QCOMPARE(axo.readBlocks().first().name(), QStringLiteral("South Wing Block"));
        // The rewrite for the removal goes through a temporary file that must be gone once it
        // finishes.
        QCOMPARE(folderEntries(folder), QStringList{QStringLiteral("Site.axo")}); // no temporary file left
    }

    void saveReplacesEverySameRecord()
    {
        // Two records with the same first 50 bytes and code are both replaced;
        // one differing in its code is not.
        QTemporaryDir dir;
        const QString folder = dir.path() + QLatin1Char('/');
        const InstallationFile axo(folder, QStringLiteral("Site"));
        axo.create();
        const BlockRecord a = BlockRecord::newBlock(QStringLiteral("A"), 4, folder, QStringLiteral("T"));
        BlockRecord twin = a;
        twin.setText(BlockRecord::Display1, QStringLiteral("other")); // same 50 bytes and code
        const BlockRecord c = BlockRecord::newBlock(QStringLiteral("A"), 5, folder, QStringLiteral("T"));
        axo.append({a, twin, c});
        BlockRecord rebuilt = a;
        rebuilt.setText(BlockRecord::Display2, QStringLiteral("Hello"));
        // Records are matched on the name field and the code only, so the twin, whose only
        // difference is Display1, is replaced too. That makes 2; `c` differs in its code and
        // stays.
        QCOMPARE(axo.saveBlockValues(a, rebuilt), 2);
        const QList<BlockRecord> after = axo.readBlocks();
        QCOMPARE(after.size(), 3);
        QCOMPARE(after[0], rebuilt);
        QCOMPARE(after[1], rebuilt);
        QCOMPARE(after[2], c);
    }

    void damagedFileRefusedUnchanged()
    {
        QTemporaryDir dir;
        const QString folder = dir.path() + QLatin1Char('/');
        const InstallationFile axo(folder, QStringLiteral("Site"));
        // 264 + 3 = 267 bytes, which is not a whole number of records.
        const QByteArray damaged = BlockRecord::newBlock(QStringLiteral("A"), 1, folder, QStringLiteral("T")).bytes() + "xyz";
        writeRaw(axo.path(), damaged);
        // Counting does not throw: a damaged file counts as "0".
        QCOMPARE(axo.countBlocks(), QStringLiteral("0"));
        QVERIFY_THROWS_EXCEPTION(StoreError, axo.readBlocks());
        QVERIFY_THROWS_EXCEPTION(StoreError, axo.append(BlockRecord()));
        QVERIFY_THROWS_EXCEPTION(StoreError, axo.removeBlock(QStringLiteral("A")));
        // None of the refused calls wrote anything.
        QCOMPARE(readAll(axo.path()), damaged);
    }

    // Every record read is checked: a record this program could not have
    // written makes the whole file damaged, named by the record's number,
    // and nothing is written to it.
    void damagedRecords_data()
    {
        // The rows mark the limits: codes 0 and 63 are sound while -1 and 64 are not; a name that
        // fills all 50 bytes is sound, while text after its '@' padding is not.
        QTest::addColumn<QByteArray>("name");   // the 50 bytes of the name field ('@' padding added)
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("typeKey");  // language and key of the type text
        QTest::addColumn<bool>("sound");
        QTest::newRow("sound") << QByteArray("South") << 2 << "ENGLISH/TIPO_INS2" << true;
        QTest::newRow("fifty characters") << QByteArray(50, 'x') << 63 << "ENGLISH/TIPO_INS1" << true;
        QTest::newRow("type text of the other language") << QByteArray("South") << 0 << "SPANISH/TIPO_INS3" << true;
        QTest::newRow("empty name") << QByteArray() << 2 << "ENGLISH/TIPO_INS1" << false;
        QTest::newRow("control character") << QByteArray("So\x01th") << 2 << "ENGLISH/TIPO_INS1" << false;
        QTest::newRow("name text after its padding") << QByteArray("So@th") << 2 << "ENGLISH/TIPO_INS1" << false;
        QTest::newRow("slash") << QByteArray("a/b") << 2 << "ENGLISH/TIPO_INS1" << false;
        QTest::newRow("code 64") << QByteArray("South") << 64 << "ENGLISH/TIPO_INS1" << false;
        QTest::newRow("code -1") << QByteArray("South") << -1 << "ENGLISH/TIPO_INS1" << false;
        // An empty key splits into one part, so the record gets the text "Audio" instead of a text
        // from the language file.
        QTest::newRow("unknown type") << QByteArray("South") << 2 << "" << false;
    }
    void damagedRecords()
    {
        QFETCH(QByteArray, name);
        QFETCH(int, code);
        QFETCH(QString, typeKey);
        QFETCH(bool, sound);
        // Opened for each row and closed at the end, because the accepted type texts come from the
        // language file.
        QVERIFY(Lang::open(TestPaths::sourceDir() + QStringLiteral("/lang/VELTRONA_LANG.ini"), QStringLiteral("ENGLISH")));
        QTemporaryDir dir;
        const QString folder = dir.path() + QLatin1Char('/');
        const InstallationFile axo(folder, QStringLiteral("Site"));
        BlockRecord second = BlockRecord::newBlock(QStringLiteral("x"), 0, folder, QString());
        QByteArray bytes = second.bytes();
        // The name bytes are written straight into the record, padded with '@' and cut at 50, so
        // names that no setter would accept can reach the file.
        bytes.replace(0, 50, name.leftJustified(50, '@', true));
        second = BlockRecord::fromBytes(bytes);
        second.setCode(code);
        const QStringList key = typeKey.split(QLatin1Char('/'));
        second.setText(BlockRecord::TypeText, key.size() == 2 ? Lang::file().text(key[0], key[1], QString())
                                                              : QStringLiteral("Audio"));
        // A sound first record comes before the one under test, so the error must name record
        // number 2.
        const QByteArray file =
            BlockRecord::newBlock(QStringLiteral("North"), 1, folder, Lang::text(QStringLiteral("TIPO_INS1"))).bytes()
            + second.bytes();
        writeRaw(axo.path(), file);
        if (sound) {
            QCOMPARE(axo.readBlocks().size(), 2);
        } else {
            try {
                axo.readBlocks();
                QFAIL("a damaged record was accepted");
            } catch (const StoreError &e) {
                QVERIFY2(e.text().contains(QStringLiteral("number 2: ") + axo.path()), qPrintable(e.text()));
            }
            // Once a record is refused, the file acts as damaged: it counts as "0", writes are
            // refused and its bytes stay as they were.
            QCOMPARE(axo.countBlocks(), QStringLiteral("0"));
            QVERIFY_THROWS_EXCEPTION(StoreError, axo.append(BlockRecord::newBlock(QStringLiteral("C"), 3, folder,
                                                                                  Lang::text(QStringLiteral("TIPO_INS1")))));
            QVERIFY_THROWS_EXCEPTION(StoreError, axo.removeBlock(QStringLiteral("North")));
            QCOMPARE(readAll(axo.path()), file);
        }
        Lang::close();
    }

    // The installation a chosen path names, and the file it has: ".axo" is
    // added to a name that does not end in it, never put in place of
    // another extension.
    void installationFileNames_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        QTest::newRow("with .axo") << "/w/Site.axo" << "Site" << "/w/Site.axo";
        // An upper-case ".AXO" is recognised and removed from the name, but the file name built
        // from the path ends in lower case.
        QTest::newRow("upper case") << "/w/Site.AXO" << "Site" << "/w/Site.axo";
        QTest::newRow("other extension") << "/w/Site.xyz" << "Site.xyz" << "/w/Site.xyz.axo";
        QTest::newRow("no extension") << "/w/Site" << "Site" << "/w/Site.axo";
        QTest::newRow("dots inside") << "/w/a.b.axo" << "a.b" << "/w/a.b.axo";
        // A path that is only ".axo" gives an empty name; the file name is not rejected here.
        QTest::newRow("empty name") << "/w/.axo" << "" << "/w/.axo";
    }
    void installationFileNames()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QFETCH(QString, file);
        QCOMPARE(InstallationStore::installationNameOf(path), name);
        QCOMPARE(InstallationStore::installationFileOf(path), file);
    }

    // An installation file spelt in upper case is found by its name.
    void upperCaseFileIsFound()
    {
        QTemporaryDir dir;
        const QString folder = dir.path() + QLatin1Char('/');
        writeRaw(folder + QStringLiteral("Up.AXO"), BlockRecord::newBlock(QStringLiteral("A"), 1, folder, QStringLiteral("T")).bytes());
        const InstallationFile axo(folder, QStringLiteral("Up"));
        // An existing file in another case is used as it is, unlike the name built from a path
        // alone.
        QCOMPARE(axo.path(), folder + QStringLiteral("Up.AXO"));
        QCOMPARE(axo.readBlocks().size(), 1);
    }

    void failedWriteKeepsOldFile_data()
    {
        QTest::addColumn<int>("stage");
        QTest::newRow("temporary file created") << int(AtomicFile::Stage::TempCreated);
        QTest::newRow("data written") << int(AtomicFile::Stage::DataWritten);
        QTest::newRow("before rename") << int(AtomicFile::Stage::BeforeRename);
    }
    void failedWriteKeepsOldFile()
    {
        QFETCH(int, stage);
        QTemporaryDir dir;
        const QString folder = dir.path() + QLatin1Char('/');
        const InstallationFile axo(folder, QStringLiteral("Site"));
        axo.create();
        axo.append(BlockRecord::newBlock(QStringLiteral("A"), 1, folder, QStringLiteral("T")));
        const QByteArray before = readAll(axo.path());
        // Throws when the write reaches the chosen stage, before the temporary file can replace
        // the installation file.
        AtomicFile::setFaultHook([stage](AtomicFile::Stage s) {
            if (int(s) == stage)
                throw StoreError(QStringLiteral("disk full"));
        });
        QVERIFY_THROWS_EXCEPTION(StoreError, axo.append(BlockRecord::newBlock(QStringLiteral("B"), 2, folder, QStringLiteral("T"))));
        QVERIFY_THROWS_EXCEPTION(StoreError, axo.removeBlock(QStringLiteral("A")));
        // The hook is set through a static call, so it is cleared before anything else writes
        // through AtomicFile.
        AtomicFile::setFaultHook({});
        QCOMPARE(readAll(axo.path()), before);
        // The temporary file of each failed write has been removed.
        QCOMPARE(folderEntries(folder), QStringList{QStringLiteral("Site.axo")});
    }

    void unsafeNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("block");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("plain block") << "North 1" << true << true;
        // Block names may have up to 16 characters; 17 are refused.
        QTest::newRow("sixteen") << "ABCDEFGHIJKLMNOP" << true << true;
        QTest::newRow("seventeen") << "ABCDEFGHIJKLMNOPQ" << true << false;
        QTest::newRow("empty") << "" << true << false;
        QTest::newRow("parent path") << "../x" << true << false;
        QTest::newRow("backslash") << "a\\b" << true << false;
        QTest::newRow("quote") << "a\"b" << true << false;
        QTest::newRow("single quote") << "a'b" << true << false;
        // '@' is the padding byte of record texts, so a name holding it could not be read back.
        QTest::newRow("padding byte") << "a@b" << true << false;
        QTest::newRow("tab") << "a\tb" << true << false;
        QTest::newRow("dot dot") << ".." << true << false;
        // The euro sign has no single-byte form, while Ñ does, and the accented name is accepted.
        QTest::newRow("beyond single byte") << QString::fromUtf8("a\u20ACb") << true << false;
        QTest::newRow("accented") << QString::fromUtf8("Bloque \u00D1") << true << true;
        QTest::newRow("installation") << "Tower Site" << false << true;
        QTest::newRow("installation slash") << "a/b" << false << false;
        QTest::newRow("installation single quote") << "Site's" << false << false;
        // Installation names may have up to 19 characters, which is 23 with ".axo".
        QTest::newRow("installation 19 (23 with .axo)") << QString(19, QLatin1Char('x')) << false << true;
        QTest::newRow("installation 20 (24 with .axo)") << QString(20, QLatin1Char('x')) << false << false;
        QTest::newRow("installation empty") << "" << false << false;
    }
    void unsafeNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, block);
        QFETCH(bool, accepted);
        const QString problem = block ? SafeName::checkBlockName(name) : SafeName::checkInstallationName(name);
        QCOMPARE(problem.isEmpty(), accepted);
    }

    void treeFiles()
    {
        // Maps a key to its displayed text; keys missing from this list, such as TIM, are written
        // as they are.
        const Vocabulary words{{QStringLiteral("ACC"), QStringLiteral("Accesses")},
                                {QStringLiteral("ACT"), QStringLiteral("Access control")},
                                {QStringLiteral("PRO"), QStringLiteral("Profiles")},
                                {QStringLiteral("ZON"), QStringLiteral("Zones")}};
        InstallationTree tree(QStringLiteral("Site"));
        Components::Flags flags{};
        flags[0] = true; // ACC
        flags[2] = true; // ACT
        // A block name is written as it is, even when it equals a key in the vocabulary.
        tree.addBlock(QStringLiteral("ACC"), flags); // a block named like a key is never translated
        tree.root().children[0].children << TreeNode(QStringLiteral("Custom"));

        QTemporaryDir dir;
        const QString folder = dir.path() + QLatin1Char('/');
        // Writes two files: one with the keys and one with the displayed texts. Both are indented
        // one tab per level, and every line ends in CR LF.
        tree.write(folder, QStringLiteral("Site"), words);
        const QByteArray voc = readAll(InstallationTree::vocabularyPath(folder, QStringLiteral("Site")));
        const QByteArray shown = readAll(InstallationTree::treePath(folder, QStringLiteral("Site")));
        QVERIFY(voc.startsWith("Site\r\n\tACC\r\n\t\tACC\r\n\t\tACT\r\n\t\t\tPRO\r\n\t\t\t\tTIM\r\n\t\t\t\tARE\r\n\t\t\t\t\tZON\r\n"));
        QVERIFY(voc.endsWith("\t\t\tTRD\r\n\t\tCustom\r\n"));
        QVERIFY(shown.startsWith("Site\r\n\tACC\r\n\t\tAccesses\r\n\t\tAccess control\r\n\t\t\tProfiles\r\n\t\t\t\tTIM\r\n"));
        QVERIFY(shown.contains("\t\t\t\t\tZones\r\n"));
        // Reading back gives the same tree; the displayed file alone gives it too.
        QCOMPARE(InstallationTree::read(folder, QStringLiteral("Site"), words).root(), tree.root());
        // With the key file gone, reading maps the displayed texts back to keys through the same
        // vocabulary and gets the same tree.
        QFile::remove(InstallationTree::vocabularyPath(folder, QStringLiteral("Site")));
        QCOMPARE(InstallationTree::read(folder, QStringLiteral("Site"), words).root(), tree.root());
        // Written under another name, the root carries that name.
        tree.write(folder, QStringLiteral("Copy"), words);
        QVERIFY(readAll(InstallationTree::treePath(folder, QStringLiteral("Copy"))).startsWith("Copy\r\n"));
    }
};

QTEST_GUILESS_MAIN(TestInstallationFile)
#include "tst_installation_file.moc"
