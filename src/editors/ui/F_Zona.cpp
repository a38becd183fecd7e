/*
 * The zone editor steps through the block's `_Zones` rows and draws each zone's picture with the
 * block's access points (numbers 0..31) as draggable icons. An icon either sits on the picture or
 * in the palette strip, and which one is given only by the icon's parent widget, which is also
 * what `saveDrawingSilently` stores. `m_points` maps each access number to its icon, caption,
 * direction label and direction code, and every placement and menu method goes through it. `open`
 * needs the order `openTable`, `buildIcons`, positioning, `loadZone`, because `loadZone` places
 * the icons that `buildIcons` created. Every move to another zone saves the drawing first, and
 * closing saves it unless a reset asked for it to be discarded; the send wizards run afterwards.
 */
#include "editors/ui/F_Zona.h"

#include "common/ui/FormKit.h"
#include "editors/ZoneDrawing.h"
#include "editors/ZoneMembership.h"
#include "editors/ZoneRules.h"
#include "editors/ui/F_Zones_BUSCA.h"
#include "frame/Lang.h"
#include "frame/ProgramState.h"
#include "platform/Dialogs.h"
#include "platform/PictureFile.h"
#include "store/SharedTables.h"
#include "store/engine/EngineError.h"
#include "store/engine/Table.h"
#include "store/ui/FieldBinding.h"
#include "store/ui/TableNavigator.h"
#include "transfer/ui/SendWizard.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// MIME type of the drag payload, whose text is "access;x;y", where x and y are the press point
// inside the icon.
const char *const kMime = "application/x-veltrona-access";
const QString kPaletteName = QString::fromLatin1(ZoneMembership::kPalette);
// Evaluates to 520 by 119 pixels: the palette's minimum width and fixed height.
constexpr int kPaletteWidth = 16 + 31 * 16 + 8;
constexpr int kPaletteHeight = 66 + 47 + 6;

QString T(const char *key) { return Lang::text(QLatin1String(key)); }
// Pads to two digits: two(7) gives "07" and two(12) gives "12".
QString two(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// One function-local static shared by every TF_Zona window; `setAccessEditorOpener` replaces it,
// and B_ACCESS reads it only when a form is built.
TF_Zona::AccessEditorOpener &accessEditorOpener()
{
    static TF_Zona::AccessEditorOpener opener;
    return opener;
}

// The drawing of an access point: a panel of the access point's size with
// the letter of its reader family (keypad, proximity, button key, radio,
// video, audio), a plain panel for a type without one.
QPixmap accessPicture(const QString &type, int width, int height)
{
    struct Family {
        const char *word;
        const char *letter;
        QColor colour;
    };
    static const Family families[] = {
        {"Keypad", "K", QColor(0x2e, 0x6d, 0xb4)}, {"Proximity", "P", QColor(0x2e, 0x8b, 0x57)},
        {"Button", "B", QColor(0x8b, 0x5a, 0x2b)}, {"R.F.", "R", QColor(0x6a, 0x3d, 0x9a)},
        {"Video", "V", QColor(0x33, 0x33, 0x33)},  {"Audio", "A", QColor(0x55, 0x6b, 0x2f)},
    };
    QString letter;
    QColor colour(0x70, 0x70, 0x70);
    // The first family whose word occurs in the type, ignoring case, wins, so "Proximity Keypad"
    // gets K because Keypad is checked first; with no match the panel stays grey with no letter.
    for (const Family &f : families)
        if (type.contains(QLatin1String(f.word), Qt::CaseInsensitive)) {
            letter = QLatin1String(f.letter);
            colour = f.colour;
            break;
        }
    QPixmap pixmap(width, height);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(0.5, 0.5, width - 1.0, height - 1.0), 3, 3);
    p.setBrush(QColor(0xe8, 0xf4, 0xff));
    p.drawRect(QRectF(width * 0.2, height * 0.12, width * 0.6, height * 0.22));
    if (!letter.isEmpty()) {
        p.setPen(Qt::white);
        QFont font = p.font();
        font.setBold(true);
        // The letter is half the smaller side and at least 8 pixels: a 24 by 47 icon gets 12.
        font.setPixelSize(qMax(8, qMin(width, height) / 2));
        p.setFont(font);
        p.drawText(QRectF(0, height * 0.4, width, height * 0.55), Qt::AlignCenter, letter);
    }
    return pixmap;
}

} // namespace

// An access point's icon; dragged to the picture or the palette, and on the
// picture it offers the direction menu.
class ZoneIcon : public QLabel {
public:
    ZoneIcon(int access, QWidget *parent) : QLabel(parent), m_access(access)
    {
        setObjectName(QStringLiteral("Access_%1").arg(access));
    }
    int access() const { return m_access; }
    std::function<void(int, const QPoint &)> menuWanted;

protected:
    // Only a left press records the point that later becomes the drag hot spot.
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            m_pressedAt = event->position().toPoint();
        QLabel::mousePressEvent(event);
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        // A drag starts only while the left button is held and the pointer has moved at least the
        // platform's start-drag distance from the press point.
        if (!(event->buttons() & Qt::LeftButton)
            || (event->position().toPoint() - m_pressedAt).manhattanLength() < QApplication::startDragDistance())
            return;
        auto *mime = new QMimeData;
        mime->setData(QLatin1String(kMime),
                      QStringLiteral("%1;%2;%3").arg(m_access).arg(m_pressedAt.x()).arg(m_pressedAt.y()).toLatin1());
        auto *drag = new QDrag(this);
        drag->setMimeData(mime);
        drag->setPixmap(pixmap());
        drag->setHotSpot(m_pressedAt);
        // Move-only drag; `exec` returns once the drop or cancel is over.
        drag->exec(Qt::MoveAction);
    }
    void contextMenuEvent(QContextMenuEvent *event) override
    {
        if (menuWanted)
            menuWanted(m_access, event->globalPos());
    }

private:
    int m_access;
    QPoint m_pressedAt;
};

// The zone picture and the palette: places icons can be dropped on.
class ZoneCanvas : public QLabel {
public:
    explicit ZoneCanvas(QWidget *parent) : QLabel(parent)
    {
        setAcceptDrops(true);
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    std::function<void(int, const QPoint &)> dropped;

protected:
    void dragEnterEvent(QDragEnterEvent *event) override
    {
        // Only this program's access payload is accepted, so `dragMove` and `dropEvent` see only
        // drags that passed here.
        if (event->mimeData()->hasFormat(QLatin1String(kMime)))
            event->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent *event) override { event->acceptProposedAction(); }
    void dropEvent(QDropEvent *event) override
    {
        // The drop position minus the hot spot gives the icon's new top-left: pressed at (5,10)
        // and dropped at (100,60) puts the icon at (95,50); a malformed payload is ignored.
        const QList<QByteArray> parts = event->mimeData()->data(QLatin1String(kMime)).split(';');
        if (parts.size() != 3 || !dropped)
            return;
        const QPoint hotSpot(parts[1].toInt(), parts[2].toInt());
        dropped(parts[0].toInt(), event->position().toPoint() - hotSpot);
        event->acceptProposedAction();
    }
};

void TF_Zona::setAccessEditorOpener(AccessEditorOpener opener) { accessEditorOpener() = std::move(opener); }

TF_Zona *TF_Zona::open(ProgramState &state, const QString &installation, const QString &block, int zone,
                       QWidget *parent)
{
    auto *window = new TF_Zona(state, installation, block, parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    // When the table cannot be opened the window is deleted at once and the caller gets null.
    if (!window->openTable()) {
        delete window;
        return nullptr;
    }
    window->buildIcons();
    // A negative zone, or one that cannot be found, falls back to the first row.
    if (zone < 0 || !window->positionOn({QStringLiteral("N_ZONA")}, {zone}))
        window->table()->first();
    window->loadZone();
    window->show();
    return window;
}

TF_Zona::TF_Zona(ProgramState &state, const QString &installation, const QString &block, QWidget *parent)
    : EditorWindow(state, installation, block, Setup{QStringLiteral("F_Zona"), QStringLiteral("_Zones"), QStringLiteral("ZON")},
                   parent)
{
    // The raw pointer is taken before ownership moves into `setRules`; `closeRules` uses it to ask
    // whether areas changed.
    auto rules = std::make_unique<ZoneRules>(context());
    m_zoneRules = rules.get();
    setRules(std::move(rules));
    // The editor asks its own update question: a second send follows when
    // closing took zones out of areas.
    setUpdatePromptShown(false);
    // Zones are neither added nor deleted; moving saves the drawing first.
    for (TableNavigator::Button b : {TableNavigator::Back, TableNavigator::Next, TableNavigator::New, TableNavigator::Delete})
        navigator()->action(b)->setVisible(false);
    // Saving through the navigator also stores the icon placements without posting again; Cancel
    // reloads the zone and so drops unsaved icon moves.
    connect(navigator(), &TableNavigator::done, this, [this](TableNavigator::Button b) {
        if (b == TableNavigator::Save)
            saveDrawingSilently(false);
        else if (b == TableNavigator::Cancel)
            loadZone();
    });
    buildForm();
    buildMenus();
    applyTexts();
    // Every opening brings the membership in step with the access points.
    try {
        // An engine error is reported, and the window is still built.
        ZoneMembership::refresh(context());
    } catch (const EngineError &e) {
        FormKit::reportError(e);
    }
}

TF_Zona::~TF_Zona() = default;

void TF_Zona::buildForm()
{
    auto *row = new QHBoxLayout(form());
    auto *left = new QVBoxLayout;
    row->addLayout(left);
    auto *fields = new QFormLayout;
    left->addLayout(fields);
    // Each call adds a labelled, bound line edit and returns the edit with its binding.
    const auto field = [&](const char *labelName, const QString &caption, const char *editName, const QString &name) {
        auto *label = new QLabel(caption, form());
        label->setObjectName(QLatin1String(labelName));
        auto *edit = new QLineEdit(form());
        edit->setObjectName(QLatin1String(editName));
        fields->addRow(label, edit);
        FieldBinding *binding = bind(edit, name);
        return std::pair{edit, binding};
    };
    auto [number, numberBinding] = field("L_ZONA", QStringLiteral("Zone :"), "E_N_ZONA", QStringLiteral("N_ZONA"));
    numberBinding->setReadOnly(true);
    number->setMaximumWidth(60);
    field("L_DESCRIPCION", QStringLiteral("Description :"), "E_DESCRIPCION", QStringLiteral("DESCRIPCION"));
    auto [capacity, capacityBinding] =
        field("L_CAPACIDAD", QStringLiteral("Capacity:"), "E_CAPACIDAD", QStringLiteral("CAPACIDAD"));
    Q_UNUSED(capacityBinding);
    capacity->setMaxLength(5);
    capacity->setValidator(new QIntValidator(0, 99999, capacity));
    capacity->setMaximumWidth(80);
    auto [relay, relayBinding] = field("L_RELE", T("INC_Rele"), "E_RELE", QStringLiteral("RELE"));
    Q_UNUSED(relayBinding);
    relay->setMaxLength(3);
    relay->setMaximumWidth(60);
    auto [picture, pictureBinding] = field("L_FOTO", QStringLiteral("Image:"), "E_SENDA_FOTO", QStringLiteral("SENDA_FOTO"));
    // The picture path is changed only through `usePicture`, never typed.
    pictureBinding->setReadOnly(true);
    Q_UNUSED(picture);

    auto *buttons = new QGridLayout;
    left->addLayout(buttons);
    const auto button = [&](const char *name, const QString &caption, int r, int c, auto slot) {
        auto *b = new QPushButton(caption, form());
        b->setObjectName(QLatin1String(name));
        buttons->addWidget(b, r, c);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    m_back = button("B_BACK", QStringLiteral("&Back"), 0, 0, [this] { goBack(); });
    m_next = button("B_NEXT", QStringLiteral("&Next"), 0, 1, [this] { goNext(); });
    // The window closes only when the drawing and the row were saved.
    button("B_SAVE_CLOSE", QStringLiteral("Save && Close"), 1, 0, [this] {
        if (saveDrawing())
            close();
    });
    button("B_INIT", QStringLiteral("Init This Zone"), 1, 1, [this] { initThisZone(); });
    auto *image = button("B_IMAGE", QString(), 2, 0, [this] { choosePicture(false); });
    image->setText(T("F_Zona_B_IMAGE_caption1") + QLatin1Char('\n') + T("F_Zona_B_IMAGE_caption2"));
    m_accessButton = button("B_ACCESS", QStringLiteral("Insert/Delete/Modify Access"), 2, 1, [this] { accessEditor(); });
    m_accessButton->setEnabled(bool(accessEditorOpener()));
    button("B_TEST", QStringLiteral("Test"), 3, 0, [this] { showTest(); });

    m_tree = new QTreeWidget(form());
    m_tree->setObjectName(QStringLiteral("TREE_DIRECTIONS"));
    m_tree->setHeaderHidden(true);
    left->addWidget(m_tree, 1);

    auto *right = new QVBoxLayout;
    row->addLayout(right, 1);
    auto *scroll = new QScrollArea(form());
    m_canvas = new ZoneCanvas(scroll);
    m_canvas->setObjectName(QStringLiteral("PICTURE"));
    scroll->setWidget(m_canvas);
    scroll->setMinimumSize(480, 320);
    right->addWidget(scroll, 1);
    m_palette = new ZoneCanvas(form());
    m_palette->setObjectName(kPaletteName);
    m_palette->setFixedHeight(kPaletteHeight);
    m_palette->setMinimumWidth(kPaletteWidth);
    m_palette->setFrameShape(QFrame::StyledPanel);
    right->addWidget(m_palette);
    // A drop on the picture puts the icon there; a drop on the palette leaves it at the drop point
    // in the palette.
    m_canvas->dropped = [this](int access, const QPoint &at) { dropIcon(access, true, at); };
    m_palette->dropped = [this](int access, const QPoint &at) { dropIcon(access, false, at); };
    // A child of the palette, shown by `buildIcons` only when no access point was loaded.
    m_noAccesses = new QLabel(T("F_Zona_NO_ACCESSES"), m_palette);
    m_noAccesses->move(16, 40);
    m_noAccesses->adjustSize();
    m_noAccesses->hide();
}

void TF_Zona::buildMenus()
{
    auto *bar = new QMenuBar(this);
    layout()->setMenuBar(bar);
    QMenu *zones = bar->addMenu(T("F_Zona_caption"));
    zones->setObjectName(QStringLiteral("M_ZONA"));
    const auto entry = [&](QMenu *menu, const char *name, const QString &caption, auto slot) {
        QAction *a = menu->addAction(caption, this, slot);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    entry(zones, "M_INIT_ACTUAL", QStringLiteral("ACTUAL ZONE Init State"), [this] { initThisZone(); });
    entry(zones, "M_INIT_ALL", QStringLiteral("ALL ZONES Init State"), [this] { initAllZones(); });
    entry(zones, "M_IMAGE_ALL", QStringLiteral("All Zones IMAGE"), [this] { choosePicture(true); });
    m_goTo = zones->addMenu(QStringLiteral("Go to Zone ..."));
    m_goTo->setObjectName(QStringLiteral("M_GOTO"));
    // Submenus "0x" to "3x" with units capped below 32 give 32 entries, the last submenu holding
    // only 30 and 31; the entry index equals the zone number.
    for (int tens = 0; tens < 4; ++tens) {
        QMenu *sub = m_goTo->addMenu(QStringLiteral("%1x").arg(tens));
        for (int unit = 0; unit < 10 && tens * 10 + unit < 32; ++unit) {
            const int zone = tens * 10 + unit;
            QAction *a = sub->addAction(two(zone), this, [this, zone] { goToZone(zone); });
            m_goToEntries << a;
        }
    }
    connect(m_goTo, &QMenu::aboutToShow, this, &TF_Zona::refreshGoToMenu);
    zones->addSeparator();
    entry(zones, "M_EXIT", QStringLiteral("Exit"), [this] { close(); });
}

void TF_Zona::refreshGoToMenu()
{
    try {
        Table zones(state().workFolder, context().tableFile(QStringLiteral("_Zones")));
        zones.open();
        for (zones.first(); !zones.eof(); zones.next()) {
            // Numbers outside 0..31 are skipped, and an entry without a row keeps its bare
            // two-digit text.
            const int n = int(zones.integer(QStringLiteral("N_ZONA")));
            if (n >= 0 && n < m_goToEntries.size())
                m_goToEntries[n]->setText(two(n) + QLatin1Char(' ') + zones.text(QStringLiteral("DESCRIPCION")));
        }
    } catch (const EngineError &e) {
        FormKit::reportError(e);
    }
}

// The icons and labels of every access point of the block, in the palette.
void TF_Zona::buildIcons()
{
    // The old widgets are deleted before the map is cleared, so a rebuild after the access editor
    // leaves no stale icons.
    for (const AccessPoint &p : std::as_const(m_points)) {
        delete p.icon;
        delete p.caption;
        delete p.direction;
    }
    m_points.clear();
    try {
        Table access(state().workFolder, context().tableFile(QStringLiteral("_Access")));
        access.open();
        for (access.first(); !access.eof(); access.next()) {
            const int n = int(access.integer(QStringLiteral("NUMERO")));
            // Only access numbers 0..31 get an icon, matching the 32 zone entries.
            if (n < 0 || n > 31)
                continue;
            AccessPoint p;
            p.description = access.text(QStringLiteral("DESCRIPCION"));
            // A width or height that is zero or negative falls back to 24 by 47.
            const int width = access.integer(QStringLiteral("W")) > 0 ? int(access.integer(QStringLiteral("W"))) : 24;
            const int height = access.integer(QStringLiteral("H")) > 0 ? int(access.integer(QStringLiteral("H"))) : 47;
            p.icon = new ZoneIcon(n, m_palette);
            p.icon->setPixmap(accessPicture(access.text(QStringLiteral("TIPO")), width, height));
            p.icon->setFixedSize(width, height);
            p.icon->setToolTip(T("F_Zona_MENSA08") + QLatin1Char(' ') + two(n) + QStringLiteral(" -- ") + p.description);
            p.icon->menuWanted = [this](int a, const QPoint &at) { directionMenu(a, at); };
            QString caption = QLatin1Char('A') + two(n) + QLatin1Char(' ') + p.description;
            if (!access.isNull(QStringLiteral("LECTOR_SECUNDARIO")))
                caption += QLatin1Char(' ') + T("F_Zona_SECONDARY");
            p.caption = new QLabel(caption, m_palette);
            p.caption->setObjectName(QStringLiteral("Caption_%1").arg(n));
            p.direction = new QLabel(T("F_Zona_D_NONE"), m_palette);
            p.direction->setObjectName(QStringLiteral("Direction_%1").arg(n));
            p.direction->setStyleSheet(QStringLiteral("QLabel{color:red;}"));
            // Every point starts as not used ("X") and at (0,0) in the palette until `loadZone`
            // places it.
            p.code = QStringLiteral("X");
            m_points.insert(n, p);
            placeInPalette(n, QPoint(0, 0));
        }
    } catch (const EngineError &e) {
        FormKit::reportError(e);
    }
    m_noAccesses->setVisible(m_points.isEmpty());
}

void TF_Zona::placeOnPicture(int access, const QPoint &topLeft)
{
    // `operator[]` inserts an empty entry for an unknown number, so callers must pass a number
    // present in `m_points`.
    AccessPoint &p = m_points[access];
    // Negative coordinates are clamped: a drop at (-5,40) puts the icon at (0,40), the caption at
    // (0,22) and the direction at (0,12).
    const QPoint at(qMax(0, topLeft.x()), qMax(0, topLeft.y()));
    for (QWidget *w : {static_cast<QWidget *>(p.icon), static_cast<QWidget *>(p.caption), static_cast<QWidget *>(p.direction)})
        w->setParent(m_canvas);
    p.icon->move(at);
    p.caption->adjustSize();
    p.caption->move(at.x(), at.y() - 18);
    p.direction->adjustSize();
    p.direction->move(at.x(), at.y() - 28);
    p.icon->show();
    p.caption->show();
    p.direction->show();
}

void TF_Zona::placeInPalette(int access, const QPoint &topLeft)
{
    AccessPoint &p = m_points[access];
    // In the palette only the icon shows; its caption and direction are hidden.
    for (QWidget *w : {static_cast<QWidget *>(p.icon), static_cast<QWidget *>(p.caption), static_cast<QWidget *>(p.direction)})
        w->setParent(m_palette);
    p.icon->move(topLeft);
    p.icon->show();
    p.caption->hide();
    p.direction->hide();
}

void TF_Zona::showDirection(int access, const QString &code)
{
    AccessPoint &p = m_points[access];
    // The stored code feeds `rebuildTree`; any code other than E, S or D reads as "none".
    p.code = ZoneDrawing::directionOf(code);
    const char *key = p.code == QLatin1String("E")   ? "F_Zona_D_INPUT"
                      : p.code == QLatin1String("S") ? "F_Zona_D_OUTPUT"
                      : p.code == QLatin1String("D") ? "F_Zona_D_DUAL"
                                                     : "F_Zona_D_NONE";
    p.direction->setText(T(key));
    p.direction->adjustSize();
}

void TF_Zona::setMoving(bool moving)
{
    // Back and Next are disabled while a zone loads or saves, so no second move can start in the
    // middle.
    m_back->setEnabled(!moving);
    m_next->setEnabled(!moving);
}

// Shows the current zone: its picture (the default one for every zone when
// the file is gone), its icons where they were left, and the direction tree.
void TF_Zona::loadZone()
{
    Table *t = table();
    // A closed or empty table leaves everything, `m_zone` included, as it was.
    if (!t->isOpen() || t->isEmpty())
        return;
    setMoving(true);
    const EditorContext c = context();
    m_zone = int(t->integer(QStringLiteral("N_ZONA")));
    try {
        QString path = t->text(QStringLiteral("SENDA_FOTO"));
        // A missing picture file is reported, the shared default picture is set, the row is
        // refreshed only when it is not being edited, and the system folder's Zona.bmp is drawn.
        if (!QFileInfo(path).isFile()) {
            Dialogs::instance().warning(T("F_Zona_MENSA00") + QLatin1Char('\n') + T("F_Zona_MENSA01"));
            SharedTables::setDefaultZonePicture(c.workFolder, c.prefix(), c.systemFolder);
            if (t->state() == Table::State::Browse)
                t->refresh();
            path = c.systemFolder + QStringLiteral("Zona.bmp");
        }
        QImage image;
        if (PictureFile::read(path, &image))
            m_canvas->setPixmap(QPixmap::fromImage(image));
        else
            m_canvas->setPixmap(QPixmap());
        // Without a readable picture the canvas keeps 480 by 320.
        m_canvas->resize(m_canvas->pixmap().isNull() ? QSize(480, 320) : m_canvas->pixmap().size());
        // Every point is first reset to "none" at its rest position, then this zone's saved
        // placements are applied; placements for access points not in the map are skipped.
        for (auto it = m_points.begin(); it != m_points.end(); ++it) {
            showDirection(it.key(), QStringLiteral("X"));
            placeInPalette(it.key(), QPoint(ZoneMembership::restLeft(it.key()), ZoneMembership::restTop(it.key())));
        }
        for (const ZoneDrawing::Placement &p : ZoneDrawing::placements(c, m_zone)) {
            if (!m_points.contains(p.access))
                continue;
            showDirection(p.access, p.direction);
            if (p.onPicture)
                placeOnPicture(p.access, QPoint(p.left, p.top));
            else
                placeInPalette(p.access, QPoint(p.left, p.top));
        }
    } catch (const EngineError &) {
        // The zone stays shown as far as it was loaded.
    }
    rebuildTree();
    showFields();
    setMoving(false);
}

void TF_Zona::rebuildTree()
{
    // Three top-level nodes, for input, output and dual, each listing its access points in
    // ascending number; "X" points appear under none of them.
    m_tree->clear();
    const struct {
        const char *key;
        const char *code;
    } nodes[] = {{"F_Zona_T_INPUT", "E"}, {"F_Zona_T_OUTPUT", "S"}, {"F_Zona_T_DUAL", "D"}};
    for (const auto &node : nodes) {
        auto *top = new QTreeWidgetItem(m_tree, {T(node.key)});
        QList<int> numbers = m_points.keys();
        std::sort(numbers.begin(), numbers.end());
        for (int n : numbers)
            if (m_points[n].code == QLatin1String(node.code))
                new QTreeWidgetItem(top, {QLatin1Char('A') + two(n) + QLatin1Char(' ') + m_points[n].description});
    }
    m_tree->expandAll();
}

bool TF_Zona::saveDrawingSilently(bool post)
{
    Table *t = table();
    // With no current row or zone there is nothing to store, and that counts as success.
    if (!t->isOpen() || t->isEmpty() || m_zone < 0)
        return true;
    if (post && t->state() != Table::State::Browse) {
        try {
            // An Abort fails without a message; other engine errors are reported.
            t->post();
        } catch (const Abort &) {
            return false;
        } catch (const EngineError &e) {
            FormKit::reportError(e);
            return false;
        }
    }
    QList<ZoneDrawing::Placement> list;
    // Every point is stored, palette positions included, with `onPicture` taken from the icon's
    // parent.
    for (auto it = m_points.cbegin(); it != m_points.cend(); ++it) {
        ZoneDrawing::Placement p;
        p.access = it.key();
        p.onPicture = it->icon->parentWidget() == m_canvas;
        p.top = it->icon->y();
        p.left = it->icon->x();
        list << p;
    }
    try {
        ZoneDrawing::savePlacements(context(), m_zone, list);
    } catch (const EngineError &e) {
        FormKit::reportError(e);
        return false;
    }
    return true;
}

bool TF_Zona::saveDrawing()
{
    setMoving(true);
    const bool saved = saveDrawingSilently(true);
    setMoving(false);
    return saved;
}

// When `step` fails, nothing is reloaded and the current zone stays shown; a failed save stops the
// move before the row changes.
bool TF_Zona::move(const std::function<bool()> &step)
{
    if (!saveDrawing())
        return false;
    if (!step())
        return false;
    loadZone();
    return true;
}

bool TF_Zona::goToZone(int zone)
{
    return move([this, zone] { return table()->locate({QStringLiteral("N_ZONA")}, {zone}); });
}

bool TF_Zona::goBack()
{
    return move([this] {
        // At either end of the table the record number does not change, so the step returns false:
        // on the first row `prior` leaves it in place.
        const int before = table()->recordNumber();
        table()->prior();
        return table()->recordNumber() != before;
    });
}

bool TF_Zona::goNext()
{
    return move([this] {
        const int before = table()->recordNumber();
        table()->next();
        return table()->recordNumber() != before;
    });
}

void TF_Zona::dropIcon(int access, bool onPicture, const QPoint &topLeft)
{
    // The new position is kept in the widgets only; it is stored at the next save.
    if (!m_points.contains(access))
        return;
    if (onPicture)
        placeOnPicture(access, topLeft);
    else
        placeInPalette(access, topLeft);
}

void TF_Zona::directionMenu(int access, const QPoint &globalPos)
{
    if (!isOnPicture(access))
        return;
    QMenu menu(this);
    const struct {
        const char *key;
        const char *code;
    } entries[] = {{"F_Zona_M_INPUT", "E"}, {"F_Zona_M_OUTPUT", "S"}, {"F_Zona_M_DUAL", "D"}, {"F_Zona_M_NOT_USED", "X"}};
    for (const auto &e : entries) {
        const QString code = QLatin1String(e.code);
        menu.addAction(T(e.key), this, [this, access, code] { chooseDirection(access, code); });
    }
    // The Cancel entry has no slot and only closes the menu.
    menu.addAction(T("F_Zona_M_CANCEL"));
    menu.exec(globalPos);
}

bool TF_Zona::chooseDirection(int access, const QString &direction)
{
    if (!isOnPicture(access) || m_zone < 0)
        return false;
    const QString code = ZoneDrawing::directionOf(direction);
    try {
        // The direction is written at once rather than at the next save; a false result leaves the
        // display unchanged.
        if (!ZoneDrawing::setDirection(context(), m_zone, access, code))
            return false;
    } catch (const EngineError &e) {
        FormKit::reportError(e);
        return false;
    }
    showDirection(access, code);
    // "Not used" sends the icon back to its rest position in the palette.
    if (code == QLatin1String("X"))
        placeInPalette(access, QPoint(ZoneMembership::restLeft(access), ZoneMembership::restTop(access)));
    rebuildTree();
    return true;
}

void TF_Zona::choosePicture(bool allZones)
{
    const QString filter = T("F_Zona_PICTURE_ALL") + QStringLiteral(" (*.gif *.jpg *.jpeg *.bmp *.ico *.emf *.wmf);;"
                                                                     "GIF (*.gif);;JPEG (*.jpg *.jpeg);;BMP (*.bmp);;"
                                                                     "ICO (*.ico);;EMF (*.emf);;WMF (*.wmf)");
    const QString path = Dialogs::instance().openFile(windowTitle(), state().workFolder, filter);
    // A cancelled file dialog returns an empty path and changes nothing.
    if (!path.isEmpty())
        usePicture(path, allZones);
}

bool TF_Zona::usePicture(const QString &path, bool allZones)
{
    QImage image;
    QString why;
    // An unreadable file is reported with its reason, and neither the row nor the canvas changes.
    if (!PictureFile::read(path, &image, &why)) {
        Dialogs::instance().warning(T("F_Zona_PIC_BAD") + QLatin1Char('\n') + why);
        return false;
    }
    Table *t = table();
    try {
        if (allZones) {
            // All zones: the drawing is saved first, the path is written to every zone, then the
            // table is refreshed.
            if (!saveDrawing())
                return false;
            if (!ZoneDrawing::setPictureOfAllZones(context(), path, &why)) {
                Dialogs::instance().warning(why);
                return false;
            }
            t->refresh();
        } else {
            // One zone: the row goes into edit and stays there with the new path until it is saved
            // or cancelled.
            if (t->state() == Table::State::Browse)
                t->edit();
            t->setText(QStringLiteral("SENDA_FOTO"), path);
        }
    } catch (const Abort &) {
        return false;
    } catch (const EngineError &e) {
        FormKit::reportError(e);
        return false;
    }
    m_canvas->setPixmap(QPixmap::fromImage(image));
    m_canvas->resize(image.size());
    showFields();
    return true;
}

void TF_Zona::initThisZone()
{
    if (m_zone < 0)
        return;
    if (!Dialogs::instance().confirm(T("F_Zona_MENSA06") + QLatin1Char(' ') + two(m_zone) + QLatin1Char('\n')
                                     + T("F_Zona_MENSA07")))
        return;
    try {
        FormKit::WaitCursor wait;
        ZoneDrawing::resetZone(context(), m_zone);
    } catch (const EngineError &e) {
        FormKit::reportError(e);
        return;
    }
    // Set so that closing does not save the placements still shown over the ones the reset has
    // just rebuilt.
    m_discardDrawing = true;
    close();
}

void TF_Zona::initAllZones()
{
    if (!Dialogs::instance().confirm(T("F_Zona_MENSA02")))
        return;
    try {
        FormKit::WaitCursor wait;
        // Catches any `std::exception`, not only engine errors.
        ZoneDrawing::resetAllZones(context());
    } catch (const std::exception &e) {
        FormKit::reportError(e);
        return;
    }
    m_discardDrawing = true;
    close();
}

void TF_Zona::accessEditor()
{
    // The drawing is saved before the access editor opens; a false result from the opener reloads
    // nothing.
    if (!accessEditorOpener() || !saveDrawing())
        return;
    if (!accessEditorOpener()(this, state(), installation(), block()))
        return;
    try {
        ZoneMembership::refresh(context());
    } catch (const EngineError &e) {
        FormKit::reportError(e);
    }
    // The access points may have changed, so the icons are rebuilt before the zone is shown again.
    buildIcons();
    loadZone();
}

void TF_Zona::showTest()
{
    auto *test = new TF_Zones_BUSCA(context(), this);
    test->setAttribute(Qt::WA_DeleteOnClose);
    test->show();
}

// Closing keeps the drawing (unless a reset has just rebuilt it), then the
// base settles the row and runs the close rules.
void TF_Zona::closeEvent(QCloseEvent *event)
{
    // `m_drawingSaved` keeps `done` and `closeEvent` from saving twice in one close; it is cleared
    // again when the base refuses the close.
    if (!m_discardDrawing && !m_drawingSaved && !saveDrawing()) {
        event->ignore();
        return;
    }
    m_drawingSaved = true;
    EditorWindow::closeEvent(event);
    if (!event->isAccepted())
        m_drawingSaved = false;
}

void TF_Zona::done(int result)
{
    // A failed save keeps the dialog open with no result.
    if (!m_discardDrawing && !m_drawingSaved && !saveDrawing())
        return;
    m_drawingSaved = true;
    EditorWindow::done(result);
}

void TF_Zona::closeRules()
{
    // When the zone send returns false, the areas are not offered.
    if (!SendWizard::afterEdit(state(), installation(), block(), QStringLiteral("ZON"), SendWizard::Show::Modeless,
                               parentWidget()))
        return;
    if (m_zoneRules && m_zoneRules->areasChanged())
        SendWizard::open(state(), installation(), block(), QStringLiteral("ARE"), SendWizard::Show::Modeless,
                         parentWidget());
}

// Null for an access number that has no icon.
QWidget *TF_Zona::icon(int access) const { return m_points.contains(access) ? m_points[access].icon : nullptr; }

bool TF_Zona::isOnPicture(int access) const
{
    return m_points.contains(access) && m_points[access].icon->parentWidget() == m_canvas;
}

QString TF_Zona::captionText(int access) const
{
    // Empty unless the icon is on the picture and its caption is shown.
    return isOnPicture(access) && !m_points[access].caption->isHidden() ? m_points[access].caption->text() : QString();
}

QString TF_Zona::directionText(int access) const
{
    return isOnPicture(access) && !m_points[access].direction->isHidden() ? m_points[access].direction->text()
                                                                          : QString();
}

QWidget *TF_Zona::palette() const { return m_palette; }
QWidget *TF_Zona::picture() const { return m_canvas; }
