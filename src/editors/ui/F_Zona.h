#pragma once

#include "editors/ui/EditorWindow.h"

#include <QHash>
#include <QPixmap>
#include <QPoint>

#include <functional>

class QLabel;
class QMenu;
class QPushButton;
class QTreeWidget;
class ZoneCanvas;
class ZoneIcon;
class ZoneRules;

// The zone editor ("Zones"): the zones of a block, each drawn as its picture
// with the block's access points placed on it. An access point's icon lies
// in the palette along the bottom (`PANEL_CONTENEDOR_ACCESOS`) or on the
// picture, where it shows its caption and its direction in the zone and
// offers the direction menu. Moving to another zone, "Save & Close" and the
// access point editor save the drawing first.
class TF_Zona : public EditorWindow {
    Q_OBJECT
public:
    // Opens the editor on the block positioned on `zone` (the first zone
    // when there is none), freed when closed. Nullptr when the block's
    // tables cannot be opened (the reason shown).
    static TF_Zona *open(ProgramState &state, const QString &installation, const QString &block, int zone,
                         QWidget *parent = nullptr);

    // The modal access point editor the "Insert/Delete/Modify Access" button
    // opens; true when it was closed with OK. Until one is given the button
    // is disabled.
    using AccessEditorOpener =
        std::function<bool(QWidget *parent, ProgramState &state, const QString &installation, const QString &block)>;
    static void setAccessEditorOpener(AccessEditorOpener opener);

    TF_Zona(ProgramState &state, const QString &installation, const QString &block, QWidget *parent = nullptr);
    ~TF_Zona() override;

    // The zone shown (its number); -1 before a zone is loaded.
    int zone() const { return m_zone; }
    // Saves the drawing, moves to the zone and loads it; false when the save
    // was refused or there is no such zone.
    bool goToZone(int zone);
    bool goBack();
    bool goNext();
    // Writes the current zone row and the place of every icon.
    bool saveDrawing();

    // Drops an access point's icon on the picture or in the palette at
    // `topLeft` (what a drag and drop does).
    void dropIcon(int access, bool onPicture, const QPoint &topLeft);
    // The direction menu of a placed icon: "E", "S", "D" or "X" (refusals
    // shown); false when refused or the icon is not on the picture.
    bool chooseDirection(int access, const QString &direction);
    // The picture of this zone or of every zone; a file that is not a
    // readable picture is refused and the zones keep theirs.
    bool usePicture(const QString &path, bool allZones);

    // What the window shows, for its tests.
    QWidget *icon(int access) const;
    bool isOnPicture(int access) const;
    QString captionText(int access) const;
    QString directionText(int access) const;
    QTreeWidget *directionTree() const { return m_tree; }
    QWidget *palette() const;
    QWidget *picture() const;

protected:
    void closeRules() override;
    void closeEvent(QCloseEvent *event) override;
    void done(int result) override;

private:
    struct AccessPoint {
        ZoneIcon *icon = nullptr;
        QLabel *caption = nullptr;
        QLabel *direction = nullptr;
        QString description;
        QString code; // "E", "S", "D" or "X"
    };

    void buildForm();
    void buildMenus();
    void buildIcons();
    void loadZone();
    void rebuildTree();
    void placeOnPicture(int access, const QPoint &topLeft);
    void placeInPalette(int access, const QPoint &topLeft);
    void showDirection(int access, const QString &code);
    void directionMenu(int access, const QPoint &globalPos);
    void choosePicture(bool allZones);
    void initThisZone();
    void initAllZones();
    void accessEditor();
    void showTest();
    void refreshGoToMenu();
    bool move(const std::function<bool()> &step);
    void setMoving(bool moving);
    bool saveDrawingSilently(bool post);

    ZoneRules *m_zoneRules = nullptr;
    QHash<int, AccessPoint> m_points;
    ZoneCanvas *m_canvas = nullptr;
    ZoneCanvas *m_palette = nullptr;
    QLabel *m_noAccesses = nullptr;
    QTreeWidget *m_tree = nullptr;
    QPushButton *m_back = nullptr;
    QPushButton *m_next = nullptr;
    QPushButton *m_accessButton = nullptr;
    QMenu *m_goTo = nullptr;
    QList<QAction *> m_goToEntries;
    int m_zone = -1;
    bool m_discardDrawing = false;
    bool m_drawingSaved = false;
};
