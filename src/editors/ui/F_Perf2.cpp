/*
 * Edits access profiles: a tree of profiles numbered below 64, a tree of areas with their zones
 * and access points, a tree of timetables, and six boxes that hold one area and one timetable for
 * each of three subprofiles. A box is filled by dragging a top-level area or timetable onto it,
 * and Save writes each box's leading two digits into P1GZ to P3H of the chosen profile, or null
 * when the box is empty. rebuild reloads every tree from the block's tables, and choosing a
 * profile fills the boxes from its record. New profiles are entered in a modal dialog over an
 * appended record, and a profile still held by users is not deleted; its users are listed in a
 * separate window instead.
 */
#include "editors/ui/F_Perf2.h"

#include "common/ui/FormKit.h"
#include "editors/ProfileRules.h"
#include "editors/ui/AccessEditors.h"
#include "frame/Lang.h"
#include "frame/ProgramState.h"
#include "platform/Dialogs.h"
#include "store/engine/EngineError.h"
#include "store/engine/Query.h"
#include "store/engine/Table.h"
#include "store/ui/TableNavigator.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Looks a text up by key alone, with no default text.
QString T(const char *key) { return Lang::text(QLatin1String(key)); }

const QString kNumber = QStringLiteral("NUMERO_PERFIL");
// Even indices are area fields and odd ones timetable fields; subprofile k uses indices 2k and
// 2k+1, the same indices as m_boxes.
const char *const kFields[6] = {"P1GZ", "P1H", "P2GZ", "P2H", "P3GZ", "P3H"};

// Pads to at least two digits: 5 gives "05", 12 gives "12". Saving reads the number back from the
// first two characters of a box.
QString two(qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

template <typename W> W *named(const QString &name, QWidget *parent)
{
    auto *w = new W(parent);
    w->setObjectName(name);
    return w;
}

// Every tree is a drag source only; the receiving TF_Perf2_Box checks where a drag comes from.
QTreeWidget *tree(const QString &name, QWidget *parent)
{
    auto *t = named<QTreeWidget>(name, parent);
    t->setHeaderHidden(true);
    t->setDragEnabled(true);
    t->setDragDropMode(QAbstractItemView::DragOnly);
    return t;
}

// The text of a direction code in the areas tree.
QString directionLetter(const QString &code)
{
    const QString c = code.toUpper();
    if (c == QLatin1String("E"))
        return QStringLiteral("I");
    if (c == QLatin1String("S"))
        return QStringLiteral("O");
    return c;
}

} // namespace

// --- subprofile boxes ----------------------------------------------------------

TF_Perf2_Box::TF_Perf2_Box(QTreeWidget *source, QWidget *parent) : QLineEdit(parent), m_source(source)
{
    setReadOnly(true);
    // Being read-only, the box changes only by a drop, by take or by being cleared.
    setAcceptDrops(true);
}

bool TF_Perf2_Box::accepts(const QTreeWidget *tree, const QTreeWidgetItem *item) const
{
    // Only a top-level item of this box's own source tree passes, so a zone or access line under
    // an area, or a timetable dragged onto an area box, is refused.
    return tree == m_source && item && item->treeWidget() == m_source && !item->parent();
}

bool TF_Perf2_Box::take(const QTreeWidget *tree, const QTreeWidgetItem *item)
{
    if (!accepts(tree, item))
        return false;
    // The item's whole text is copied, such as "03 Hall"; saveProfile later keeps only the leading
    // number.
    setText(item->text(0));
    return true;
}

void TF_Perf2_Box::dragEnterEvent(QDragEnterEvent *event)
{
    // The dragged item is taken to be the source tree's current item. A drag from outside the
    // program has no tree as source and is ignored.
    const auto *tree = qobject_cast<const QTreeWidget *>(event->source());
    if (tree && accepts(tree, tree->currentItem()))
        event->acceptProposedAction();
    else
        event->ignore();
}

// Checked again on every move, so the cursor keeps showing refusal over a box of the wrong kind.
void TF_Perf2_Box::dragMoveEvent(QDragMoveEvent *event)
{
    const auto *tree = qobject_cast<const QTreeWidget *>(event->source());
    if (tree && accepts(tree, tree->currentItem()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TF_Perf2_Box::dropEvent(QDropEvent *event)
{
    const auto *tree = qobject_cast<const QTreeWidget *>(event->source());
    // take repeats the checks of accepts, so a refused drop changes nothing.
    if (tree && take(tree, tree->currentItem()))
        event->acceptProposedAction();
    else
        event->ignore();
}

// --- the editor ------------------------------------------------------------------

TF_Perf2::TF_Perf2(ProgramState &state, const QString &installation, const QString &block, QWidget *parent)
    : EditorWindow(state, installation, block,
                   Setup{QStringLiteral("F_Perf2"), QStringLiteral("_Profiles"), QStringLiteral("PRO")}, parent)
{
    setRules(std::make_unique<ProfileRules>(context()));
    // Records are chosen through the profiles tree, not through the navigator.
    navigator()->hide();

    auto *bar = new QMenuBar(this);
    QMenu *file = bar->addMenu(T("F_Perf2_M_FILE_caption"));
    QAction *exit = file->addAction(T("F_Perf2_M_EXIT_caption"));
    exit->setObjectName(QStringLiteral("M_EXIT"));
    connect(exit, &QAction::triggered, this, &QWidget::close);
    QAction *info = bar->addAction(T("F_Perf2_M_INFO_caption"));
    info->setObjectName(QStringLiteral("M_INFO"));
    connect(info, &QAction::triggered, this, &TF_Perf2::showInfo);
    layout()->setMenuBar(bar);

    auto *h = new QHBoxLayout(form());
    h->setContentsMargins(0, 0, 0, 0);

    auto *left = new QVBoxLayout;
    left->addWidget(named<QLabel>(QStringLiteral("L_PROFILES"), form()));
    m_profiles = tree(QStringLiteral("TV_PERFILES"), form());
    // Built like the other trees but not draggable, so profiles cannot be dropped on the boxes.
    m_profiles->setDragEnabled(false);
    // Mouse tracking makes the viewport get MouseMove events with no button held; together with
    // the key filter these set m_pointerSeen.
    m_profiles->viewport()->setMouseTracking(true);
    m_profiles->viewport()->installEventFilter(this);
    m_profiles->installEventFilter(this);
    left->addWidget(m_profiles, 1);
    auto *newButton = named<QPushButton>(QStringLiteral("B_NEW"), form());
    auto *deleteButton = named<QPushButton>(QStringLiteral("B_DELETE"), form());
    left->addWidget(newButton);
    left->addWidget(deleteButton);
    h->addLayout(left, 1);

    auto *middle = new QVBoxLayout;
    middle->addWidget(named<QLabel>(QStringLiteral("L_AREAS"), form()));
    m_areas = tree(QStringLiteral("TV_AREAS"), form());
    middle->addWidget(m_areas, 2);
    auto *areasButton = named<QPushButton>(QStringLiteral("B_AREAS"), form());
    // The areas button works only when an areas editor opener is registered; the timetables button
    // follows the same rule.
    areasButton->setEnabled(AccessEditors::hasOpener(AccessEditors::Link::Areas));
    middle->addWidget(areasButton);
    middle->addWidget(named<QLabel>(QStringLiteral("L_TIMETABLES"), form()));
    m_timetables = tree(QStringLiteral("TV_HORARIOS"), form());
    middle->addWidget(m_timetables, 1);
    auto *timetablesButton = named<QPushButton>(QStringLiteral("B_HORARIOS"), form());
    timetablesButton->setEnabled(AccessEditors::hasOpener(AccessEditors::Link::Timetables));
    middle->addWidget(timetablesButton);
    h->addLayout(middle, 1);

    auto *right = new QVBoxLayout;
    auto *selectedRow = new QHBoxLayout;
    selectedRow->addWidget(named<QLabel>(QStringLiteral("L_SELECTED"), form()));
    m_selectedLabel = named<QLabel>(QStringLiteral("L_SELECTED_PROFILE"), form());
    QFont bold = m_selectedLabel->font();
    bold.setBold(true);
    m_selectedLabel->setFont(bold);
    selectedRow->addWidget(m_selectedLabel, 1);
    right->addLayout(selectedRow);
    const char *const groups[3] = {"GB_SUB_A", "GB_SUB_B", "GB_SUB_C"};
    for (int sub = 0; sub < 3; ++sub) {
        auto *group = named<QGroupBox>(QLatin1String(groups[sub]), form());
        auto *g = new QGridLayout(group);
        for (int part = 0; part < 2; ++part) {
            const int index = 2 * sub + part;
            auto *label = named<QLabel>(QStringLiteral("L_BOX%1").arg(index), group);
            // The first box of each subprofile takes areas, the second takes timetables.
            m_boxes[index] = new TF_Perf2_Box(part == 0 ? m_areas : m_timetables, group);
            m_boxes[index]->setObjectName(QStringLiteral("E_") + QLatin1String(kFields[index]));
            g->addWidget(label, part, 0);
            g->addWidget(m_boxes[index], part, 1);
        }
        auto *clear = named<QPushButton>(QStringLiteral("B_CLEAR_%1").arg(QLatin1Char('A' + sub)), group);
        // Clearing only empties the two boxes; the record changes on Save, which then writes nulls
        // for them.
        connect(clear, &QPushButton::clicked, this, [this, sub] {
            m_boxes[2 * sub]->clear();
            m_boxes[2 * sub + 1]->clear();
        });
        g->addWidget(clear, 0, 2, 2, 1);
        right->addWidget(group);
    }
    auto *saveButton = named<QPushButton>(QStringLiteral("B_SAVE"), form());
    right->addWidget(saveButton);
    auto *note = named<QLabel>(QStringLiteral("L_NOTE"), form());
    // Carriage returns in the note text become newlines for the label.
    note->setText(Lang::lines(QStringLiteral("F_Perf2_L_NOTE"), 1, 2).replace(QLatin1Char('\r'), QLatin1Char('\n')));
    right->addWidget(note);
    right->addStretch(1);
    h->addLayout(right, 1);

    applyTexts();
    // These captions are set after applyTexts, so they are the ones the six box labels keep.
    for (int index = 0; index < 6; ++index)
        findChild<QLabel *>(QStringLiteral("L_BOX%1").arg(index))
            ->setText(index % 2 == 0 ? T("F_Perf2_L_AREA_caption") : T("F_Perf2_L_TIMETABLE_caption"));

    connect(newButton, &QPushButton::clicked, this, &TF_Perf2::newProfile);
    connect(deleteButton, &QPushButton::clicked, this, &TF_Perf2::deleteProfile);
    connect(saveButton, &QPushButton::clicked, this, &TF_Perf2::saveProfile);
    connect(areasButton, &QPushButton::clicked, this, [this] {
        AccessEditors::open(AccessEditors::Link::Areas, this->state(), this->installation(), this->block(), QVariant(),
                            this);
    });
    connect(timetablesButton, &QPushButton::clicked, this, [this] {
        AccessEditors::open(AccessEditors::Link::Timetables, this->state(), this->installation(), this->block(),
                            QVariant(), this);
    });
    // A current-item change loads the profile only once a mouse move over the tree or a key press
    // on it has been seen, so the current item Qt picks on its own after rebuild leaves the boxes
    // empty.
    connect(m_profiles, &QTreeWidget::currentItemChanged, this, [this] {
        if (m_pointerSeen)
            onProfileChosen();
    });
}

bool TF_Perf2::start()
{
    if (!openTable())
        return false;
    rebuild();
    return true;
}

TF_Perf2 *TF_Perf2::showFor(ProgramState &state, const QString &installation, const QString &block, QWidget *parent)
{
    // One editor is kept across calls; the QPointer turns null once the WA_DeleteOnClose window is
    // destroyed.
    static QPointer<TF_Perf2> editor;
    // A request for another installation or block closes the open editor and builds a new one.
    if (editor && (editor->installation() != installation || editor->block() != block)) {
        editor->close(); // it frees itself; the next showing is a new editor
        editor = nullptr;
    }
    if (!editor) {
        editor = new TF_Perf2(state, installation, block, parent);
        editor->setAttribute(Qt::WA_DeleteOnClose);
        // If the table cannot be opened, the new editor is deleted at once and the caller gets
        // nullptr.
        if (!editor->start()) {
            delete editor;
            return nullptr;
        }
    } else {
        // A second request for the same installation and block reloads the trees of the open
        // editor.
        editor->rebuild();
    }
    editor->show();
    editor->raise();
    editor->activateWindow();
    return editor;
}

bool TF_Perf2::eventFilter(QObject *watched, QEvent *event)
{
    // Only these two events mark the user's presence; the event still goes on to the base filter.
    if ((watched == m_profiles->viewport() && event->type() == QEvent::MouseMove) ||
        (watched == m_profiles && event->type() == QEvent::KeyPress))
        m_pointerSeen = true;
    return EditorWindow::eventFilter(watched, event);
}

void TF_Perf2::rebuild()
{
    FormKit::WaitCursor wait;
    // Reset so that the rebuilt tree's current item is not loaded until the user moves or types
    // over it.
    m_pointerSeen = false;
    clearSelection();
    // 32 name slots indexed by number; an area or timetable numbered outside 0 to 31 is listed in
    // its tree but shows no name in a box.
    m_areaNames = QStringList(32, QString());
    m_timetableNames = QStringList(32, QString());
    // Keeps the clear and refill below from emitting currentItemChanged.
    const QSignalBlocker blockProfiles(m_profiles);
    m_profiles->clear();
    m_areas->clear();
    m_timetables->clear();
    const EditorContext c = context();
    try {
        table()->refresh();
        Query profiles(c.workFolder);
        // Each profile row keeps its number in Qt::UserRole, which selectProfile and
        // onProfileChosen read.
        profiles.setSql(
            QStringLiteral("Select NUMERO_PERFIL,DESCRIPCION from \"%1\" where NUMERO_PERFIL<64 Order by NUMERO_PERFIL")
                .arg(c.tableFile(QStringLiteral("_Profiles"))));
        profiles.open();
        for (profiles.first(); !profiles.eof(); profiles.next()) {
            const qint64 n = profiles.value(kNumber).toLongLong();
            auto *item = new QTreeWidgetItem(
                m_profiles, {two(n) + QLatin1Char(' ') + profiles.text(QStringLiteral("DESCRIPCION"))});
            item->setData(0, Qt::UserRole, n);
        }

        Table timetables(c.workFolder, c.tableFile(QStringLiteral("_Timetables")));
        timetables.open();
        for (timetables.first(); !timetables.eof(); timetables.next()) {
            const qint64 n = timetables.integer(QStringLiteral("NUMERO"));
            const QString name = timetables.text(QStringLiteral("NOMBRE"));
            if (n >= 0 && n < 32)
                m_timetableNames[n] = name;
            new QTreeWidgetItem(m_timetables, {two(n) + QLatin1Char(' ') + name});
        }

        // Zone and access descriptions are looked up by number when the area tree is built.
        QHash<qint64, QString> zoneNames;
        Table zones(c.workFolder, c.tableFile(QStringLiteral("_Zones")));
        zones.open();
        for (zones.first(); !zones.eof(); zones.next())
            zoneNames.insert(zones.integer(QStringLiteral("N_ZONA")), zones.text(QStringLiteral("DESCRIPCION")));
        QHash<qint64, QString> accessNames;
        Table access(c.workFolder, c.tableFile(QStringLiteral("_Access")));
        access.open();
        for (access.first(); !access.eof(); access.next())
            accessNames.insert(access.integer(QStringLiteral("NUMERO")), access.text(QStringLiteral("DESCRIPCION")));
        // The access points each zone uses.
        QHash<qint64, QStringList> members;
        Query used(c.workFolder);
        // Rows coded X or x are left out by the query and empty codes by the loop. Each remaining
        // row adds a line under its zone, so access 7 with code S gives "07 <access description>
        // (O)".
        used.setSql(
            QStringLiteral(
                "Select N_ZONA,ACCESO,E_S_D from \"%1\" where E_S_D<>\"X\" and E_S_D<>\"x\" Order by N_ZONA,ACCESO")
                .arg(c.tableFile(QStringLiteral("_Zones_aux"))));
        used.open();
        for (used.first(); !used.eof(); used.next()) {
            const QString code = used.text(QStringLiteral("E_S_D"));
            if (code.isEmpty())
                continue;
            const qint64 a = used.value(QStringLiteral("ACCESO")).toLongLong();
            members[used.value(QStringLiteral("N_ZONA")).toLongLong()]
                << two(a) + QLatin1Char(' ') + accessNames.value(a) + QStringLiteral(" (") + directionLetter(code) +
                       QLatin1Char(')');
        }
        Table areas(c.workFolder, c.tableFile(QStringLiteral("_Group_Zones")));
        areas.open();
        for (areas.first(); !areas.eof(); areas.next()) {
            const qint64 n = areas.integer(QStringLiteral("NUMERO"));
            const QString name = areas.text(QStringLiteral("DESCRIPCION"));
            if (n >= 0 && n < 32)
                m_areaNames[n] = name;
            auto *area = new QTreeWidgetItem(m_areas, {two(n) + QLatin1Char(' ') + name});
            // An area lists zone z only when its flag Zz is non-null and true. The zone line shows
            // the zone's description, with that zone's access lines beneath it.
            for (int z = 0; z < 32; ++z) {
                const QString flag = QStringLiteral("Z%1").arg(z);
                if (areas.isNull(flag) || !areas.boolean(flag))
                    continue;
                auto *zone = new QTreeWidgetItem(area, {zoneNames.value(z)});
                for (const QString &line : members.value(z))
                    new QTreeWidgetItem(zone, {line});
            }
        }
    } catch (const EngineError &e) {
        // An engine error is reported, and the trees keep whatever was loaded before it.
        FormKit::reportError(e);
    }
}

void TF_Perf2::clearSelection()
{
    // Forgets the chosen profile and empties the boxes, but the tree's current item stays.
    m_selected.reset();
    m_selectedLabel->clear();
    for (TF_Perf2_Box *b : m_boxes)
        b->clear();
}

QString TF_Perf2::selectedText() const { return m_selectedLabel->text(); }

// Finds the top-level item with this number, makes it current with signals blocked and loads it
// directly, whatever m_pointerSeen holds. Returns false when the number is not listed, such as 64
// or higher.
bool TF_Perf2::selectProfile(int number)
{
    for (int i = 0; i < m_profiles->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = m_profiles->topLevelItem(i);
        if (item->data(0, Qt::UserRole).toInt() == number) {
            const QSignalBlocker quiet(m_profiles);
            m_profiles->setCurrentItem(item);
            onProfileChosen();
            return true;
        }
    }
    return false;
}

void TF_Perf2::onProfileChosen()
{
    const QTreeWidgetItem *item = m_profiles->currentItem();
    if (!item) {
        clearSelection();
        return;
    }
    // The profile number comes from the item's Qt::UserRole data, not from its text.
    m_selected = item->data(0, Qt::UserRole).toInt();
    m_selectedLabel->setText(item->text(0));
    fillBoxes();
}

// The boxes are emptied first, so no selection, a missing record or an engine error leaves them
// empty.
void TF_Perf2::fillBoxes()
{
    for (TF_Perf2_Box *b : m_boxes)
        b->clear();
    if (!m_selected)
        return;
    try {
        Table *t = table();
        t->refresh();
        if (!t->locate({kNumber}, {*m_selected}))
            return;
        for (int index = 0; index < 6; ++index) {
            const QString field = QLatin1String(kFields[index]);
            // A null field leaves its box empty.
            if (t->isNull(field))
                continue;
            const qint64 n = t->integer(field);
            const QStringList &names = index % 2 == 0 ? m_areaNames : m_timetableNames;
            // P1GZ holding 3, with area 3 named "Hall", shows "03 Hall"; area 40 shows "40 " with
            // no name.
            m_boxes[index]->setText(two(n) + QLatin1Char(' ') + (n >= 0 && n < 32 ? names.at(n) : QString()));
        }
    } catch (const EngineError &e) {
        FormKit::reportError(e);
    }
}

// Lets a caller place an item in a box with the same checks as a drag.
bool TF_Perf2::dropOn(Box box, QTreeWidgetItem *item) { return item && m_boxes[box]->take(item->treeWidget(), item); }

void TF_Perf2::saveProfile()
{
    if (!m_selected)
        return;
    // The message is built before saving and is shown after a located record's save, whether the
    // save succeeds, is refused by the rules or fails.
    const QString done = Lang::word(QStringLiteral("PRO")) + QStringLiteral(" :") + selectedText() + QLatin1Char(' ') +
                         T("F_Perf2_MENSA00");
    Table *t = table();
    try {
        if (!t->locate({kNumber}, {*m_selected}))
            return;
        t->edit();
        for (int index = 0; index < 6; ++index) {
            const QString text = m_boxes[index]->text();
            if (text.isEmpty())
                t->setNull(QLatin1String(kFields[index]));
            else
                t->setInteger(QLatin1String(kFields[index]), text.left(2).toInt());
        }
        t->post();
    } catch (const Abort &) {
        Dialogs::instance().information(done);
        // The pending edit is cancelled only if the table left Browse, so a refused post does not
        // stay in edit mode.
        if (t->state() != Table::State::Browse)
            t->cancel();
        return;
    } catch (const EngineError &e) {
        Dialogs::instance().information(done);
        if (t->state() != Table::State::Browse)
            t->cancel();
        FormKit::reportError(e);
        return;
    }
    Dialogs::instance().information(done);
}

void TF_Perf2::newProfile()
{
    Table *t = table();
    try {
        // The new record stays pending in the table; the dialog fills it in and posts it.
        t->append(); // refused when no number is free
    } catch (const Abort &) {
        return;
    } catch (const EngineError &e) {
        FormKit::reportError(e);
        return;
    }
    std::optional<int> created;
    {
        // The dialog is scoped so it is gone before the cancel and rebuild below. It is offered
        // the numbers ProfileRules::freeNumbers reports.
        TF_Perf2_NUEVO dialog(t, context(), ProfileRules::freeNumbers(context()), this);
        dialog.exec();
        created = dialog.created();
    }
    // When the dialog was cancelled or its post failed, the pending insert is dropped here.
    if (t->state() != Table::State::Browse)
        t->cancel();
    rebuild();
    // The reloaded tree gets the new profile as its current item, with its boxes loaded.
    if (created)
        selectProfile(*created);
}

void TF_Perf2::deleteProfile()
{
    if (!m_selected) {
        Dialogs::instance().warning(T("F_Perf2_MENSA02"));
        return;
    }
    const QString text = selectedText();
    if (!Dialogs::instance().confirm(Lang::word(QStringLiteral("PRO")) + QLatin1Char(' ') + text + QLatin1Char(' ') +
                                     T("F_Perf2_MENSA01")))
        return;
    try {
        // While any user holds the profile, the users window opens without blocking, deletes
        // itself on close, and nothing is deleted.
        if (!ProfileRules::usersOf(context(), *m_selected).isEmpty()) {
            auto *users = new TF_Perf_USR_DEPEND(text, context(), *m_selected, this);
            users->setAttribute(Qt::WA_DeleteOnClose);
            users->show();
            Dialogs::instance().warning(ProfileRules::usedByUsersText());
            return;
        }
        Table *t = table();
        // The record is deleted only when located.
        if (t->locate({kNumber}, {*m_selected}))
            t->deleteRecord();
    } catch (const Abort &) {
        return;
    } catch (const EngineError &e) {
        FormKit::reportError(e);
        return;
    }
    // Deleting the item removes it from the tree; clearSelection then also clears any profile
    // loaded by the current-item change this causes.
    delete m_profiles->currentItem();
    clearSelection();
}

void TF_Perf2::showInfo()
{
    QStringList lines{T("F_Info_Perfiles_L1"), T("F_Info_Perfiles_L2")};
    // System profiles 120, 125, 126 and 127 are added as lines such as "120 <name> : <meaning>",
    // after two fixed lines.
    const QList<QPair<int, QString>> system{{120, T("F_Info_Perfiles_M120")},
                                            {125, T("F_Info_Perfiles_M125")},
                                            {126, T("F_Info_Perfiles_M126")},
                                            {127, T("F_Info_Perfiles_M127")}};
    for (const auto &[number, meaning] : system)
        lines << QString::number(number) + QLatin1Char(' ') + Lang::text(QStringLiteral("PRF_SYS_%1").arg(number)) +
                     QStringLiteral(" : ") + meaning;
    // Carriage returns become newlines before the text is shown.
    Dialogs::instance().information(lines.join(QLatin1Char('\n')).replace(QLatin1Char('\r'), QLatin1Char('\n')),
                                    T("F_Info_Perfiles_caption"));
}

// --- new profile -----------------------------------------------------------------

TF_Perf2_NUEVO::TF_Perf2_NUEVO(Table *table, const EditorContext &context, const QList<int> &free, QWidget *parent)
    : QDialog(parent), m_table(table), m_context(context)
{
    setObjectName(QStringLiteral("F_Perf2_NUEVO"));
    setWindowTitle(T("F_Perf2_NUEVO_caption"));
    setModal(true);
    auto *v = new QVBoxLayout(this);
    v->addWidget(named<QLabel>(QStringLiteral("L_INSERT1"), this));
    v->addWidget(named<QLabel>(QStringLiteral("L_INSERT2"), this));
    auto *grid = new QGridLayout;
    grid->addWidget(named<QLabel>(QStringLiteral("L_NUMBER"), this), 0, 0);
    m_numbers = named<QComboBox>(QStringLiteral("CB_NUMBER"), this);
    // Each item shows the two-digit number and carries the number as data.
    for (int n : free)
        m_numbers->addItem(two(n), n);
    // With no free number nothing is current, and tryAccept then does nothing.
    m_numbers->setCurrentIndex(free.isEmpty() ? -1 : 0);
    grid->addWidget(m_numbers, 0, 1);
    grid->addWidget(named<QLabel>(QStringLiteral("L_DESCRIPTION"), this), 1, 0);
    m_description = named<QLineEdit>(QStringLiteral("E_DESCRIPTION"), this);
    m_description->setMaxLength(50);
    grid->addWidget(m_description, 1, 1);
    v->addLayout(grid);
    QDialogButtonBox *buttons = FormKit::okCancel(this, QStringLiteral("B_OK"), QStringLiteral("B_CANCEL"),
                                                  QStringLiteral("STAN_CANC_H"), false);
    v->addWidget(buttons);
    FormKit::applyTexts(this, objectName());
    connect(buttons, &QDialogButtonBox::accepted, this, &TF_Perf2_NUEVO::tryAccept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_description, &QLineEdit::returnPressed, this, &TF_Perf2_NUEVO::tryAccept);
    // Only letters, digits and spaces: anything else typed becomes "x".
    connect(m_description, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (ProfileRules::isDescription(text))
            return;
        QString clean = text;
        for (QChar &ch : clean)
            if (!ch.isLetterOrNumber() && ch != QLatin1Char(' '))
                ch = QLatin1Char('x');
        // setText would put the cursor at the end; each bad character is replaced one for one, so
        // the old position still fits.
        const int cursor = m_description->cursorPosition();
        m_description->setText(clean);
        m_description->setCursorPosition(cursor);
    });
}

void TF_Perf2_NUEVO::tryAccept()
{
    // An empty description or no chosen number leaves the dialog open with nothing written.
    const QString description = m_description->text().trimmed();
    if (m_numbers->currentIndex() < 0 || description.isEmpty())
        return;
    const int number = m_numbers->currentData().toInt();
    try {
        // When ProfileRules reports the description as taken, a message is shown and the dialog
        // stays open.
        if (ProfileRules::descriptionTaken(m_context, description, number)) {
            Dialogs::instance().information(T("F_Perf2_NUEVO_MENSA00") + QLatin1Char('\n') +
                                            T("F_Perf2_NUEVO_MENSA01"));
            return;
        }
        // Writes into the record that newProfile appended, then posts it.
        m_table->setInteger(kNumber, number);
        m_table->setText(QStringLiteral("DESCRIPCION"), description);
        m_table->post();
    } catch (const Abort &) {
        return; // the rules have said why
    } catch (const EngineError &e) {
        FormKit::reportError(e);
        return;
    }
    // Set only after a successful post; newProfile reads it through created().
    m_created = number;
    accept();
}

// --- users of a profile ---------------------------------------------------------

TF_Perf_USR_DEPEND::TF_Perf_USR_DEPEND(const QString &profileText, const EditorContext &context, int profile,
                                       QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Perf_USR_DEPEND"));
    setWindowTitle(T("F_Perf_USR_DEPEND_caption"));
    auto *v = new QVBoxLayout(this);
    v->addWidget(named<QLabel>(QStringLiteral("L_ACTION"), this));
    v->addWidget(named<QLabel>(QStringLiteral("L_SOME"), this));
    v->addWidget(named<QLabel>(QStringLiteral("L_AFFECTED"), this));
    auto *profileRow = new QHBoxLayout;
    profileRow->addWidget(named<QLabel>(QStringLiteral("L_PROFILE"), this));
    auto *profileLabel = named<QLabel>(QStringLiteral("L_PROFILE_TEXT"), this);
    profileLabel->setText(profileText);
    profileRow->addWidget(profileLabel, 1);
    v->addLayout(profileRow);
    auto *group = named<QGroupBox>(QStringLiteral("GB_LISTA"), this);
    auto *g = new QVBoxLayout(group);
    m_list = named<QTreeWidget>(QStringLiteral("lista"), group);
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({T("F_Perf_USR_DEPEND_lista_columns0_caption"),
                             T("F_Perf_USR_DEPEND_lista_columns1_caption"),
                             T("F_Perf_USR_DEPEND_lista_columns2_caption")});
    // One row per user holding the profile: number, code and name.
    for (const ProfileRules::User &user : ProfileRules::usersOf(context, profile))
        new QTreeWidgetItem(m_list, {user.number, user.code, user.name});
    g->addWidget(m_list);
    v->addWidget(group, 1);
    auto *close = named<QPushButton>(QStringLiteral("B_CLOSE"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    v->addWidget(close, 0, Qt::AlignRight);
    FormKit::applyTexts(this, objectName());
}
