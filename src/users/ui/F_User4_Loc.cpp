/*
 * Drives a locator run against a block's central unit and shows its results. The left tree lists
 * access-control blocks with their users; start collects the user leaves under the selected node,
 * builds a UserUnit from the installation file and runs a UserLocator on the program's link,
 * adding one answer row per reply. The zones page is rebuilt from the locator table and the
 * block's zones table when another block is selected or a run ends, and selecting a zone lists who
 * was found in it. m_running gates the buttons, closing and Escape, and m_stopRequested is how a
 * run is ended early.
 */
#include "users/ui/F_User4_Loc.h"

#include "common/ui/BusyAnimation.h"
#include "common/ui/FormKit.h"
#include "common/ui/Icons.h"
#include "frame/Lang.h"
#include "frame/ProgramState.h"
#include "link/CuCommands.h"
#include "link/Link.h"
#include "link/LinkConfig.h"
#include "platform/Dialogs.h"
#include "platform/PictureFile.h"
#include "store/InstallationFile.h"
#include "store/StoreError.h"
#include "store/TableFamilies.h"
#include "store/engine/EngineError.h"
#include "store/engine/Query.h"
#include "store/engine/Table.h"
#include "users/UserFastView.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString T(const char *key) { return Lang::text(QLatin1String(key)); }

// Item data roles: Kind holds a NodeKind and ZoneText a zone's two-digit number, while ZoneText +
// 1 holds a zone's picture path.
enum Role { Kind = Qt::UserRole, ZoneText };
enum NodeKind { BlockNode = 1, UserNode = 2, ZoneNode = 3, FoundNode = 4 };

// A user node's text starts with five digits followed by a space or the end, e.g. "01234 Ann"
// matches but "1234 Ann" and "012345" do not.
bool isUserText(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^[0-9]{5}( |$)"));
    return text.size() > 4 && number.match(text).hasMatch();
}

// One CSV field: quoted when it holds a separator, a quote or a line break.
QString csvField(const QString &text)
{
    // A text without comma, quote or line break is returned as is; otherwise quotes are doubled
    // and the whole is wrapped, so say "hi", ok becomes "say ""hi"", ok".
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Walks down from node and appends each leaf that reads as a user, split into its five-digit
// number and the name after the space; inner nodes are not collected themselves, so a selected
// block gathers all its users and a selected user gathers just that one.
void collectUsers(QTreeWidgetItem *node, QList<UserLocator::User> *users)
{
    if (node->childCount() == 0) {
        const QString text = node->text(0);
        if (isUserText(text))
            users->append({text.left(5), text.mid(6)});
        return;
    }
    for (int i = 0; i < node->childCount(); ++i)
        collectUsers(node->child(i), users);
}

} // namespace

TF_User4_Loc::TF_User4_Loc(const UserWindowContext &context, QWidget *parent) : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("F_User4_Loc"));
    setWindowTitle(T("F_User4_Loc_caption"));
    setWindowIcon(Icons::icon(QStringLiteral("zone")));
    setSizeGripEnabled(true);

    auto *layout = new QVBoxLayout(this);
    auto *split = new QSplitter(this);
    layout->addWidget(split, 1);

    m_tree = new QTreeWidget(split);
    m_tree->setObjectName(QStringLiteral("Arbol"));
    m_tree->setHeaderLabel(context.installation);
    m_tree->setMinimumWidth(220);

    m_pages = new QTabWidget(split);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    m_answers = new QTreeWidget(m_pages);
    m_answers->setObjectName(QStringLiteral("LISTA_USR"));
    m_answers->setRootIsDecorated(false);
    m_answers->setAlternatingRowColors(true);
    m_answers->setHeaderLabels({T("F_User4_Loc_ColDate"), T("F_User4_Loc_ColTime"), T("F_User4_Loc_ColBlock"),
                                T("F_User4_Loc_ColNumber"), T("F_User4_Loc_ColName"), T("F_User4_Loc_ColZone")});
    m_answers->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_pages->addTab(m_answers, Icons::icon(QStringLiteral("user")), T("F_User4_Loc_PageUsers"));

    auto *zonesPage = new QWidget(m_pages);
    zonesPage->setObjectName(QStringLiteral("TS_ZONES"));
    auto *zonesLayout = new QHBoxLayout(zonesPage);
    m_zones = new QTreeWidget(zonesPage);
    m_zones->setObjectName(QStringLiteral("ARBOL_ZONAS"));
    m_zones->setHeaderLabel(T("F_User4_Loc_Zones"));
    zonesLayout->addWidget(m_zones, 1);
    m_picture = new QLabel(zonesPage);
    m_picture->setObjectName(QStringLiteral("IMAGEN"));
    m_picture->setFixedSize(220, 165);
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setFrameShape(QFrame::StyledPanel);
    zonesLayout->addWidget(m_picture, 0, Qt::AlignTop);
    m_pages->addTab(zonesPage, Icons::icon(QStringLiteral("zone")), T("F_User4_Loc_PageZones"));
    // Extra width goes to the tabs side of the splitter rather than the block tree.
    split->setStretchFactor(1, 1);

    auto *buttons = new QHBoxLayout;
    auto button = [this, buttons](const char *name, const char *key) {
        auto *b = new QPushButton(T(key), this);
        b->setObjectName(QLatin1String(name));
        buttons->addWidget(b);
        return b;
    };
    m_start = button("B_START", "F_User4_Loc_Start");
    m_stop = button("B_STOP", "F_User4_Loc_Stop");
    m_save = button("B_SAVE", "F_User4_Loc_Save");
    buttons->addSpacing(12);
    m_findText = new QLineEdit(this);
    m_findText->setObjectName(QStringLiteral("E_FIND"));
    m_findText->setMaxLength(22);
    m_findText->setPlaceholderText(T("F_User4_Loc_FindHint"));
    buttons->addWidget(m_findText);
    QPushButton *find = button("B_FIND", "F_User4_Loc_Find");
    QPushButton *back = button("B_BACK", "F_User4_Loc_Back");
    QPushButton *next = button("B_NEXT", "F_User4_Loc_Next");
    buttons->addStretch(1);
    m_animation = new BusyAnimation(this);
    m_animation->setObjectName(QStringLiteral("Animate1"));
    buttons->addWidget(m_animation);
    m_close = button("B_CLOSE", "F_User4_Loc_Close");
    layout->addLayout(buttons);

    connect(m_start, &QPushButton::clicked, this, &TF_User4_Loc::start);
    connect(m_stop, &QPushButton::clicked, this, &TF_User4_Loc::stop);
    connect(m_save, &QPushButton::clicked, this, &TF_User4_Loc::save);
    // An empty find text does nothing; only a search that finds nothing shows the not-found
    // message.
    connect(find, &QPushButton::clicked, this, [this] {
        if (!m_findText->text().isEmpty() && !findUser(m_findText->text()))
            Dialogs::instance().information(T("F_User4_Loc_NotFound").arg(m_findText->text()));
    });
    // Return in the find field acts as a click on Find.
    connect(m_findText, &QLineEdit::returnPressed, find, &QPushButton::click);
    connect(back, &QPushButton::clicked, this, [this] { step(-1); });
    connect(next, &QPushButton::clicked, this, [this] { step(1); });
    connect(m_close, &QPushButton::clicked, this, &QDialog::close);
    // Any selection in the tree passes its block to showZonesOf, which rebuilds only when the
    // block differs from the one shown, and refreshes which buttons are enabled.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *current) {
        showZonesOf(blockItem(current));
        updateButtons();
    });
    // Only zone nodes show their users and picture; selecting a found-user child under a zone
    // changes nothing.
    connect(m_zones, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *current) {
        if (current && current->data(0, Kind).toInt() == ZoneNode)
            showZone(current);
    });

    fillTree();
    // Start begins disabled unless the filled tree already has a current item.
    updateButtons();
    resize(820, 500);
}

// Rebuilds the block tree with one node per access-control block, each holding one child per user
// of that block. An engine error while reading a block's users is reported, that block's node is
// kept, and the loop goes on with the next block.
void TF_User4_Loc::fillTree()
{
    m_tree->clear();
    const QIcon blockIcon = Icons::icon(QStringLiteral("block"));
    const QIcon userIcon = Icons::icon(QStringLiteral("user"));
    // The wait cursor stays up for the whole loop, until wait goes out of scope.
    FormKit::WaitCursor wait;
    for (const QString &block :
         UserFastView::accessControlBlocks(m_context.folder, m_context.installation, m_context.blocks)) {
        auto *blockNode = new QTreeWidgetItem(m_tree, {block});
        blockNode->setIcon(0, blockIcon);
        blockNode->setData(0, Kind, BlockNode);
        try {
            for (const UserLocator::User &user :
                 UserLocator::blockUsers(m_context.folder, TableFamilies::blockPrefix(m_context.installation, block))) {
                auto *userNode = new QTreeWidgetItem(blockNode, {user.number + QLatin1Char(' ') + user.name});
                userNode->setIcon(0, userIcon);
                userNode->setData(0, Kind, UserNode);
            }
        } catch (const EngineError &e) {
            FormKit::reportError(e);
        }
    }
}

// Climbs to the top-level ancestor; a null item stays null.
QTreeWidgetItem *TF_User4_Loc::blockItem(QTreeWidgetItem *item)
{
    while (item && item->parent())
        item = item->parent();
    return item;
}

void TF_User4_Loc::updateButtons()
{
    // Stop is enabled only during a run, while Start and Save are enabled only outside one, Start
    // also needing a selected node.
    m_start->setEnabled(!m_running && m_tree->currentItem() != nullptr);
    m_stop->setEnabled(m_running);
    m_save->setEnabled(!m_running);
}

// Runs synchronously and returns only after the locator finishes or stops. The checks that can
// fail (no link, unreadable installation, block missing from it, link busy) return before any
// window state changes; only after beginOperation succeeds are the lists cleared and m_running
// set, and endOperation is called right after run.
void TF_User4_Loc::start()
{
    QTreeWidgetItem *selected = m_tree->currentItem();
    if (m_running || !selected)
        return;
    // The block name comes from the top-level node, even when a single user is selected.
    const QString block = blockItem(selected)->text(0);
    QList<UserLocator::User> users;
    collectUsers(selected, &users);

    CuCommands *commands = ProgramLink::commands();
    if (!commands) {
        Dialogs::instance().warning(T("F_User4_Loc_NoLink"));
        return;
    }
    UserUnit unit;
    unit.folder = m_context.folder;
    unit.installation = m_context.installation;
    unit.block = block;
    // Without program state the general central-unit session counts as closed.
    unit.generalConnectionOpen = m_context.state && m_context.state->cuSessionOpen;
    try {
        const InstallationFile file(m_context.folder, m_context.installation);
        // The central-unit codes of all the installation's blocks go into installationCus,
        // alongside this block's own code in cu.
        for (const BlockRecord &record : file.readBlocks())
            unit.installationCus << record.code();
        const std::optional<qint32> code = file.blockCode(block);
        if (!code) {
            Dialogs::instance().warning(T("F_User4_Loc_NoBlock").arg(block));
            return;
        }
        unit.cu = *code;
    } catch (const StoreError &e) {
        FormKit::reportError(e);
        return;
    }
    Link &link = commands->link();
    if (!link.beginOperation(windowTitle())) {
        Dialogs::instance().warning(Lang::text(QStringLiteral("Link_Operation_Busy")));
        return;
    }

    m_running = true;
    m_stopRequested = false;
    m_answers->clear();
    m_zones->clear();
    m_zonesBlock.clear();
    m_picture->clear();
    updateButtons();
    m_animation->start();
    m_pages->setCurrentIndex(0);
    // The link's entry for this central-unit code is named after the block before the run.
    commands->cu(unit.cu).name = block;

    UserLocator locator(*commands, unit);
    // The locator reads m_stopRequested through this callback, which is how stop, done and
    // closeEvent reach a running loop.
    locator.stopRequested = [this] { return m_stopRequested; };
    // Each answer becomes one row tagged with the selected block's name, and answered carries the
    // new row count, e.g. 3 after the third reply.
    locator.answered = [this, block](const UserLocator::Answer &a) {
        auto *row = new QTreeWidgetItem(m_answers, {a.date, a.time, block, a.number, a.name, a.zone});
        m_answers->scrollToItem(row);
        emit answered(m_answers->topLevelItemCount());
    };
    QString error;
    const bool ok = locator.run(users, nullptr, &error);
    link.endOperation();

    m_animation->stop();
    m_running = false;
    updateButtons();
    // again forces the zones page to be rebuilt even for the same block, so zones found in this
    // run appear.
    showZonesOf(blockItem(m_tree->currentItem()), true);
    // Answers gathered before a failure stay in the list; the warning appends the locator's error
    // text.
    if (!ok)
        Dialogs::instance().warning(T("F_User4_Loc_Failed") + QLatin1Char('\n') + error);
    // A close or Escape that came during the run was deferred by closeEvent or done and is carried
    // out now.
    if (m_closeAfterRun)
        close();
}

void TF_User4_Loc::stop() { m_stopRequested = true; }

// Rebuilds the zones page for blockNode's block, or empties it for null. It does nothing during a
// run, and nothing when the block is already shown unless again is set; when the same block is
// rebuilt, the zone that was selected is selected again by its two-digit text.
void TF_User4_Loc::showZonesOf(QTreeWidgetItem *blockNode, bool again)
{
    const QString block = blockNode ? blockNode->text(0) : QString();
    if (m_running || (block == m_zonesBlock && !again))
        return;
    // The selected zone's number is taken before clear deletes its node.
    const QString shownZone = m_zones->currentItem() && m_zones->currentItem()->data(0, Kind).toInt() == ZoneNode
                                  ? m_zones->currentItem()->data(0, ZoneText).toString()
                                  : QString();
    const bool sameBlock = block == m_zonesBlock;
    m_zones->clear();
    m_picture->clear();
    m_zonesBlock = block;
    if (block.isEmpty())
        return;
    const QIcon zoneIcon = Icons::icon(QStringLiteral("zone"));
    try {
        // The zones the last run found somebody in.
        QSet<QString> answered;
        Query found(m_context.folder);
        // Zone values from the locator table are compared as text, so they must match the
        // two-digit form built below.
        found.setSql(QStringLiteral("Select DISTINCT ZONE_C from \"%1\" where BLOCK=:block")
                         .arg(UserLocator::tableFile(m_context.installation)));
        found.bind(QStringLiteral("block"), block);
        found.open();
        for (; !found.eof(); found.next())
            answered.insert(found.text(QStringLiteral("ZONE_C")));
        Table zones(m_context.folder,
                    TableFamilies::blockPrefix(m_context.installation, block) + QStringLiteral("_Zones.db"));
        zones.open();
        for (zones.first(); !zones.eof(); zones.next()) {
            const int number = int(zones.integer(QStringLiteral("N_ZONA")));
            // The zone number is padded to two digits, e.g. 7 becomes "07", both for display and
            // for matching the locator table.
            const QString text = QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
            const QString description =
                zones.isNull(QStringLiteral("DESCRIPCION")) ? QString() : zones.text(QStringLiteral("DESCRIPCION"));
            // A zone is shown once it is defined or somebody was found in it.
            if (description.isEmpty() && !answered.contains(text))
                continue;
            auto *node = new QTreeWidgetItem(m_zones, {text + QLatin1Char(' ') + description});
            node->setIcon(0, zoneIcon);
            node->setData(0, Kind, ZoneNode);
            node->setData(0, ZoneText, text);
            // A null picture path is stored as empty, which showZone treats as no picture.
            node->setData(0, ZoneText + 1,
                          zones.isNull(QStringLiteral("SENDA_FOTO")) ? QString()
                                                                     : zones.text(QStringLiteral("SENDA_FOTO")));
            if (sameBlock && text == shownZone)
                m_zones->setCurrentItem(node);
        }
    } catch (const EngineError &e) {
        FormKit::reportError(e);
    }
}

// Rebuilds a zone node's found-user children from the locator table each time it is selected,
// deleting earlier children first. The picture is cleared and set again only when the zone has a
// path and PictureFile reads it, scaled to the label keeping its aspect ratio.
void TF_User4_Loc::showZone(QTreeWidgetItem *zoneNode)
{
    qDeleteAll(zoneNode->takeChildren());
    m_picture->clear();
    const QIcon userIcon = Icons::icon(QStringLiteral("user"));
    try {
        for (const UserLocator::Answer &a : UserLocator::foundIn(m_context.folder, m_context.installation, m_zonesBlock,
                                                                 zoneNode->data(0, ZoneText).toString())) {
            auto *found = new QTreeWidgetItem(zoneNode, {a.number + QLatin1Char(' ') + a.name});
            found->setIcon(0, userIcon);
            found->setData(0, Kind, FoundNode);
            // The tooltip carries the date and time of the answer.
            found->setToolTip(0, a.date + QLatin1Char(' ') + a.time);
        }
    } catch (const EngineError &e) {
        FormKit::reportError(e);
    }
    zoneNode->setExpanded(true);
    QImage image;
    const QString path = zoneNode->data(0, ZoneText + 1).toString();
    if (!path.isEmpty() && PictureFile::read(path, &image))
        m_picture->setPixmap(
            QPixmap::fromImage(image.scaled(m_picture->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

// Writes the header row and then each answer row as UTF-8 CSV through QSaveFile, so the target
// file is replaced only when commit succeeds. An empty list or a cancelled dialog writes nothing,
// and a name without suffix gets .csv, e.g. run becomes run.csv.
void TF_User4_Loc::save()
{
    if (m_answers->topLevelItemCount() == 0) {
        Dialogs::instance().information(T("F_User4_Loc_NothingToSave"));
        return;
    }
    QString path = Dialogs::instance().saveFile(T("F_User4_Loc_Save"), m_context.folder, T("F_User4_Loc_CsvFilter"));
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".csv");
    QSaveFile file(path);
    bool ok = file.open(QIODevice::WriteOnly | QIODevice::Text);
    if (ok) {
        QStringList header;
        for (int c = 0; c < m_answers->columnCount(); ++c)
            header << csvField(m_answers->headerItem()->text(c));
        QString text = header.join(QLatin1Char(',')) + QLatin1Char('\n');
        for (int i = 0; i < m_answers->topLevelItemCount(); ++i) {
            QStringList cells;
            for (int c = 0; c < m_answers->columnCount(); ++c)
                cells << csvField(m_answers->topLevelItem(i)->text(c));
            text += cells.join(QLatin1Char(',')) + QLatin1Char('\n');
        }
        ok = file.write(text.toUtf8()) >= 0 && file.commit();
    }
    // Both an open failure and a write or commit failure end here, shown with the file's error
    // text.
    if (!ok)
        Dialogs::instance().warning(T("F_User4_Loc_NotSaved").arg(QDir::toNativeSeparators(path), file.errorString()));
}

// Lists only the direct children of block nodes, in tree order; findUser and step index into this
// flat list.
QList<QTreeWidgetItem *> TF_User4_Loc::userNodes() const
{
    QList<QTreeWidgetItem *> nodes;
    for (int b = 0; b < m_tree->topLevelItemCount(); ++b) {
        QTreeWidgetItem *block = m_tree->topLevelItem(b);
        for (int u = 0; u < block->childCount(); ++u)
            nodes << block->child(u);
    }
    return nodes;
}

bool TF_User4_Loc::findUser(const QString &text)
{
    const QList<QTreeWidgetItem *> nodes = userNodes();
    if (nodes.isEmpty() || text.isEmpty())
        return false;
    // From the node after the selected one, wrapping to the first.
    QTreeWidgetItem *current = m_tree->currentItem();
    // indexOf gives -1 for no selection or a block node, so from starts at 0; e.g. with three
    // users and the second selected, from is 2 and the search visits 2, 0, 1, ending on the
    // selected node itself.
    qsizetype from = nodes.indexOf(current) + 1;
    // For a block node the search starts at its first user instead; a block with no users leaves
    // from at the list size, which the modulo turns into the first node.
    if (current && current->data(0, Kind).toInt() == BlockNode) {
        from = 0;
        while (from < nodes.size() && nodes[from]->parent() != current)
            ++from;
    }
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        QTreeWidgetItem *node = nodes[(from + i) % nodes.size()];
        if (node->text(0).contains(text, Qt::CaseInsensitive)) {
            m_tree->setCurrentItem(node);
            m_tree->scrollToItem(node);
            return true;
        }
    }
    return false;
}

// Moves the selection one user node along the flat list, stopping at either end without wrapping.
void TF_User4_Loc::step(int direction)
{
    const QList<QTreeWidgetItem *> nodes = userNodes();
    if (nodes.isEmpty())
        return;
    QTreeWidgetItem *current = m_tree->currentItem();
    qsizetype at = nodes.indexOf(current);
    if (at < 0) {
        // From a block node: its first user forward, the last user before it back.
        at = direction > 0 ? -1 : nodes.size();
        if (current)
            for (qsizetype i = 0; i < nodes.size(); ++i)
                if (nodes[i]->parent() == current) {
                    at = direction > 0 ? i - 1 : i;
                    break;
                }
    }
    const qsizetype to = at + direction;
    if (to < 0 || to >= nodes.size())
        return;
    m_tree->setCurrentItem(nodes[to]);
    m_tree->scrollToItem(nodes[to]);
}

// Accept, reject and Escape all come through done; during a run they only request a stop and a
// close, which start performs once the run returns.
void TF_User4_Loc::done(int result)
{
    // Escape during a run: as closing.
    if (m_running) {
        m_stopRequested = true;
        m_closeAfterRun = true;
        return;
    }
    QDialog::done(result);
}

void TF_User4_Loc::closeEvent(QCloseEvent *event)
{
    // The run waits inside this window: it ends first, then the window closes.
    if (m_running) {
        m_stopRequested = true;
        m_closeAfterRun = true;
        // Ignoring the event keeps the window open; start calls close again after the run, when
        // m_running is false.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
