/*
 * Checks how Lang finds texts in a language file that has one section per language, and what it
 * gives back when a key or section is absent: the missing mark, or a default passed by the caller.
 * It also checks that the message table stays as it was when the file was opened, and that
 * vocabulary trees translate to captions and back. Other tests check the shipped file itself,
 * every key the sources name, and StoreTexts' reading of block types saved under either language.
 * Lang keeps its state between calls, so each test opens its own file and cleanup closes it.
 */
#include "frame/Lang.h"
#include "platform/ProfileFile.h"
#include "store/StoreTexts.h"
#include "support/TestPaths.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {

// True only when the file opens and every byte is written, so a short write fails the calling
// QVERIFY.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The shipped file is read straight from the source tree, so these tests see any edit to it
// without installing it.
QString shippedFile()
{
    return TestPaths::sourceDir() + QStringLiteral("/lang/VELTRONA_LANG.ini");
}

// ACC word "Accesses", TIM "Timetables": a small installation tree.
TextTree vocabularyTree()
{
    // translateTree changes only ACC, ACT, TIM and USR under PRO. The root ACC, PRO itself,
    // ALARMS, the lower-case acc and DEC keep their text, so key case matters here even though
    // lookup ignores it.
    return TextTree(QStringLiteral("ACC"), // an installation may be called anything, even a key
                    {TextTree(QStringLiteral("PRO"),  // a block named like a key stays
                              {TextTree(QStringLiteral("ACC")),
                               TextTree(QStringLiteral("ACT"), {TextTree(QStringLiteral("TIM")), TextTree(QStringLiteral("USR"))}),
                               TextTree(QStringLiteral("ALARMS")), TextTree(QStringLiteral("acc")), TextTree(QStringLiteral("DEC"))})});
}

} // namespace

// Lang is opened in each test and closed in cleanup, so no language or table set by one test
// reaches the next.
class TestLang : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after every test function, and after every data row of a data-driven
    // test, even when the test failed.
    void cleanup() { Lang::close(); }

    // Every row writes the same two-section file, with ENGLISH holding STAN_EXIT, EMPTY and
    // ONLY_EN, and SPANISH holding only STAN_EXIT.
    void lookup_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("key");
        // A null fallback calls the one-argument text(). An empty but non-null string would be
        // passed as a real default.
        QTest::addColumn<QString>("fallback"); // null: no default given
        QTest::addColumn<QString>("expected");
        QTest::newRow("present") << "ENGLISH" << "STAN_EXIT" << QString() << "Quit";
        QTest::newRow("key case ignored") << "ENGLISH" << "stan_exit" << QString() << "Quit";
        QTest::newRow("section case ignored") << "english" << "STAN_EXIT" << QString() << "Quit";
        QTest::newRow("other language") << "SPANISH" << "STAN_EXIT" << QString() << "Salir";
        // A key that is present with an empty value returns that empty value, and the default
        // "default" is not used.
        QTest::newRow("empty text is a text") << "ENGLISH" << "EMPTY" << "default" << "";
        // The missing mark is the inverted question mark U+00BF followed by '?'.
        QTest::newRow("missing key") << "ENGLISH" << "NOPE" << QString() << "\u00BF?";
        QTest::newRow("missing key with default") << "ENGLISH" << "NOPE" << "Reset now?" << "Reset now?";
        QTest::newRow("missing section") << "FRENCH" << "STAN_EXIT" << QString() << "\u00BF?";
        // Nothing is taken from another section: ONLY_EN is in ENGLISH, yet a SPANISH run gives
        // the mark.
        QTest::newRow("key only in the other section") << "SPANISH" << "ONLY_EN" << QString() << "\u00BF?";
    }
    void lookup()
    {
        QFETCH(QString, language);
        QFETCH(QString, key);
        QFETCH(QString, fallback);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("VELTRONA_LANG.ini"));
        QVERIFY(writeFile(path, "[ENGLISH]\nSTAN_EXIT=Quit\nEMPTY=\nONLY_EN=x\n[SPANISH]\nSTAN_EXIT=Salir\n"));
        QVERIFY(Lang::open(path, language));
        // The null test picks between the two overloads, so both the one-argument and the
        // two-argument text() are exercised.
        QCOMPARE(fallback.isNull() ? Lang::text(key) : Lang::text(key, fallback), expected);
        // languages() lists the section names in upper case and in the order they appear in the
        // file, whatever case the row opened them with.
        QCOMPARE(Lang::languages(), (QStringList{"ENGLISH", "SPANISH"}));
    }

    void withoutFileOnlyBuiltInDefaults()
    {
        QTemporaryDir dir;
        // A missing file still opens successfully, with no languages and only the built-in message
        // defaults.
        QVERIFY(Lang::open(dir.filePath(QStringLiteral("missing.ini")), QStringLiteral("ENGLISH")));
        QVERIFY(Lang::languages().isEmpty());
        // text() has no built-in defaults, so it gives the mark.
        QCOMPARE(Lang::text(QStringLiteral("MainForm_Caption")), QStringLiteral("\u00BF?"));
        // message() has built-in texts for some keys only: STAN_EXIT has none, while the keys
        // below do.
        QCOMPARE(Lang::message(QStringLiteral("STAN_EXIT")), QStringLiteral("\u00BF?"));
        QCOMPARE(Lang::message(QStringLiteral("F_Asist01_M1")), QStringLiteral("Reset now?"));
        QCOMPARE(Lang::message(QStringLiteral("ACCESS_T13")), QStringLiteral("Teclado + Llave bot\u00f3n"));
        QCOMPARE(Lang::message(QStringLiteral("PRF_SYS_127")), QStringLiteral("No restrictions"));
    }

    void messageTableIsFixedForTheRun()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("l.ini"));
        QVERIFY(writeFile(path, "[ENGLISH]\nUSR=Users\nX=one\n[SPANISH]\nUSR=Usuarios\nX=uno\n"));
        QVERIFY(Lang::open(path, QStringLiteral("ENGLISH")));
        // Switching the language after open changes the language that text() reads, but not the
        // table that message() reads.
        Lang::setLanguage(QStringLiteral("SPANISH"));
        // Texts read from now on follow the new language; the shared table does not.
        QCOMPARE(Lang::text(QStringLiteral("X")), QStringLiteral("uno"));
        QCOMPARE(Lang::message(QStringLiteral("USR")), QStringLiteral("Users"));
        QCOMPARE(Lang::lines(QStringLiteral("X"), 1, 2), QStringLiteral("\u00BF?\r\u00BF?"));
    }

    void messageTableHasItsKeys()
    {
        const QList<Lang::MessageKey> &keys = Lang::messageKeys();
        // The table has exactly 136 keys, and a set of the same size proves that no key appears
        // twice. Adding, removing or reordering an entry breaks these checks, as does moving the
        // first or the last key.
        QCOMPARE(keys.size(), 136);
        QSet<QString> unique;
        for (const Lang::MessageKey &k : keys)
            unique.insert(QString::fromLatin1(k.key));
        QCOMPARE(unique.size(), 136);
        QCOMPARE(QString::fromLatin1(keys.first().key), QStringLiteral("F_Accesos_MDelete1"));
        QCOMPARE(QString::fromLatin1(keys.last().key), QStringLiteral("L_MEN_DECISION01"));
    }

    void shippedFileIsCompleteInBothLanguages()
    {
        ProfileFile file(shippedFile());
        QVERIFY(file.exists());
        // The shipped file must parse with no problems and must not need the Windows-1252
        // fallback.
        QVERIFY(file.problems().isEmpty());
        QVERIFY(!file.readAsWindows1252());
        QVERIFY(file.hasSection(QStringLiteral("ENGLISH")));
        QVERIFY(file.hasSection(QStringLiteral("SPANISH")));
        QStringList english = file.keys(QStringLiteral("ENGLISH"));
        QStringList spanish = file.keys(QStringLiteral("SPANISH"));
        // Every message-table key must have an English text in the shipped file.
        for (const Lang::MessageKey &k : Lang::messageKeys())
            QVERIFY2(english.contains(QString::fromLatin1(k.key)), k.key);
        // The key lists are sorted first so that only the sets are compared, not their order in
        // the file. The two languages must then hold the same keys.
        english.sort();
        spanish.sort();
        QCOMPARE(english, spanish);
        // No key may have an empty value in either language.
        for (const QString &key : english) {
            QVERIFY2(!file.readString(QStringLiteral("ENGLISH"), key).isEmpty(), qPrintable(key));
            QVERIFY2(!file.readString(QStringLiteral("SPANISH"), key).isEmpty(), qPrintable(key));
        }
        QCOMPARE(file.readString(QStringLiteral("ENGLISH"), QStringLiteral("ACCESS_T1")), QStringLiteral("Audio + Button Key"));
    }

    // Every key the program's sources look up by name has a text in both
    // languages, so no window shows the missing-text mark after a key is
    // added in code but not in the file.
    void keysNamedInTheSourcesExistInBothLanguages()
    {
        ProfileFile file(shippedFile());
        QVERIFY(file.exists());
        // T("KEY"), M("KEY"), Lang::text(QStringLiteral("KEY"), ...), Lang::message(...), Lang::word(...),
        // StoreTexts::text("KEY", ...); keys built from a pattern are not literal and are left out.
        const QRegularExpression call(QStringLiteral(
            R"re((?<![.>:\w])(?:T|M|Lang::text|Lang::message|Lang::word|StoreTexts::text)\(\s*(?:QStringLiteral\(|QLatin1String\()?"([A-Za-z][A-Za-z0-9_]*)")re"));
        // An invalid pattern would match nothing, and the loop below would then pass without
        // checking anything.
        QVERIFY(call.isValid());
        // Every .cpp and .h file under src is read, in all subfolders.
        QDirIterator it(TestPaths::sourceDir() + QStringLiteral("/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                        QDir::Files, QDirIterator::Subdirectories);
        QSet<QString> keys;
        while (it.hasNext()) {
            QFile source(it.next());
            QVERIFY(source.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(source.readAll());
            for (auto m = call.globalMatch(text); m.hasNext();)
                keys.insert(m.next().captured(1));
        }
        // The count and the known key guard against a pattern that silently matches too little.
        QVERIFY(keys.size() > 200);
        QVERIFY(keys.contains(QStringLiteral("F_Princ_caption")));
        for (const QString &key : std::as_const(keys))
            for (const QString &language : {QStringLiteral("ENGLISH"), QStringLiteral("SPANISH")})
                QVERIFY2(!file.readString(language, key).trimmed().isEmpty(), qPrintable(language + QLatin1Char(' ') + key));
    }

    // A block record keeps the type text of the language it was saved in;
    // under another language the block keeps its type (the block page and
    // the editors would otherwise take every English block for type 3 or 0).
    void blockTypeOfTextSavedInAnotherLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("type");
        // English text read during a Spanish run still gives type 1.
        QTest::newRow("english text, spanish run") << "SPANISH" << "Audio + D.Controller" << 1;
        QTest::newRow("english type 2, spanish run") << "SPANISH" << "Only D.Controller (NO Audio)" << 2;
        QTest::newRow("spanish type 3, english run") << "ENGLISH" << "Solo audio (SIN control de puertas)" << 3;
        QTest::newRow("current language") << "SPANISH" << "Solo control de puertas (SIN audio)" << 2;
        // A text that belongs to no language gives type 0.
        QTest::newRow("no language's text") << "ENGLISH" << "Audio" << 0;
    }
    void blockTypeOfTextSavedInAnotherLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, stored);
        QFETCH(int, type);
        QVERIFY(Lang::open(shippedFile(), language));
        // Lang is opened in the row's language first, because blockTypeOf also compares against
        // the current language's texts.
        QCOMPARE(StoreTexts::blockTypeOf(stored), type);
    }

    void wordsOfOneLanguageDiffer_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("ENGLISH") << "ENGLISH";
        QTest::newRow("SPANISH") << "SPANISH";
    }
    void wordsOfOneLanguageDiffer()
    {
        QFETCH(QString, language);
        QVERIFY(Lang::open(shippedFile(), language));
        // Node kinds are told apart by their words, and send kinds by their
        // words in upper case: every such word must be unique.
        QStringList keys = Lang::vocabularyKeys();
        keys << QStringLiteral("DEC") << QStringLiteral("CONFIGUR") << QStringLiteral("CONF_USR") << QStringLiteral("ACC_ZON")
             << QStringLiteral("STAN_PIS") << QStringLiteral("STAN_PHO") << QStringLiteral("STAN_MES");
        QHash<QString, QString> seen;
        for (const QString &key : keys) {
            // Words are compared in upper case, so words differing only in case would still
            // collide here.
            const QString word = Lang::message(key).toUpper();
            // A key missing from the language would give the mark, which would also collide with
            // any other missing key.
            QVERIFY2(word != Lang::missing(), qPrintable(key));
            QVERIFY2(!seen.contains(word), qPrintable(key + " and " + seen.value(word) + " share " + word));
            seen.insert(word, key);
        }
    }

    void treeTranslatesBothWays()
    {
        QVERIFY(Lang::open(shippedFile(), QStringLiteral("ENGLISH")));
        const TextTree stored = vocabularyTree();
        // translateTree replaces known keys with English words, and buildVocabularyTree must give
        // back exactly the stored tree.
        const TextTree shown = Lang::translateTree(stored);
        const TextTree expected(QStringLiteral("ACC"),
                                {TextTree(QStringLiteral("PRO"),
                                          {TextTree(QStringLiteral("Accesses")),
                                           TextTree(QStringLiteral("Access control"),
                                                    {TextTree(QStringLiteral("Timetables")), TextTree(QStringLiteral("Users"))}),
                                           TextTree(QStringLiteral("ALARMS")), TextTree(QStringLiteral("acc")),
                                           TextTree(QStringLiteral("DEC"))})});
        QCOMPARE(shown, expected);
        QCOMPARE(Lang::buildVocabularyTree(shown), stored);

        // Saved under English, shown under Spanish.
        QVERIFY(Lang::open(shippedFile(), QStringLiteral("SPANISH")));
        const TextTree spanish = Lang::translateTree(stored);
        // The same stored keys shown under Spanish: ACT becomes the Spanish caption.
        QCOMPARE(spanish.children[0].children[1].caption, QStringLiteral("Control de accesos"));
        // A caption that is no word of the current language keeps its text.
        TextTree edited = spanish;
        edited.children[0].children[0].caption = QStringLiteral("Accesses");
        // The English word "Accesses" is no Spanish word, so building back keeps it as text
        // instead of turning it into ACC. The untouched TIM node still goes back to its key.
        const TextTree back = Lang::buildVocabularyTree(edited);
        QCOMPARE(back.children[0].children[0].caption, QStringLiteral("Accesses"));
        QCOMPARE(back.children[0].children[1].children[0].caption, QStringLiteral("TIM"));
    }

    void legacyEncodedFileReads()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("l.ini"));
        // The value holds the lone byte 0xE9, which is not valid UTF-8. It is expected to read as
        // é, as in Windows-1252.
        QVERIFY(writeFile(path, "[SPANISH]\nREL=Rel\xe9s\n"));
        QVERIFY(Lang::open(path, QStringLiteral("SPANISH")));
        QCOMPARE(Lang::message(QStringLiteral("REL")), QStringLiteral("Rel\u00e9s"));
    }

    void configFolderGetsTheShippedFile()
    {
        TestFolders folders;
        QVERIFY2(folders.isValid(), qPrintable(folders.error()));
        // TestFolders sets the config folder, and filePath() points into it.
        QCOMPARE(Lang::filePath(), folders.configDir() + QStringLiteral("VELTRONA_LANG.ini"));
        // Without writing any file in this test, opening that path gives the shipped Spanish text.
        QVERIFY(Lang::open(Lang::filePath(), QStringLiteral("SPANISH")));
        QCOMPARE(Lang::text(QStringLiteral("F_Login_Label2_Caption")), QStringLiteral("Contrase\u00f1a :"));
    }

    // A copy made by an older version lacks later texts: they come from the
    // shipped file, while the copy's own wording still wins.
    void olderConfigCopyReadsNewTextsFromTheShippedFile()
    {
        TestFolders folders;
        QVERIFY2(folders.isValid(), qPrintable(folders.error()));
        // The copy has one English override and an empty SPANISH section.
        QVERIFY(writeFile(Lang::filePath(), "[ENGLISH]\nF_Login_Label2_Caption=Secret word :\n[SPANISH]\n"));
        QVERIFY(Lang::open(Lang::filePath(), QStringLiteral("ENGLISH")));
        QCOMPARE(Lang::text(QStringLiteral("F_Login_Label2_Caption")), QStringLiteral("Secret word :"));
        // PRF_SYS_126 is absent from the copy, so it comes from the shipped file.
        QCOMPARE(Lang::text(QStringLiteral("PRF_SYS_126")), QStringLiteral("Superusers"));
        // A key found in neither file still gives the mark.
        QCOMPARE(Lang::text(QStringLiteral("NO_SUCH_KEY_ANYWHERE")), Lang::missing());
        Lang::setLanguage(QStringLiteral("SPANISH"));
        // After switching to Spanish, the empty section of the copy is filled from the shipped
        // file.
        QCOMPARE(Lang::text(QStringLiteral("F_Login_Label2_Caption")), QStringLiteral("Contrase\u00f1a :"));
    }
};

// Creates a QCoreApplication with no GUI and runs every private slot of TestLang.
QTEST_GUILESS_MAIN(TestLang)
#include "tst_lang.moc"
