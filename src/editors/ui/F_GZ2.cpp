/*
 * Builds the areas editor and its two child dialogs. TF_GZ2 fills a three-level tree (area, zone,
 * access point) from Areas::tree and tags each item with its kind, area and zone in user roles.
 * The selected node's kind decides which buttons work. Each command changes the tables through
 * Areas or AreaRules, then either rebuilds the tree or deletes just the affected item.
 * TF_Area2_NUEVO appends an area row, and TF_GZ3_Add passes the marked zones to Areas::addZones;
 * the editor rebuilds after either one is accepted. Reactivating the window rebuilds the tree, and
 * the first close runs the update prompt.
 */
#include "editors/ui/F_GZ2.h"

#include "common/ui/FormKit.h"
#include "editors/AreaRules.h"
#include "editors/ui/F_Zona.h"
#include "frame/Lang.h"
#include "frame/ProgramState.h"
#include "platform/Dialogs.h"
#include "platform/PictureFile.h"
#include "store/engine/EngineError.h"
#include "store/engine/Table.h"
#include "transfer/ui/SendWizard.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <utility>

namespace {

// Looks up a language text by key, with no fallback text supplied.
QString T(const char *key) { return Lang::text(QLatin1String(key)); }

// Node data: what a node stands for, its area and its zone.
enum NodeKind { AreaNode = 1, ZoneNode, AccessNode };
// Every item stores its kind and area. Zone and access items also store their zone, which area
// items leave unset.
constexpr int kKindRole = Qt::UserRole;
constexpr int kAreaRole = Qt::UserRole + 1;
constexpr int kZoneRole = Qt::UserRole + 2;

// Climbs from any node to the area that holds it, or returns null when no area node is above it.
QTreeWidgetItem *areaItemOf(QTreeWidgetItem *item)
{
    while (item && item->data(0, kKindRole).toInt() != AreaNode)
        item = item->parent();
    return item;
}

} // namespace

// The window is freed when it closes, so callers must not keep the returned pointer after that.
TF_GZ2 *TF_GZ2::open(ProgramState &state, const QString &installation, const QString &block, QWidget *parent)
{
    auto *window = new TF_GZ2(state, installation, block, parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return window;
}

TF_GZ2::TF_GZ2(ProgramState &state, const QString &installation, const QString &block, QWidget *parent)
    : QDialog(parent), m_state(state)
{
    setObjectName(QStringLiteral("F_GZ2"));
    setWindowTitle(QStringLiteral("Areas management"));
    // The child dialogs copy this context, so they see the same folders, installation and block.
    m_context.workFolder = state.workFolder;
    m_context.systemFolder = state.systemFolder;
    m_context.installation = installation;
    m_context.block = block;

    auto *row = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    row->addLayout(left, 1);
    auto *label = new QLabel(QStringLiteral("Areas :"), this);
    label->setObjectName(QStringLiteral("L_AREAS"));
    left->addWidget(label);
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("TREE_AREAS"));
    m_tree->setHeaderHidden(true);
    m_tree->setMinimumSize(300, 320);
    left->addWidget(m_tree, 1);
    auto *note = new QLabel(T("F_GZ2_NOTE1") + QLatin1Char('\n') + T("F_GZ2_NOTE2"), this);
    note->setObjectName(QStringLiteral("L_NOTE"));
    left->addWidget(note);

    auto *right = new QVBoxLayout;
    row->addLayout(right);
    // autoDefault is off so that pressing Enter in the tree does not trigger one of the side
    // buttons.
    const auto button = [&](const char *name, const QString &caption, void (TF_GZ2::*slot)()) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        right->addWidget(b);
        return b;
    };
    button("B_NEW", QStringLiteral("New Area"), &TF_GZ2::newArea);
    button("B_DELETE", QStringLiteral("Delete Area"), &TF_GZ2::deleteArea);
    button("B_ADD", QStringLiteral("Add Zones"), &TF_GZ2::addZones);
    button("B_QUIT", QStringLiteral("Quit Zone"), &TF_GZ2::quitZone);
    // Opens the zone editor on the selected zone, or -1 when an area or nothing is selected. The
    // zone editor is parented to this editor's parent rather than to this window.
    auto *zones = new QPushButton(QStringLiteral("Zones"), this);
    zones->setObjectName(QStringLiteral("B_ZONES"));
    zones->setAutoDefault(false);
    connect(zones, &QPushButton::clicked, this, [this] {
        FormKit::WaitCursor wait;
        TF_Zona::open(m_state, m_context.installation, m_context.block, selectedZone(), parentWidget());
    });
    right->addWidget(zones);
    button("B_MAP", QStringLiteral("Map zone"), &TF_GZ2::mapZone);
    m_mapCaption = new QLabel(this);
    m_mapCaption->setObjectName(QStringLiteral("L_MAP"));
    right->addWidget(m_mapCaption);
    m_map = new QLabel(this);
    m_map->setObjectName(QStringLiteral("MAP"));
    // Any picture is stretched to the fixed 200x150 frame.
    m_map->setFixedSize(200, 150);
    m_map->setScaledContents(true);
    m_map->setFrameShape(QFrame::StyledPanel);
    right->addWidget(m_map);
    right->addStretch(1);

    connect(m_tree, &QTreeWidget::currentItemChanged, this, &TF_GZ2::selectionChanged);
    FormKit::applyTexts(this, objectName());
    // The tree is still empty at this point, so nothing is selected and the Delete, Add and Quit
    // buttons start disabled.
    rebuild();
}

QPushButton *TF_GZ2::button(const QString &name) const { return findChild<QPushButton *>(name); }

void TF_GZ2::changeEvent(QEvent *event)
{
    // Coming back to the editor shows what other windows changed; the first
    // activation follows the build that has just read the tables.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !std::exchange(m_fresh, false))
        rebuild();
    QDialog::changeEvent(event);
}

void TF_GZ2::rebuild()
{
    // The selection is read before clear() so it can be restored afterwards. For example, with
    // zone 3 of area 2 selected, the new zone item with area 2 and zone 3 becomes current. With an
    // access point selected, its zone item is reselected. With an area selected (zone -1), that
    // area is reselected. If the match is gone, nothing is selected.
    const int area = selectedArea();
    const int zone = selectedZone();
    m_tree->clear();
    try {
        for (const Areas::AreaNode &a : Areas::tree(m_context)) {
            auto *areaItem = new QTreeWidgetItem(m_tree, {Areas::nodeText(a.number, a.description)});
            areaItem->setData(0, kKindRole, AreaNode);
            areaItem->setData(0, kAreaRole, a.number);
            for (const Areas::ZoneNode &z : a.zones) {
                auto *zoneItem = new QTreeWidgetItem(areaItem, {Areas::nodeText(z.zone, z.description)});
                zoneItem->setData(0, kKindRole, ZoneNode);
                zoneItem->setData(0, kAreaRole, a.number);
                zoneItem->setData(0, kZoneRole, z.zone);
                for (const Areas::AccessNode &p : z.accesses) {
                    auto *accessItem = new QTreeWidgetItem(zoneItem, {Areas::accessText(p)});
                    accessItem->setData(0, kKindRole, AccessNode);
                    accessItem->setData(0, kAreaRole, a.number);
                    accessItem->setData(0, kZoneRole, z.zone);
                }
                if (a.number == area && z.zone == zone)
                    m_tree->setCurrentItem(zoneItem);
            }
            if (a.number == area && zone < 0)
                m_tree->setCurrentItem(areaItem);
        }
    } catch (const EngineError &e) {
        // After an engine error the tree keeps the nodes built so far.
        FormKit::reportError(e);
    }
    m_tree->expandAll();
    // Called directly so the buttons match the restored selection, or the empty selection, even
    // when no current-item signal fired.
    selectionChanged();
}

int TF_GZ2::selectedArea() const
{
    const QTreeWidgetItem *item = m_tree ? m_tree->currentItem() : nullptr;
    return item ? item->data(0, kAreaRole).toInt() : -1;
}

int TF_GZ2::selectedZone() const
{
    const QTreeWidgetItem *item = m_tree ? m_tree->currentItem() : nullptr;
    // Area nodes give -1, while access nodes give the zone they sit under.
    return item && item->data(0, kKindRole).toInt() != AreaNode ? item->data(0, kZoneRole).toInt() : -1;
}

void TF_GZ2::selectionChanged()
{
    const QTreeWidgetItem *item = m_tree->currentItem();
    const int kind = item ? item->data(0, kKindRole).toInt() : 0;
    // Delete and Add work only on an area and Quit only on a zone. Access nodes and an empty
    // selection disable all three; Zones and Map zone stay enabled.
    button(QStringLiteral("B_DELETE"))->setEnabled(kind == AreaNode);
    button(QStringLiteral("B_ADD"))->setEnabled(kind == AreaNode);
    button(QStringLiteral("B_QUIT"))->setEnabled(kind == ZoneNode);
}

void TF_GZ2::newArea()
{
    // When no area number is free, the New Area dialog is never opened, so its number list cannot
    // be empty.
    if (Areas::freeNumbers(m_context).isEmpty()) {
        Dialogs::instance().warning(T("F_GZ2_NO_FREE"));
        return;
    }
    TF_Area2_NUEVO dialog(m_context, this);
    if (dialog.exec() == QDialog::Accepted)
        rebuild();
}

void TF_GZ2::deleteArea()
{
    QTreeWidgetItem *item = m_tree->currentItem();
    if (!item || item->data(0, kKindRole).toInt() != AreaNode)
        return;
    if (!Dialogs::instance().confirm(Lang::word(QStringLiteral("ARE")) + QStringLiteral(" : ") + item->text(0)
                                     + QLatin1Char(' ') + T("F_Perf2_MENSA01")))
        return;
    try {
        // The node and all its children are removed only when the engine confirms the delete; the
        // tree is not rebuilt.
        if (Areas::deleteArea(m_context, item->data(0, kAreaRole).toInt()))
            delete item;
    } catch (const EngineError &e) {
        FormKit::reportError(e);
    }
    // Refreshes the buttons, because deleting the item may have changed the current node.
    selectionChanged();
}

void TF_GZ2::addZones()
{
    QTreeWidgetItem *item = m_tree->currentItem();
    if (!item || item->data(0, kKindRole).toInt() != AreaNode)
        return;
    TF_GZ3_Add dialog(m_context, item->data(0, kAreaRole).toInt(), item->text(0), this);
    if (dialog.exec() == QDialog::Accepted)
        rebuild();
}

void TF_GZ2::quitZone()
{
    QTreeWidgetItem *item = m_tree->currentItem();
    if (!item || item->data(0, kKindRole).toInt() != ZoneNode)
        return;
    const QString text = T("F_GZ2_QUIT1") + QLatin1Char(' ') + item->text(0) + QLatin1Char(' ') + T("F_GZ2_QUIT2")
                         + QLatin1Char(' ') + areaItemOf(item)->text(0) + T("F_GZ2_QUIT3");
    if (!Dialogs::instance().confirm(text))
        return;
    try {
        // Only this node is removed. The same zone listed under other areas stays until the next
        // rebuild.
        if (Areas::quitZone(m_context, item->data(0, kAreaRole).toInt(), item->data(0, kZoneRole).toInt()))
            delete item;
    } catch (const EngineError &e) {
        FormKit::reportError(e);
    }
    selectionChanged();
}

// The path comes from the SENDA_FOTO field of the zone's row in _Zones. A non-zone selection, a
// missing row, an empty path or an unreadable picture all clear the frame and show the no-view
// text.
void TF_GZ2::mapZone()
{
    const QTreeWidgetItem *item = m_tree->currentItem();
    QString path;
    if (item && item->data(0, kKindRole).toInt() == ZoneNode) {
        try {
            Table zones(m_context.workFolder, m_context.tableFile(QStringLiteral("_Zones")));
            zones.open();
            if (zones.locate({QStringLiteral("N_ZONA")}, {item->data(0, kZoneRole).toInt()}))
                path = zones.text(QStringLiteral("SENDA_FOTO"));
        } catch (const EngineError &e) {
            FormKit::reportError(e);
        }
    }
    QImage image;
    if (path.isEmpty() || !PictureFile::read(path, &image)) {
        m_map->setPixmap(QPixmap());
        m_mapCaption->setText(T("F_GZ2_NO_VIEW"));
        return;
    }
    m_map->setPixmap(QPixmap::fromImage(image));
    // The item is non-null here, because the path is only filled when a zone node is selected.
    m_mapCaption->setText(item->text(0));
}

void TF_GZ2::closeEvent(QCloseEvent *event)
{
    // Only the first close event runs the update prompt.
    if (!m_prompted) {
        m_prompted = true;
        // The prompt is modeless and parented to the editor's parent, because this window may be
        // freed as soon as it closes.
        SendWizard::afterEdit(m_state, m_context.installation, m_context.block, QStringLiteral("ARE"),
                              SendWizard::Show::Modeless, parentWidget());
    }
    QDialog::closeEvent(event);
}

// --- New Area ----------------------------------------------------------------------

TF_Area2_NUEVO::TF_Area2_NUEVO(const EditorContext &context, QWidget *parent) : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("F_Area2_NUEVO"));
    setWindowTitle(QStringLiteral("New Area"));
    auto *v = new QVBoxLayout(this);
    auto *intro = new QLabel(T("F_Area2_NUEVO_L1_caption1") + QLatin1Char(' ') + QLatin1Char('\n')
                                 + T("F_Area2_NUEVO_L1_caption2"),
                             this);
    v->addWidget(intro);
    auto *fields = new QFormLayout;
    v->addLayout(fields);
    auto *numberLabel = new QLabel(QStringLiteral("Number : "), this);
    numberLabel->setObjectName(QStringLiteral("L_NUMBER"));
    m_number = new QComboBox(this);
    m_number->setObjectName(QStringLiteral("CB_NUMBER"));
    for (int n : Areas::freeNumbers(context))
        m_number->addItem(QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')), n);
    fields->addRow(numberLabel, m_number);
    auto *descriptionLabel = new QLabel(QStringLiteral("Description : "), this);
    descriptionLabel->setObjectName(QStringLiteral("L_DESC"));
    m_description = new QLineEdit(this);
    m_description->setObjectName(QStringLiteral("E_DESC"));
    m_description->setMaxLength(30);
    // Only letters, digits and spaces: anything else typed becomes "x".
    connect(m_description, &QLineEdit::textEdited, this, [this](const QString &text) {
        const QString kept = AreaRules::typedDescription(text);
        if (kept != text) {
            // setText moves the cursor to the end, so the typing position is saved and put back
            // afterwards.
            const int cursor = m_description->cursorPosition();
            m_description->setText(kept);
            m_description->setCursorPosition(cursor);
        }
    });
    fields->addRow(descriptionLabel, m_description);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("Ok"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("B_OK"));
    ok->setDefault(true); // Enter in the description saves
    QPushButton *cancel = buttons->addButton(Lang::text(QStringLiteral("F_Princ_B_CANCEL_caption")), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("B_CANCEL"));
    connect(buttons, &QDialogButtonBox::accepted, this, &TF_Area2_NUEVO::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    v->addWidget(buttons);
    FormKit::applyTexts(this, objectName());
}

void TF_Area2_NUEVO::accept()
{
    // With no number or a blank description, the dialog stays open and shows no message.
    if (m_number->currentIndex() < 0 || m_description->text().trimmed().isEmpty())
        return;
    // The rules are attached so that fieldLeft checks the description exactly as a table edit
    // would. Every exit path detaches them again.
    AreaRules rules(m_context);
    Table table(m_context.workFolder, m_context.tableFile(QStringLiteral("_Group_Zones")));
    try {
        table.open();
        rules.attach(table);
        table.append();
        table.setInteger(QStringLiteral("NUMERO"), m_number->currentData().toInt());
        table.setText(QStringLiteral("DESCRIPCION"), m_description->text());
        rules.fieldLeft(table, QStringLiteral("DESCRIPCION"));
        table.post();
    } catch (const Abort &) {
        rules.detach(table);
        // A rules check stopped the save, so the row is not posted and no number is recorded.
        return; // the rules said why; the dialog stays open
    } catch (const EngineError &e) {
        rules.detach(table);
        // A key violation is reported with the rules' repeated-key text instead of the engine's
        // generic error.
        if (e.code() == EngineError::KeyViolation)
            Dialogs::instance().warning(rules.repeatedKeyText());
        else
            FormKit::reportError(e);
        return;
    }
    rules.detach(table);
    // m_saved is set only once the post has succeeded.
    m_saved = m_number->currentData().toInt();
    QDialog::accept();
}

// --- Add zones -----------------------------------------------------------------------

TF_GZ3_Add::TF_GZ3_Add(const EditorContext &context, int area, const QString &areaText, QWidget *parent)
    : QDialog(parent), m_context(context), m_area(area)
{
    setObjectName(QStringLiteral("F_GZ3_Add"));
    setWindowTitle(QStringLiteral("Add zones"));
    auto *v = new QVBoxLayout(this);
    auto *to = new QLabel(T("F_GZ3_Add_L_TO_caption") + QLatin1Char(' ') + areaText, this);
    to->setObjectName(QStringLiteral("L_AREA"));
    v->addWidget(to);
    auto *select = new QLabel(QStringLiteral("Select the zones you want to include"), this);
    select->setObjectName(QStringLiteral("L_SELECT"));
    v->addWidget(select);
    m_zones = new QListWidget(this);
    m_zones->setObjectName(QStringLiteral("LB_ZONES"));
    try {
        // Each zone becomes a checkable item, initially unchecked, with its zone number kept in
        // UserRole. If the engine fails, the list holds whatever was added before the error.
        for (const Areas::ZoneNode &z : Areas::zonesToAdd(context, area)) {
            auto *item = new QListWidgetItem(Areas::nodeText(z.zone, z.description), m_zones);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
            item->setData(Qt::UserRole, z.zone);
        }
    } catch (const EngineError &e) {
        FormKit::reportError(e);
    }
    v->addWidget(m_zones, 1);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("B_OK"));
    QPushButton *no = buttons->addButton(QStringLiteral("No"), QDialogButtonBox::RejectRole);
    no->setObjectName(QStringLiteral("B_NO"));
    connect(buttons, &QDialogButtonBox::accepted, this, &TF_GZ3_Add::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    v->addWidget(buttons);
    FormKit::applyTexts(this, objectName());
}

void TF_GZ3_Add::accept()
{
    QList<int> marked;
    for (int i = 0; i < m_zones->count(); ++i)
        if (m_zones->item(i)->checkState() == Qt::Checked)
            marked << m_zones->item(i)->data(Qt::UserRole).toInt();
    try {
        // With nothing marked, the dialog accepts without writing anything, and the editor still
        // rebuilds. When addZones refuses, the dialog stays open.
        if (!marked.isEmpty() && !Areas::addZones(m_context, m_area, marked))
            return;
    } catch (const EngineError &e) {
        FormKit::reportError(e);
        return;
    }
    QDialog::accept();
}
