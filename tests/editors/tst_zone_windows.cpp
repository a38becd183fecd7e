// The zone editor and the areas editor on screen (offscreen): icons placed
// on the picture with their labels, directions refused across zones, the
// drawing kept when moving between zones, pictures refused or taken, the
// default picture when a zone's file is gone, and the areas tree and dialogs.
#include "editors/ui/F_GZ2.h"
#include "editors/ui/F_Zona.h"
#include "editors/ui/F_Zones_BUSCA.h"
#include "frame/Lang.h"
#include "frame/ProgramState.h"
#include "store/InstallationStore.h"
#include "store/engine/Table.h"
#include "support/ScriptedDialogs.h"
#include "support/TestPaths.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <memory>

// Each test gets fresh folders and an installation Tower with block North, made in init. Every
// dialog the windows open is recorded in m_dialogs and answered from its queue.
class TstZoneWindows : public QObject {
    Q_OBJECT

    std::unique_ptr<TestFolders> m_folders;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    ProgramState m_state;

    // Table files are named after the installation and block: "_Zones" gives Tower_North_Zones.db.
    QString file(const QString &suffix) const { return "Tower_North" + suffix + ".db"; }

    QString aux(int zone, int access, const QString &field)
    {
        Table t(m_folders->workDir(), file("_Zones_aux"));
        t.open();
        return t.locate({"N_ZONA", "ACCESO"}, {zone, access}) ? t.text(field) : "<none>";
    }

    void setZone(int zone, const QString &field, const QString &value)
    {
        Table t(m_folders->workDir(), file("_Zones"));
        t.open();
        QVERIFY(t.locate({"N_ZONA"}, {zone}));
        t.edit();
        t.setText(field, value);
        t.post();
    }

    // The same folders as m_state, for installation Tower and block North, as the dialogs built
    // directly in areasEditor need.
    EditorContext context() const { return EditorContext{m_state.workFolder, m_state.systemFolder, "Tower", "North", true}; }

    QStringList children(QTreeWidgetItem *item)
    {
        QStringList texts;
        for (int i = 0; i < item->childCount(); ++i)
            texts << item->child(i)->text(0);
        return texts;
    }

private slots:
    // Runs before each test and rebuilds folders, language, dialogs and state, so no test sees
    // another's edits.
    void init()
    {
        m_folders = std::make_unique<TestFolders>();
        QVERIFY2(m_folders->isValid(), qPrintable(m_folders->error()));
        QVERIFY(Lang::open(Lang::filePath(), "ENGLISH"));
        Lang::loadMessages();
        m_dialogs = std::make_unique<ScriptedDialogs>();
        m_state = ProgramState();
        m_state.workFolder = m_folders->workDir();
        m_state.systemFolder = m_folders->systemDir();
        m_state.installationName = "Tower";
        QDir().mkpath(m_folders->workDir());
        QVERIFY(InstallationStore::createInstallation(m_folders->workDir(), "Tower", InstallationStore::Connection::Local,
                                                      QString(), "COM3"));
        InstallationStore::NewBlock north{"North", 5, 1, {true, true, true, true, true, true, true, true}};
        QVERIFY(InstallationStore::addBlock(m_folders->workDir(), "Tower", north));
        Table access(m_folders->workDir(), file("_Access"));
        access.open();
        for (int n : {3, 20}) {
            access.append();
            access.setInteger("NUMERO", n);
            access.setText("DESCRIPCION", QStringLiteral("Door %1").arg(n));
            access.setText("TIPO", "Proximity");
            // Only access 20 gets a secondary reader; that is what adds " + Sec" to its caption
            // below.
            if (n == 20)
                access.setText("LECTOR_SECUNDARIO", "Keypad");
            access.post();
        }
        // Only zones 1 and 2 get a description, so they are the only defined zones.
        setZone(1, "DESCRIPCION", "Lobby");
        setZone(2, "DESCRIPCION", "Yard");
    }
    void cleanup()
    {
        // The dialogs are released before the folders they may refer to.
        m_dialogs.reset();
        m_folders.reset();
    }

    void drawingDirectionsAndMoves()
    {
        // The QPointer becomes null once the window is deleted, which is how the close is checked
        // at the end.
        QPointer<TF_Zona> zona = TF_Zona::open(m_state, "Tower", "North", 1);
        QVERIFY(zona);
        QCOMPARE(zona->zone(), 1);
        QVERIFY(zona->icon(3) && zona->icon(20));
        QVERIFY(!zona->icon(5));
        // Icons start on the palette, not on the picture.
        QCOMPARE(zona->icon(3)->parentWidget(), zona->palette());
        // pos() is (x, y), so this is left 140, top 66: the rest place the membership rows store.
        QCOMPARE(zona->icon(20)->pos(), QPoint(140, 66)); // rest place of access point 20

        // Dropped on the picture at x 100, y 120. Leaving the zone saves this as L 100 and T 120.
        zona->dropIcon(3, true, QPoint(100, 120));
        zona->dropIcon(20, true, QPoint(200, 120));
        QCOMPARE(zona->captionText(3), QStringLiteral("A03 Door 3"));
        // The caption adds " + Sec" for the secondary reader. The direction tree entries at 522
        // and 523 are shown without it.
        QCOMPARE(zona->captionText(20), QStringLiteral("A20 Door 20 + Sec"));
        QCOMPARE(zona->directionText(3), QStringLiteral("No defined"));
        QVERIFY(zona->chooseDirection(3, "D"));
        QVERIFY(zona->chooseDirection(20, "E"));
        QCOMPARE(zona->directionText(3), QStringLiteral("Dual"));
        QTreeWidget *tree = zona->directionTree();
        // Top-level item 0 is INPUT, and item 2 holds the dual access point.
        QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("INPUT"));
        QCOMPARE(children(tree->topLevelItem(0)), QStringList{"A20 Door 20"});
        QCOMPARE(children(tree->topLevelItem(2)), QStringList{"A03 Door 3"});

        // Moving saves the drawing of the zone left.
        QVERIFY(zona->goToZone(2));
        QCOMPARE(aux(1, 3, "PARENT"), QStringLiteral("Self"));
        QCOMPARE(aux(1, 3, "T"), QStringLiteral("120"));
        QCOMPARE(aux(1, 3, "L"), QStringLiteral("100"));
        QCOMPARE(aux(1, 3, "E_S_D"), QStringLiteral("D"));
        // Zone 2's picture does not show access 3 until it is dropped there.
        QVERIFY(!zona->isOnPicture(3));

        // Dual in zone 1: no input in zone 2, one warning naming zone 01.
        zona->dropIcon(3, true, QPoint(50, 60));
        m_dialogs->clear();
        // Refused: one warning is shown, the label stays "No defined", and zone 2's row keeps X.
        QVERIFY(!zona->chooseDirection(3, "E"));
        QCOMPARE(m_dialogs->kinds(), QStringList{"warning"});
        QCOMPARE(m_dialogs->calls()[0].text, Lang::text("F_Zona_MENSA04") + " :01");
        QCOMPARE(zona->directionText(3), QStringLiteral("No defined"));
        QCOMPARE(aux(2, 3, "E_S_D"), QStringLiteral("X"));

        // "Don't use" in zone 1 puts the icon back; then zone 2 takes it.
        QVERIFY(zona->goBack());
        QCOMPARE(zona->zone(), 1);
        QVERIFY(zona->isOnPicture(3));
        QCOMPARE(zona->icon(3)->pos(), QPoint(100, 120));
        QVERIFY(zona->chooseDirection(3, "X"));
        QVERIFY(!zona->isOnPicture(3));
        // X sends icon 3 to its own rest place on the palette, (109, 2), not access 20's.
        QCOMPARE(zona->icon(3)->pos(), QPoint(109, 2));
        QVERIFY(zona->goNext());
        // Icon 3 is back on zone 2's picture, where it was dropped even though no direction was
        // stored.
        QVERIFY(zona->isOnPicture(3)); // left on zone 2's picture before
        QVERIFY(zona->chooseDirection(3, "E"));
        QCOMPARE(aux(2, 3, "E_S_D"), QStringLiteral("E"));

        // The membership test lists what the zones use.
        TF_Zones_BUSCA test(zona->context());
        test.view();
        QCOMPARE(test.list()->topLevelItemCount(), 2);
        QCOMPARE(test.list()->topLevelItem(0)->text(4), QStringLiteral("INPUT "));

        // The update prompt shown on close is answered no. Zone 2's row still reads Self
        // afterwards, so the drawing is saved either way.
        m_dialogs->queueUpdateAnswer(false);
        QVERIFY(zona->close());
        // Runs the deferred deletion now, so the QPointer has cleared by the next check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!zona); // freed when closed
        QCOMPARE(m_dialogs->count("updatePrompt"), 1);
        QCOMPARE(aux(2, 3, "PARENT"), QStringLiteral("Self"));
    }

    void pictures()
    {
        QTemporaryDir files;
        QFile fake(files.filePath("plan.jpg"));
        QVERIFY(fake.open(QIODevice::WriteOnly));
        fake.write("not a picture at all");
        fake.close();
        QImage real(64, 48, QImage::Format_RGB888);
        real.fill(Qt::yellow);
        QVERIFY(real.save(files.filePath("hall.jpg"), "JPEG"));
        // The default picture in the system folder.
        const QString zonaBmp = m_folders->systemDir() + "Zona.bmp";
        // Zone 4 points at a file that does not exist.
        setZone(4, "SENDA_FOTO", files.filePath("gone.bmp"));

        QPointer<TF_Zona> zona = TF_Zona::open(m_state, "Tower", "North", 1);
        QVERIFY(zona);
        auto *label = qobject_cast<QLabel *>(zona->picture());
        QCOMPARE(label->pixmap().size(), QImage(zonaBmp).size());

        m_dialogs->clear();
        // Refused with a warning that starts with F_Zona_PIC_BAD. The path field keeps the default
        // picture.
        QVERIFY(!zona->usePicture(files.filePath("plan.jpg"), false));
        QCOMPARE(m_dialogs->kinds(), QStringList{"warning"});
        QVERIFY(m_dialogs->calls()[0].text.startsWith(Lang::text("F_Zona_PIC_BAD")));
        QCOMPARE(zona->findChild<QLineEdit *>("E_SENDA_FOTO")->text(), zonaBmp);

        // The B_IMAGE click takes its file from the queued choice.
        m_dialogs->queueChoice(files.filePath("hall.jpg"));
        zona->findChild<QPushButton *>("B_IMAGE")->click();
        QCOMPARE(label->pixmap().size(), QSize(64, 48));
        QVERIFY(zona->goToZone(2)); // the picture is saved with the zone
        Table zones(m_folders->workDir(), file("_Zones"));
        zones.open();
        QVERIFY(zones.locate({"N_ZONA"}, {1}));
        QCOMPARE(zones.text("SENDA_FOTO"), files.filePath("hall.jpg"));

        // Zone 4's picture is gone: a warning, and every zone gets the default.
        m_dialogs->clear();
        // Opening zone 4 with its file gone gives one warning of two lines. The default is then
        // written into every zone, including zone 1, which had just saved hall.jpg.
        QVERIFY(zona->goToZone(4));
        QCOMPARE(m_dialogs->kinds(), QStringList{"warning"});
        QCOMPARE(m_dialogs->calls()[0].text, Lang::text("F_Zona_MENSA00") + "\n" + Lang::text("F_Zona_MENSA01"));
        zones.refresh();
        for (int zone : {1, 4, 31}) {
            QVERIFY(zones.locate({"N_ZONA"}, {zone}));
            QCOMPARE(zones.text("SENDA_FOTO"), zonaBmp);
        }
        m_dialogs->queueUpdateAnswer(false);
        zona->close();
    }

    // M_INIT_ALL asks for confirmation and then closes the window; the second queued answer covers
    // the update prompt on closing.
    void resetAllZonesCloses()
    {
        QPointer<TF_Zona> zona = TF_Zona::open(m_state, "Tower", "North", 1);
        zona->dropIcon(3, true, QPoint(10, 40));
        QVERIFY(zona->chooseDirection(3, "S"));
        m_dialogs->queueConfirm(true);
        m_dialogs->queueUpdateAnswer(false);
        zona->findChild<QAction *>("M_INIT_ALL")->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!zona);
        // Back to the template, the existing access points visible again.
        QCOMPARE(aux(1, 3, "E_S_D"), QStringLiteral("X"));
        QCOMPARE(aux(1, 3, "PARENT"), QStringLiteral("PANEL_CONTENEDOR_ACCESOS"));
        Table t(m_folders->workDir(), file("_Zones_aux"));
        t.open();
        QVERIFY(t.locate({"N_ZONA", "ACCESO"}, {1, 3}));
        QVERIFY(t.boolean("ACCESO_VISIBLE"));
    }

    void areasEditor()
    {
        QPointer<TF_GZ2> areas = TF_GZ2::open(m_state, "Tower", "North");
        QVERIFY(areas);
        // A new block has no areas. With nothing selected, only B_NEW is enabled.
        QCOMPARE(areas->tree()->topLevelItemCount(), 0);
        for (const char *name : {"B_DELETE", "B_ADD", "B_QUIT"})
            QVERIFY(!areas->button(name)->isEnabled());
        QVERIFY(areas->button("B_NEW")->isEnabled());

        // New Area: the first free number; a name in use (other case) keeps
        // the dialog open; a typed "é" becomes "x".
        {
            TF_Area2_NUEVO dialog(context());
            // The number list opens at the first free area number.
            QCOMPARE(dialog.number()->currentText(), QStringLiteral("00"));
            QTest::keyClicks(dialog.description(), QStringLiteral("Hall"));
            QKeyEvent accented(QEvent::KeyPress, Qt::Key_Eacute, Qt::NoModifier, QStringLiteral("é"));
            // The description field turns the typed é into x as it is typed, the same rule the
            // stored names follow.
            QApplication::sendEvent(dialog.description(), &accented);
            QCOMPARE(dialog.description()->text(), QStringLiteral("Hallx"));
            dialog.description()->setText("Hall");
            dialog.accept();
            // saved() gives the new area's number; a refusal gives -1 at 664.
            QCOMPARE(dialog.saved(), 0);
        }
        {
            TF_Area2_NUEVO again(context());
            QCOMPARE(again.number()->currentText(), QStringLiteral("01"));
            again.description()->setText("HALL");
            m_dialogs->clear();
            // Shown first so that isVisible can tell whether the refused accept left the dialog
            // open.
            again.show();
            again.accept();
            QCOMPARE(again.saved(), -1);
            QVERIFY(again.isVisible());
            QCOMPARE(m_dialogs->calls().value(0).text, Lang::text("F_Area2_MEN00") + "\n" + Lang::text("F_Area2_MEN01"));
        }
        // The dialogs wrote the table directly, so the tree is rebuilt before it is read.
        areas->rebuild();
        QCOMPARE(areas->tree()->topLevelItemCount(), 1);
        QTreeWidgetItem *hall = areas->tree()->topLevelItem(0);
        QCOMPARE(hall->text(0), QStringLiteral("00 Hall"));
        areas->tree()->setCurrentItem(hall);
        // With an area selected, zones can be added; Quit needs a zone selected.
        QVERIFY(areas->button("B_ADD")->isEnabled());
        QVERIFY(!areas->button("B_QUIT")->isEnabled());

        // Add zones lists the defined zones only.
        {
            TF_GZ3_Add add(context(), 0, hall->text(0));
            // Only zones 1 and 2 are described, so the list holds two entries.
            QCOMPARE(add.zones()->count(), 2);
            QCOMPARE(add.zones()->item(0)->text(), QStringLiteral("01 Lobby"));
            add.zones()->item(0)->setCheckState(Qt::Checked);
            add.accept();
        }
        areas->rebuild();
        hall = areas->tree()->topLevelItem(0);
        QCOMPARE(children(hall), QStringList{"01 Lobby"});
        areas->tree()->setCurrentItem(hall->child(0));
        QVERIFY(areas->button("B_QUIT")->isEnabled());
        areas->mapZone();
        // mapZone shows the selected zone's text in L_MAP.
        QCOMPARE(areas->findChild<QLabel *>("L_MAP")->text(), QStringLiteral("01 Lobby"));

        m_dialogs->clear();
        // The confirmation is queued before quitZone asks; its text names the zone and the area.
        m_dialogs->queueConfirm(true);
        areas->quitZone();
        QCOMPARE(m_dialogs->calls().value(0).text, QStringLiteral("Quit zone : 01 Lobby from 00 Hall. Are you sure?"));
        QCOMPARE(areas->tree()->topLevelItem(0)->childCount(), 0);

        areas->tree()->setCurrentItem(areas->tree()->topLevelItem(0));
        m_dialogs->queueConfirm(true);
        // The area is now empty and selected, and the delete is confirmed from the queue.
        areas->deleteArea();
        QCOMPARE(areas->tree()->topLevelItemCount(), 0);
        m_dialogs->queueUpdateAnswer(false);
        areas->close();
        // Closing the areas editor shows the update prompt once.
        QCOMPARE(m_dialogs->count("updatePrompt"), 1);
    }
};

// Runs under a QApplication, which the windows need.
QTEST_MAIN(TstZoneWindows)
#include "tst_zone_windows.moc"
