// The access point and profile editors as an operator uses them: create,
// save, delete, the read-only view, the block type's shape, the update
// prompt, and the profile panel's drops and saves.
#include "editors/AccessRules.h"
#include "editors/ProfileRules.h"
#include "editors/ui/AccessEditors.h"
#include "editors/ui/F_Accesos.h"
#include "editors/ui/F_Perf2.h"
#include "editors/ui/F_Princ.h"
#include "frame/Lang.h"
#include "frame/ProgramState.h"
#include "store/InstallationStore.h"
#include "store/engine/Table.h"
#include "store/ui/TableNavigator.h"
#include "support/ModalScript.h"
#include "support/ScriptedDialogs.h"
#include "support/TestPaths.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPointer>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <memory>

namespace {

// Drives the access point editor TF_Accesos, its modal variant, the main installation window and
// the profile editor TF_Perf2 as widgets, on an installation "Tower" that init creates with blocks
// North and South. South's third value is 3, the block type its own case checks. Helpers write and
// read the North block's tables directly: put appends a row, rows renders chosen fields of each
// row, and visible lists the points of zone rows marked visible. choose and type imitate the
// operator so the editor's own handlers run. ScriptedDialogs answers every confirmation, update
// prompt and message, and most cases end by checking that no unexpected dialog appeared.
const QString kInst = QStringLiteral("Tower");

} // namespace

class TstAccessWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<TestFolders> m_folders;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    ProgramState m_state;

    // Builds a table file name such as "Tower_North_Access.db" for block "North" and suffix
    // "_Access".
    QString file(const QString &block, const QString &suffix) const { return kInst + QLatin1Char('_') + block + suffix + ".db"; }

    void put(const QString &suffix, const QList<QPair<QString, QVariant>> &fields)
    {
        Table t(m_folders->workDir(), file(QStringLiteral("North"), suffix));
        t.open();
        t.append();
        for (const auto &[name, value] : fields)
            t.setValue(name, value);
        t.post();
    }

    // Each row becomes its chosen fields joined by single spaces, so empty cells show as runs of
    // spaces, as in "3   1 2  " in profilePanel.
    QStringList rows(const QString &suffix, const QStringList &fields)
    {
        QStringList out;
        Table t(m_folders->workDir(), file(QStringLiteral("North"), suffix));
        t.open();
        for (t.first(); !t.eof(); t.next()) {
            QStringList cells;
            for (const QString &f : fields)
                cells << t.text(f);
            out << cells.join(QLatin1Char(' '));
        }
        return out;
    }

    // The access points of the rows marked visible, zone by zone.
    QList<int> visible()
    {
        QList<int> out;
        Table t(m_folders->workDir(), file(QStringLiteral("North"), QStringLiteral("_Zones_aux")));
        t.open();
        for (t.first(); !t.eof(); t.next())
            if (!t.isNull(QStringLiteral("ACCESO_VISIBLE")) && t.boolean(QStringLiteral("ACCESO_VISIBLE")))
                out << int(t.integer(QStringLiteral("ACCESO")));
        return out;
    }

    static void choose(QComboBox *combo, const QString &text)
    {
        // A missing text makes QVERIFY2 return from choose alone with the text in the log, while
        // QTest records the failure.
        const int i = combo->findText(text);
        QVERIFY2(i >= 0, qPrintable(text));
        combo->setCurrentIndex(i);
        // setCurrentIndex does not emit activated, which Qt sends only on user choice, so it is
        // emitted by hand to reach the editor's handler.
        emit combo->activated(i);
    }

    static void type(QLineEdit *edit, const QString &text)
    {
        edit->setFocus();
        // Selecting all first makes the keys replace the field's text; Return then commits it, so
        // "5" becomes "005" in the relay field.
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

private slots:
    void init()
    {
        m_folders = std::make_unique<TestFolders>();
        QVERIFY2(m_folders->isValid(), qPrintable(m_folders->error()));
        QVERIFY(Lang::open(Lang::filePath(), QStringLiteral("ENGLISH")));
        m_dialogs = std::make_unique<ScriptedDialogs>();
        m_state = ProgramState();
        m_state.workFolder = m_folders->workDir();
        m_state.installationName = kInst;
        const QString folder = m_folders->workDir();
        QDir().mkpath(folder);
        // Each case gets a new local installation on COM3 in its own folders, so no rows carry
        // over.
        QVERIFY(InstallationStore::createInstallation(folder, kInst, InstallationStore::Connection::Local, QString(),
                                                      QStringLiteral("COM3")));
        QVERIFY(InstallationStore::addBlock(folder, kInst, {QStringLiteral("North"), 5, 1, {true, true, true, true, true, true, true, true}}));
        QVERIFY(InstallationStore::addBlock(folder, kInst, {QStringLiteral("South"), 6, 3, {true, true, true, true, true, true, true, true}}));
    }
    void cleanup()
    {
        m_dialogs.reset();
        m_folders.reset();
    }

    void createSaveAndDelete()
    {
        TF_Accesos editor(m_state, kInst, QStringLiteral("North"));
        QVERIFY(editor.start());
        auto *number = editor.findChild<QComboBox *>(QStringLiteral("CB_NUMERO"));
        auto *typeList = editor.findChild<QComboBox *>(QStringLiteral("CB_TIPO"));
        auto *relay = editor.findChild<QLineEdit *>(QStringLiteral("E_ABREPUERTAS_R_NUM"));
        auto *reader = editor.findChild<QLineEdit *>(QStringLiteral("E_LECTOR_SECUNDARIO"));
        // The North block's type list offers all AccessTypes::kCount types.
        QCOMPARE(typeList->count(), AccessTypes::kCount);
        editor.show();

        QVERIFY(editor.navigator()->trigger(TableNavigator::New));
        // New unlocks the number; after Save it is locked again, since a stored point's number is
        // changed elsewhere.
        QVERIFY(number->isEnabled());
        choose(number, QStringLiteral("05"));
        type(editor.findChild<QLineEdit *>(QStringLiteral("E_DESCRIPCION")), QStringLiteral("Main"));
        choose(typeList, QStringLiteral("Audio + Video + Proximity"));
        // Choosing a type with a second reader fills that read-only field at once, before saving.
        QCOMPARE(reader->text(), QStringLiteral("Proximity"));
        type(relay, QStringLiteral("5"));
        QCOMPARE(relay->text(), QStringLiteral("005"));
        QCOMPARE(editor.relayLines(0), (QStringList{"", "", "", "NOT Defined"}));
        QVERIFY(editor.navigator()->trigger(TableNavigator::Save));
        QVERIFY(!number->isEnabled());
        QCOMPARE(rows(QStringLiteral("_Access"), {"NUMERO", "TIPO", "LECTOR_SECUNDARIO", "ABREPUERTAS_R_NUM", "H"}),
                 QStringList{"5 Audio + Video + Proximity Proximity 005 62"});
        QCOMPARE(rows(QStringLiteral("_Who_Item"), {"DEVICE", "ITEM", "WHO"}), QStringList{"005 1 5"});

        // A new row without a type is refused and stays in insert.
        QVERIFY(editor.navigator()->trigger(TableNavigator::New));
        choose(number, QStringLiteral("06"));
        // The save fails with the type message and the table stays in insert; Cancel leaves insert
        // so Delete acts on point 5 again.
        QVERIFY(!editor.navigator()->trigger(TableNavigator::Save));
        QCOMPARE(m_dialogs->calls().last().text, Lang::text(QStringLiteral("F_Accesos_MBeforeP1")));
        QCOMPARE(editor.table()->state(), Table::State::Insert);
        QVERIFY(editor.navigator()->trigger(TableNavigator::Cancel));

        // Delete asks about the row shown; No keeps it, Yes deletes it and its relay usage.
        m_dialogs->queueConfirm(false);
        // The confirmation names the shown row by number and description; answering No makes
        // Delete return false and keeps the row.
        QVERIFY(!editor.navigator()->trigger(TableNavigator::Delete));
        QCOMPARE(m_dialogs->calls().last().text, QStringLiteral("Access : 05 Main will be deleted. Are you sure?"));
        m_dialogs->queueConfirm(true);
        QVERIFY(editor.navigator()->trigger(TableNavigator::Delete));
        // Yes removes the point and its relay usage row.
        QCOMPARE(rows(QStringLiteral("_Access"), {"NUMERO"}), QStringList{});
        QCOMPARE(rows(QStringLiteral("_Who_Item"), {"DEVICE"}), QStringList{});

        // Closing offers the update; "Don't ask again" switches the option off.
        m_dialogs->queueUpdateAnswer(false, true);
        QVERIFY(editor.close());
        QCOMPARE(m_dialogs->count(QStringLiteral("updatePrompt")), 1);
        QVERIFY(!m_state.askUpdateAfterEdit);
        QCOMPARE(m_dialogs->unexpected(), 0);
    }

    // "Edit" on the access point list opens the editor on the selected row;
    // on the profiles node it opens the profile editor.
    void openedFromTheInstallationWindow()
    {
        put(QStringLiteral("_Access"), {{"NUMERO", 2}, {"TIPO", "Keypad"}});
        put(QStringLiteral("_Access"), {{"NUMERO", 4}, {"TIPO", "Keypad"}, {"DESCRIPCION", "Gate"}});
        // Registers the access editors so B_EDIT on the main window can open them.
        registerAccessEditors();
        m_state.settings.autoTest = QStringLiteral("False");
        TF_Principal window(m_state);
        QVERIFY(window.openInstallation(m_folders->workDir() + kInst + QStringLiteral(".axo")));
        // Path {0, 0} is the access point list; its second item is point 4, "Gate".
        window.selectPath({0, 0});
        QCOMPARE(window.currentKind(), int(ItemLists::KindACC));
        QVERIFY(window.command(QStringLiteral("B_EDIT"))->isEnabled());
        auto *list = window.findChild<QTreeWidget *>(QStringLiteral("Lista_Principal"));
        QVERIFY(list && list->topLevelItemCount() == 2);
        list->setCurrentItem(list->topLevelItem(1));
        window.command(QStringLiteral("B_EDIT"))->trigger();
        TF_Accesos *editor = nullptr;
        // The editor is a new top-level window, found among the visible top-level widgets rather
        // than returned by the command.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *e = qobject_cast<TF_Accesos *>(w); e && e->isVisible())
                editor = e;
        QVERIFY(editor);
        QCOMPARE(editor->table()->text(QStringLiteral("DESCRIPCION")), QStringLiteral("Gate"));
        m_dialogs->queueUpdateAnswer(false);
        QVERIFY(editor->close());

        // Path {0, 7, 0} is the profiles node, which opens the profile editor with no profile
        // selected.
        window.selectPath({0, 7, 0});
        QCOMPARE(window.currentKind(), int(ItemLists::KindPRO));
        window.command(QStringLiteral("B_EDIT"))->trigger();
        TF_Perf2 *profiles = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *e = qobject_cast<TF_Perf2 *>(w); e && e->isVisible())
                profiles = e;
        QVERIFY(profiles);
        QVERIFY(!profiles->selectedProfile());
        m_dialogs->queueUpdateAnswer(false);
        QVERIFY(profiles->close());
        QCOMPARE(m_dialogs->unexpected(), 0);
    }

    void readOnlyShowsTheAccessControlPage()
    {
        put(QStringLiteral("_Access"), {{"NUMERO", 2}, {"TIPO", "Keypad"}});
        put(QStringLiteral("_Access"), {{"NUMERO", 4}, {"TIPO", "Keypad"}, {"CODIGO_PIN_DE", "0800"}});
        // Access point 9 does not exist, yet is marked visible: only a
        // closing that refreshes the membership would correct it.
        {
            Table aux(m_folders->workDir(), file(QStringLiteral("North"), QStringLiteral("_Zones_aux")));
            aux.open();
            QVERIFY(aux.locate({"N_ZONA", "ACCESO"}, {1, 9}));
            aux.edit();
            aux.setBoolean(QStringLiteral("ACCESO_VISIBLE"), true);
            aux.post();
        }
        // Opens the read-only window directly on point 4's access control page, index 2.
        QPointer<TF_Accesos> editor = TF_Accesos::openReadOnly(m_state, kInst, QStringLiteral("North"), 4);
        QVERIFY(editor);
        QCOMPARE(editor->pages()->currentIndex(), 2);
        for (int i = 0; i < 4; ++i)
            QVERIFY(!editor->pages()->widget(i)->isEnabled());
        // The stored "0800" shows as "08:00"; all four pages and the navigator are disabled.
        QCOMPARE(editor->findChild<QLineEdit *>(QStringLiteral("E_CODIGO_PIN_DE"))->text(), QStringLiteral("08:00"));
        QVERIFY(!editor->navigator()->isEnabled());
        QVERIFY(editor->close());
        // Close deletes the read-only window, which QTRY_VERIFY waits for through the QPointer.
        QTRY_VERIFY(!editor);
        QCOMPARE(m_dialogs->count(QStringLiteral("updatePrompt")), 0);
        // The read-only close neither offers an update nor refreshes visibility, so point 9 is
        // still marked visible.
        QCOMPARE(visible(), QList<int>{9});

        // The modal variant leaves the membership to the zone editor, and
        // with incidence registering on says so instead of sending.
        m_state.registeringActive = true;
        {
            // The modal variant, with registering active and the update accepted, shows one
            // message window instead of sending, and its result is 1.
            TF_Accesos_MOD modal(m_state, kInst, QStringLiteral("North"));
            QVERIFY(modal.start(2));
            modal.show();
            m_dialogs->queueUpdateAnswer(true);
            modal.accept();
            QCOMPARE(modal.result(), 1);
        }
        QCOMPARE(m_dialogs->count(QStringLiteral("messageWindow")), 1);
        QCOMPARE(visible(), QList<int>{9});

        // The main editor's close refreshes it: rows of 2 and 4 visible, 9 hidden.
        {
            TF_Accesos main(m_state, kInst, QStringLiteral("North"));
            QVERIFY(main.start(2));
            main.show();
            m_dialogs->queueUpdateAnswer(false);
            QVERIFY(main.close());
        }
        // The main editor's close recomputes visibility: 2 points times 32 zone rows gives 64,
        // with point 9's row hidden.
        QCOMPARE(visible().size(), 64);
        QVERIFY(!visible().contains(9) && visible().count(2) == 32 && visible().count(4) == 32);
        QCOMPARE(m_dialogs->unexpected(), 0);
    }

    void blockTypeThreeOffersTheAudioPanelsOnly()
    {
        TF_Accesos editor(m_state, kInst, QStringLiteral("South"));
        QVERIFY(editor.start());
        auto *typeList = editor.findChild<QComboBox *>(QStringLiteral("CB_TIPO"));
        // Block type 3 offers only the two audio types and hides the last two pages.
        QCOMPARE(typeList->count(), 2);
        QCOMPARE(typeList->itemText(0), QStringLiteral("Audio"));
        QCOMPARE(typeList->itemText(1), QStringLiteral("Audio + Video"));
        QVERIFY(editor.pages()->isTabVisible(0) && editor.pages()->isTabVisible(1));
        QVERIFY(!editor.pages()->isTabVisible(2) && !editor.pages()->isTabVisible(3));
    }

    void profilePanel()
    {
        put(QStringLiteral("_Profiles"), {{"NUMERO_PERFIL", 3}, {"DESCRIPCION", "Staff"}, {"P1GZ", 1}, {"P1H", 2}});
        put(QStringLiteral("_Group_Zones"), {{"NUMERO", 1}, {"DESCRIPCION", "Ground"}, {"Z0", true}});
        put(QStringLiteral("_Timetables"), {{"NUMERO", 2}, {"NOMBRE", "Day"}});
        {
            Table zones(m_folders->workDir(), file(QStringLiteral("North"), QStringLiteral("_Zones")));
            zones.open();
            QVERIFY(zones.locate({"N_ZONA"}, {0}));
            zones.edit();
            zones.setText(QStringLiteral("DESCRIPCION"), QStringLiteral("Hall"));
            zones.post();
        }
        TF_Perf2 editor(m_state, kInst, QStringLiteral("North"));
        QVERIFY(editor.start());
        // The tree lists only profile 3; the block's system profiles are not shown.
        QCOMPARE(editor.profilesTree()->topLevelItemCount(), 1); // the system profiles are not shown
        QVERIFY(editor.selectProfile(3));
        QCOMPARE(editor.selectedText(), QStringLiteral("03 Staff"));
        // P1GZ 1 and P1H 2 show as "01 Ground" and "02 Day", number padded to two digits and
        // followed by the name.
        QCOMPARE(editor.box(TF_Perf2::AreaA)->text(), QStringLiteral("01 Ground"));
        QCOMPARE(editor.box(TF_Perf2::TimeA)->text(), QStringLiteral("02 Day"));

        QTreeWidgetItem *area = editor.areasTree()->topLevelItem(0);
        QTreeWidgetItem *zone = area->child(0);
        // Zone 0 was renamed "Hall", so area 1's first child shows it.
        QCOMPARE(zone->text(0), QStringLiteral("Hall"));
        QVERIFY(!editor.dropOn(TF_Perf2::AreaB, zone));
        QVERIFY(!editor.dropOn(TF_Perf2::AreaB, editor.timetablesTree()->topLevelItem(0)));
        // An area box takes only an area node, so the zone and the timetable are refused; a time
        // box takes a timetable.
        QVERIFY(editor.dropOn(TF_Perf2::AreaB, area));
        QVERIFY(editor.dropOn(TF_Perf2::TimeB, editor.timetablesTree()->topLevelItem(0)));
        editor.box(TF_Perf2::AreaA)->clear();
        editor.box(TF_Perf2::TimeA)->clear();
        editor.saveProfile();
        QCOMPARE(m_dialogs->calls().last().kind, QStringLiteral("information"));
        // With the A boxes cleared, the fields save as "3", "", "", "1", "2", "", "", joined as "3
        // 1 2  ": area and time moved from slot 1 to slot 2.
        QCOMPARE(rows(QStringLiteral("_Profiles"), {"NUMERO_PERFIL", "P1GZ", "P1H", "P2GZ", "P2H", "P3GZ", "P3H"}).first(),
                 QStringLiteral("3   1 2  "));

        // A new profile through its dialog: a taken name keeps the dialog open.
        ModalScript script;
        script.expect(QStringLiteral("F_Perf2_NUEVO"), [](QDialog *dialog) {
            ModalScript::type(dialog, QStringLiteral("E_DESCRIPTION"), QStringLiteral("STAFF"));
            static_cast<TF_Perf2_NUEVO *>(dialog)->tryAccept();
            // "STAFF" matches "Staff" ignoring case, so the dialog stays open; "Guests" is
            // accepted with the offered number "00".
            QVERIFY(dialog->isVisible());
            ModalScript::type(dialog, QStringLiteral("E_DESCRIPTION"), QStringLiteral("Guests"));
            QCOMPARE(static_cast<TF_Perf2_NUEVO *>(dialog)->numbers()->currentText(), QStringLiteral("00"));
            static_cast<TF_Perf2_NUEVO *>(dialog)->tryAccept();
        });
        editor.newProfile();
        QCOMPARE(script.remaining(), 0);
        QCOMPARE(editor.selectedText(), QStringLiteral("00 Guests"));
        // Two information messages: one from the save, one from the new profile.
        QCOMPARE(m_dialogs->count(QStringLiteral("information")), 2);

        // A profile a user carries is kept, with the users listed.
        put(QStringLiteral("_Users"), {{"N_USUARIO", "00001"}, {"NOMBRE", "Ann"}, {"PERFIL", 3}});
        QVERIFY(editor.selectProfile(3));
        m_dialogs->queueConfirm(true);
        editor.deleteProfile();
        // Profile 3 is carried by Ann, so the delete shows the used-by-users text and lists her in
        // a TF_Perf_USR_DEPEND window, and both profiles stay.
        QCOMPARE(m_dialogs->calls().last().text, ProfileRules::usedByUsersText());
        auto *users = editor.findChild<TF_Perf_USR_DEPEND *>();
        QVERIFY(users);
        QCOMPARE(users->list()->topLevelItemCount(), 1);
        QCOMPARE(editor.profilesTree()->topLevelItemCount(), 2);
        m_dialogs->queueConfirm(true);
        QVERIFY(editor.selectProfile(0));
        editor.deleteProfile();
        // Profile 0 has no users and is deleted, leaving no profile selected; a further delete
        // only shows MENSA02.
        QCOMPARE(editor.profilesTree()->topLevelItemCount(), 1);
        QVERIFY(!editor.selectedProfile());
        editor.deleteProfile();
        QCOMPARE(m_dialogs->calls().last().text, Lang::text(QStringLiteral("F_Perf2_MENSA02")));
        QCOMPARE(m_dialogs->unexpected(), 0);
    }

};

QTEST_MAIN(TstAccessWindow)
#include "tst_access_window.moc"
