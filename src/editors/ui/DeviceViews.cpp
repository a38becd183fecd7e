/*
 * Builds what the relay and sensor windows share: a ten-by-ten map of one group's numbers, a usage
 * listing page, a grid that keeps a Table's current row and its selection in step, and the window
 * that combines them with a group tree and a button row. showMap reads the numbers in use for a
 * group and hands them to the map; the map's "who is using" request goes to showUsersOf with the
 * window's work folder and block prefix. Closing the window through done starts the send wizard's
 * after-edit prompt for the window's send kind, only on the first close.
 */
#include "editors/ui/DeviceViews.h"

#include "common/ui/FormKit.h"
#include "editors/ui/F_Rele_Desc.h"
#include "frame/Lang.h"
#include "frame/ProgramState.h"
#include "platform/Dialogs.h"
#include "store/SharedTables.h"
#include "store/TableFamilies.h"
#include "store/engine/EngineError.h"
#include "store/engine/Table.h"
#include "store/ui/TableModel.h"
#include "transfer/ui/SendWizard.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHeaderView>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

DeviceMap::DeviceMap(UsageListing::Side side, QWidget *parent) : QWidget(parent), m_side(side)
{
    setObjectName(QStringLiteral("MAP"));
    auto *grid = new QGridLayout(this);
    grid->setSpacing(2);
    m_buttons = new QButtonGroup(this);
    // An exclusive group keeps at most one number checked at a time.
    m_buttons->setExclusive(true);
    for (int units = 0; units < 10; ++units)
        grid->addWidget(new QLabel(QString::number(units), this), 0, units + 1, Qt::AlignCenter);
    for (int tens = 0; tens < 10; ++tens) {
        grid->addWidget(new QLabel(QString::number(tens), this), tens + 1, 0, Qt::AlignCenter);
        for (int units = 0; units < 10; ++units) {
            auto *b = new QToolButton(this);
            b->setObjectName(QStringLiteral("R%1%2").arg(tens).arg(units));
            b->setCheckable(true);
            b->setAutoRaise(true);
            b->setFixedSize(30, 24);
            b->setContextMenuPolicy(Qt::CustomContextMenu);
            // The id and the cell index are tens * 10 + units, so row 3, column 7 is cell 37.
            m_buttons->addButton(b, tens * 10 + units);
            grid->addWidget(b, tens + 1, units + 1);
            m_cells[tens * 10 + units] = b;
            // Pressing shows the full number (the tooltip, group plus two figures) in the label
            // and a click makes it the current one; m_shown is assigned after the loop, and these
            // handlers only run later on user input.
            connect(b, &QToolButton::pressed, this, [this, b] { m_shown->setText(b->toolTip()); });
            connect(b, &QToolButton::clicked, this, [this, b] { m_current = b->toolTip(); });
            // A right-click also makes the number current and checks it; whoIsUsing is emitted
            // only when "Who is using" is chosen, and Cancel or dismissing the menu does nothing.
            connect(b, &QWidget::customContextMenuRequested, this, [this, b](const QPoint &pos) {
                m_current = b->toolTip();
                b->setChecked(true);
                QMenu menu(this);
                QAction *who = menu.addAction(Lang::text(QStringLiteral("DEV_Who_Using"), QStringLiteral("Who is using ...")));
                menu.addAction(Lang::text(QStringLiteral("DEV_Menu_Cancel"), QStringLiteral("Cancel")));
                if (menu.exec(b->mapToGlobal(pos)) == who)
                    emit whoIsUsing(m_current);
            });
        }
    }
    m_shown = new QLabel(this);
    m_shown->setObjectName(QStringLiteral("L_NUMBER"));
    grid->addWidget(m_shown, 11, 0, 1, 11);
}

void DeviceMap::showGroup(const QString &group, const QSet<QString> &used)
{
    m_group = group;
    m_current.clear();
    m_shown->clear();
    // In an exclusive group the checked button cannot be unchecked, so exclusivity is lifted while
    // every cell is cleared and restored afterwards.
    m_buttons->setExclusive(false);
    for (int i = 0; i < 100; ++i) {
        QToolButton *b = m_cells[i];
        // Cell 7 gives "07", the form the used set holds; with group "1" its tooltip and full
        // number become "107".
        const QString two = QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
        const bool mark = used.contains(two);
        b->setChecked(false);
        b->setToolTip(group + two);
        // Used numbers get a bold red dot and the "used" property that isMarked reads; unused ones
        // get a plain dot and lose any earlier style.
        b->setText(mark ? QStringLiteral("●") : QStringLiteral("·"));
        b->setProperty("used", mark);
        b->setStyleSheet(mark ? QStringLiteral("QToolButton{color:#c00000;font-weight:bold;}") : QString());
    }
    m_buttons->setExclusive(true);
}

// tens and units are each 0..9, giving an index of 0..99 into m_cells.
QToolButton *DeviceMap::cell(int tens, int units) const { return m_cells[tens * 10 + units]; }

bool DeviceMap::isMarked(int tens, int units) const { return cell(tens, units)->property("used").toBool(); }

// --- usage listing ---------------------------------------------------------------

UsageView::UsageView(UsageListing::Side side, const QString &folder, const QString &prefix, Groups definedGroups,
                     QWidget *parent)
    : QWidget(parent), m_side(side), m_folder(folder), m_prefix(prefix), m_groups(std::move(definedGroups))
{
    setObjectName(QStringLiteral("SETTINGS"));
    auto *v = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    // The relay and sensor sides look up different caption keys for this button.
    auto *viewButton = new QPushButton(side == UsageListing::Side::Relays
                                           ? Lang::text(QStringLiteral("DEV_View"), QStringLiteral("View"))
                                           : Lang::text(QStringLiteral("DEV_Wiew"), QStringLiteral("Wiew")),
                                       this);
    viewButton->setObjectName(QStringLiteral("B_VIEW"));
    auto *order = new QGroupBox(Lang::text(QStringLiteral("DEV_Order_By"), QStringLiteral("Order by")), this);
    auto *orderLayout = new QHBoxLayout(order);
    m_byDevice = new QRadioButton(Lang::text(QStringLiteral("DEV_Order_Device"), QStringLiteral("Device")), order);
    m_byDevice->setObjectName(QStringLiteral("RB_DEVICE"));
    m_byComponent = new QRadioButton(Lang::text(QStringLiteral("DEV_Order_Component"), QStringLiteral("Component")), order);
    m_byComponent->setObjectName(QStringLiteral("RB_COMPONENT"));
    m_byDevice->setChecked(true);
    orderLayout->addWidget(m_byDevice);
    orderLayout->addWidget(m_byComponent);
    auto *note = new QLabel(Lang::text(QStringLiteral("DEV_Order_Note"), QStringLiteral("(the query ordered by Device detects repetitions)")),
                            this);
    top->addWidget(viewButton);
    top->addWidget(order);
    top->addWidget(note, 1);
    v->addLayout(top);
    m_output = new QTextEdit(this);
    m_output->setObjectName(QStringLiteral("MEMO_VIEW"));
    m_output->setReadOnly(true);
    v->addWidget(m_output, 1);
    connect(viewButton, &QPushButton::clicked, this, &UsageView::view);
}

void UsageView::setOrder(UsageListing::Order order)
{
    (order == UsageListing::Order::Device ? m_byDevice : m_byComponent)->setChecked(true);
}

void UsageView::view()
{
    using namespace UsageListing;
    // The order comes from whichever radio button is checked; Device is checked at construction.
    const Order order = m_byDevice->isChecked() ? Order::Device : Order::Component;
    Listing listing;
    try {
        // The defined groups are asked for on every view, so the listing follows the tree as it is
        // now; on an error the report is shown and the earlier output is left as it was.
        listing = build(read(m_folder, m_prefix, m_side, order), m_groups(), order);
    } catch (const EngineError &e) {
        FormKit::reportError(e);
        return;
    }
    // Each line is HTML-escaped, and repetitions flagged red are wrapped in a bold red span.
    const auto html = [](const Line &line) {
        const QString text = line.text.toHtmlEscaped();
        return line.red ? QStringLiteral("<span style=\"color:#c00000;font-weight:bold\">%1</span>").arg(text) : text;
    };
    QStringList lines;
    lines << QStringLiteral("<b>%1</b>").arg(Lang::text(QStringLiteral("DEV_Device_Settings"), QStringLiteral("Device Settings :")).toHtmlEscaped());
    for (const Line &line : std::as_const(listing.defined))
        lines << html(line);
    lines << QStringLiteral("   -----------------------------");
    lines << QStringLiteral("<b>%1</b>").arg(Lang::text(QStringLiteral("DEV_Not_Defined_Groups"), QStringLiteral("Not defined groups")).toHtmlEscaped());
    for (const Line &line : std::as_const(listing.undefined))
        lines << html(line);
    // Wrapping everything in pre keeps the listing's spacing and column alignment.
    m_output->setHtml(QStringLiteral("<pre>") + lines.join(QLatin1Char('\n')) + QStringLiteral("</pre>"));
}

void showUsersOf(UsageListing::Side side, const QString &folder, const QString &prefix, const QString &number)
{
    // An empty number, as before any cell was clicked, shows no dialog.
    if (number.isEmpty())
        return;
    QStringList lines;
    try {
        // Each row becomes its usage kind's text followed by the item number that uses it.
        for (const UsageListing::UsageRow &row : UsageListing::usersOf(folder, prefix, side, number))
            lines << SharedTables::usageKindText(row.kind) + QStringLiteral(" Number : ") + row.who;
    } catch (const EngineError &e) {
        FormKit::reportError(e);
        return;
    }
    // A number that nothing uses still gets a dialog, saying so.
    if (lines.isEmpty())
        lines << Lang::text(QStringLiteral("DEV_Not_Used"), QStringLiteral("Not used"));
    Dialogs::instance().information(number + QStringLiteral(":\n") + lines.join(QLatin1Char('\n')));
}

QTableView *recordGrid(TableModel *model, QWidget *parent)
{
    auto *grid = new QTableView(parent);
    grid->setObjectName(QStringLiteral("GRID"));
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    // Selection drives the model only when the row differs from its current row, which stops the
    // two connections below from echoing each other.
    QObject::connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, grid,
                     [model](const QModelIndex &index) {
                         if (index.isValid() && index.row() != model->currentRow())
                             model->setCurrentRow(index.row());
                     });
    // A row of -1 (no current record) leaves the grid's selection untouched.
    QObject::connect(model, &TableModel::currentRowChanged, grid, [grid](int row) {
        if (row >= 0)
            grid->selectRow(row);
    });
    return grid;
}

// --- the relay and sensor windows ---------------------------------------------------

DeviceWindow::DeviceWindow(ProgramState &state, const QString &installation, const QString &block, const Setup &setup,
                           QWidget *parent)
    : QDialog(parent), m_state(state), m_installation(installation), m_block(block), m_setup(setup)
{
    // The form name from the setup becomes the object name, and the block is appended to the
    // title.
    setObjectName(setup.form);
    setWindowTitle(setup.title + QStringLiteral(" - ") + block);
    resize(860, 560);

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("TREE"));
    m_tree->setHeaderHidden(true);
    m_tree->setMaximumWidth(280);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PAGES"));
    m_list = new QTreeWidget(m_pages);
    m_list->setObjectName(QStringLiteral("LIST_GROUPS"));
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels(setup.columns);
    m_list->header()->resizeSection(1, 180);
    m_map = new DeviceMap(setup.side, m_pages);
    // The defined groups are the groups that have a node in the tree.
    m_usage = new UsageView(setup.side, state.workFolder, prefix(), [this] {
        QSet<QString> groups;
        QList<QTreeWidgetItem *> pending;
        for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
            pending << m_tree->topLevelItem(i);
        while (!pending.isEmpty()) {
            QTreeWidgetItem *item = pending.takeLast();
            const QString group = item->data(0, kGroupRole).toString();
            if (!group.isEmpty())
                groups.insert(group);
            for (int i = 0; i < item->childCount(); ++i)
                pending << item->child(i);
        }
        return groups;
    }, m_pages);
    m_pages->addTab(m_list, Lang::text(QStringLiteral("DEV_Page_General"), QStringLiteral("General")));
    m_pages->addTab(m_map, Lang::text(QStringLiteral("DEV_Page_Map"), QStringLiteral("Map")));
    m_pages->addTab(m_usage, Lang::text(QStringLiteral("DEV_Page_Settings"), QStringLiteral("Settings")));

    m_buttons = new QHBoxLayout;
    m_buttons->addStretch();
    auto *close = new QPushButton(setup.closeCaption, this);
    close->setObjectName(QStringLiteral("B_CLOSE"));
    // Close only accepts; the send prompt is started from done.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    m_buttons->addWidget(close);

    auto *body = new QHBoxLayout;
    body->addWidget(m_tree);
    body->addWidget(m_pages, 1);
    auto *v = new QVBoxLayout(this);
    v->addLayout(body, 1);
    v->addLayout(m_buttons);
    connect(m_map, &DeviceMap::whoIsUsing, this,
            [this](const QString &number) { showUsersOf(m_setup.side, m_state.workFolder, prefix(), number); });
}

QPushButton *DeviceWindow::addButton(const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, this);
    b->setObjectName(QLatin1String(name));
    // The layout holds the stretch and Close, so the first button goes in at 0 before the stretch;
    // with three items the next goes in at 1, so added buttons line up left in the order added.
    m_buttons->insertWidget(m_buttons->count() - 2, b);
    return b;
}

QString DeviceWindow::prefix() const { return TableFamilies::blockPrefix(m_installation, m_block); }

void DeviceWindow::showMap(const QString &group)
{
    QSet<QString> used;
    try {
        // On a read error the map is still shown, with no numbers marked.
        used = UsageListing::usedInGroup(m_state.workFolder, prefix(), m_setup.side, group);
    } catch (const EngineError &e) {
        FormKit::reportError(e);
    }
    m_map->showGroup(group, used);
    // The Map page is brought to the front for the chosen group.
    m_pages->setCurrentWidget(m_map);
}

void DeviceWindow::editDescriptions()
{
    // Modal editor on the stack; exec runs only when its table opens.
    TF_Rele_Desc editor(m_state, m_installation, m_block, m_setup.side, this);
    if (editor.openTable())
        editor.exec();
}

void DeviceWindow::updateCentralUnit()
{
    // The wizard is parented to this window's parent and shown without waiting.
    SendWizard::open(m_state, m_installation, m_block, m_setup.sendKind, SendWizard::Show::Modeless, parentWidget());
}

void DeviceWindow::done(int result)
{
    // Close, Escape and the window's close button all end in done, possibly more than once; the
    // flag lets the after-edit prompt run only on the first.
    if (!m_closing) {
        m_closing = true;
        SendWizard::afterEdit(m_state, m_installation, m_block, m_setup.sendKind, SendWizard::Show::Modeless,
                              parentWidget());
    }
    QDialog::done(result);
}
