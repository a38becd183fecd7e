/*
 * Maintains the serial port entries kept in the program's settings and chooses which entry serves
 * as the system port and which as the proximity port. TF_Ports shows the same entries in two lists
 * and marks the chosen one in each. Its pop-up actions and buttons change the settings through
 * PortEntries, using three small dialogs for adding, describing and erasing. After most changes it
 * reapplies the program link and refills both lists. Choosing the system port writes the open
 * installation first, and closing the window saves the settings file.
 */
#include "link/ui/F_Ports.h"

#include "common/ui/Icons.h"
#include "frame/Lang.h"
#include "frame/ProgramState.h"
#include "link/InstallationConnection.h"
#include "link/LinkConfig.h"
#include "link/PortEntries.h"
#include "platform/Dialogs.h"
#include "store/engine/EngineError.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString T(const char *key) { return Lang::text(QLatin1String(key)); }

// Builds the OK/Cancel box with translated captions. Cancel rejects here, while accepted is left
// to each caller, so TF_Ports_New can check its input before accepting.
QDialogButtonBox *okCancel(QDialog *dialog)
{
    auto *box = new QDialogButtonBox(dialog);
    QPushButton *ok = box->addButton(Lang::message(QStringLiteral("VALOR_ACEP")), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("B_OK"));
    ok->setDefault(true);
    QPushButton *cancel = box->addButton(Lang::message(QStringLiteral("STAN_CANC_H")), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("B_CANCEL"));
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return box;
}

// Two columns: the port name, then the description. Column 0 holds the name that portNumberOf
// parses, and rows have no tree indentation.
QTreeWidget *portList(const QString &name, QWidget *parent)
{
    auto *list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setRootIsDecorated(false);
    list->setHeaderLabels({T("F_Ports_Lista_columns0_caption"), T("F_Ports_Lista_columns1_caption")});
    // The name column is fixed at 90 pixels; the description takes the rest.
    list->header()->resizeSection(0, 90);
    list->header()->setStretchLastSection(true);
    list->setIconSize(QSize(16, 16));
    list->setMinimumSize(300, 220);
    return list;
}

// A fully transparent pixmap matching the lists' 16x16 icon size.
QPixmap blankIcon()
{
    QPixmap blank(16, 16);
    blank.fill(Qt::transparent);
    return blank;
}

// A null item, such as no current row, yields 0, which every caller here treats as nothing to act
// on; otherwise the number comes from the name in column 0.
int portNumberOf(const QTreeWidgetItem *item) { return item ? PortEntries::numberOf(item->text(0)) : 0; }

} // namespace

// --- TF_Ports_New -----------------------------------------------------------

TF_Ports_New::TF_Ports_New(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Ports_New"));
    setWindowTitle(T("F_Ports_New_Caption"));
    setModal(true);
    m_number = new QComboBox(this);
    m_number->setObjectName(QStringLiteral("CB_COM"));
    m_number->setEditable(false); // a number is chosen, never typed
    // Each item's data holds its number 1..16, which number() returns.
    for (int n = 1; n <= 16; ++n)
        m_number->addItem(QString::number(n), n);
    m_description = new QLineEdit(this);
    m_description->setObjectName(QStringLiteral("E_DESC"));
    m_description->setMaxLength(PortEntries::kDescriptionLength);

    auto *row = new QHBoxLayout;
    auto *com = new QLabel(T("F_Ports_New_Label1_Caption"), this);
    com->setObjectName(QStringLiteral("Label1"));
    row->addWidget(com);
    row->addWidget(m_number);
    row->addStretch(1);
    auto *desc = new QLabel(T("F_Ports_New_Label2_Caption"), this);
    desc->setObjectName(QStringLiteral("Label2"));
    QDialogButtonBox *buttons = okCancel(this);
    connect(buttons, &QDialogButtonBox::accepted, this, &TF_Ports_New::B_OKClick);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(desc);
    layout->addWidget(m_description);
    layout->addWidget(buttons);
    setMinimumWidth(320);
}

void TF_Ports_New::reset()
{
    // Index -1 leaves nothing selected, so number() returns 0 until a number is picked.
    m_number->setCurrentIndex(-1);
    m_description->clear();
}

int TF_Ports_New::number() const { return m_number->currentIndex() < 0 ? 0 : m_number->currentData().toInt(); }
QString TF_Ports_New::description() const { return m_description->text(); }

void TF_Ports_New::B_OKClick()
{
    if (number() == 0)
        return; // nothing chosen yet: the dialog stays
    accept();
}

// --- TF_Ports_Edit ----------------------------------------------------------

TF_Ports_Edit::TF_Ports_Edit(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Ports_Edit"));
    setWindowTitle(T("F_Ports_Edit_Caption"));
    setModal(true);
    auto *label = new QLabel(T("F_Ports_Edit_Label1_Caption"), this);
    label->setObjectName(QStringLiteral("Label1"));
    m_description = new QLineEdit(this);
    m_description->setObjectName(QStringLiteral("E_DESC"));
    m_description->setMaxLength(PortEntries::kDescriptionLength);
    QDialogButtonBox *buttons = okCancel(this);
    // Plain accept: any text, including an empty one, is taken.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_description);
    layout->addWidget(buttons);
    setMinimumWidth(320);
}

QString TF_Ports_Edit::edit(const QString &current)
{
    m_description->setText(current);
    // Selected so that typing replaces the old description.
    m_description->selectAll();
    // Cancel returns current unchanged, so callers can store the result either way.
    return exec() == QDialog::Accepted ? m_description->text() : current;
}

// --- TF_Ports_Erase ---------------------------------------------------------

TF_Ports_Erase::TF_Ports_Erase(ProgramState &state, QWidget *parent) : QDialog(parent), m_state(state)
{
    setObjectName(QStringLiteral("F_Ports_Erase"));
    setWindowTitle(T("F_Ports_Erase_Caption"));
    setModal(true);
    auto *label = new QLabel(T("F_Ports_Erase_Label1_Caption"), this);
    label->setObjectName(QStringLiteral("Label1"));
    m_list = portList(QStringLiteral("Lista1"), this);
    auto *erase = new QPushButton(T("F_Ports_Erase_B_ERASE_Caption"), this);
    erase->setObjectName(QStringLiteral("B_ERASE"));
    connect(erase, &QPushButton::clicked, this, &TF_Ports_Erase::B_ERASEClick);
    auto *close = new QPushButton(Lang::message(QStringLiteral("STAN_CLOSE")), this);
    close->setObjectName(QStringLiteral("B_CLOSE"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(erase);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_list);
    layout->addLayout(buttons);
}

void TF_Ports_Erase::fill()
{
    // Rebuilt from the settings on each use, so it shows entries added since the last time.
    m_list->clear();
    for (const PortEntries::Entry &e : PortEntries::list(m_state.settings))
        new QTreeWidgetItem(m_list, {e.name, e.description});
}

void TF_Ports_Erase::B_ERASEClick()
{
    QTreeWidgetItem *item = m_list->currentItem();
    const int number = portNumberOf(item);
    if (number == 0)
        return;
    // The chosen row is compared by number with the current system and proximity ports, and either
    // one is refused with a warning.
    if (number == PortEntries::numberOf(m_state.settings.sysPort)
        || number == PortEntries::numberOf(m_state.settings.proxPort)) {
        Dialogs::instance().warning(T("F_Ports_Erase_MENSA00"));
        return;
    }
    // The question joins MENSA01, the port name and its description in the form
    // "name-description?".
    const QString question = T("F_Ports_Erase_MENSA01") + QLatin1Char(' ') + item->text(0) + QLatin1Char('-')
                             + item->text(1) + QLatin1Char('?');
    if (!Dialogs::instance().confirm(question))
        return;
    // The row goes only when PortEntries reports the entry erased, so list and settings stay in
    // step.
    if (PortEntries::erase(m_state.settings, number) == PortEntries::EraseResult::Erased)
        delete item;
}

// --- TF_Ports ---------------------------------------------------------------

TF_Ports::TF_Ports(ProgramState &state, QWidget *parent) : QDialog(parent), m_state(state)
{
    setObjectName(QStringLiteral("F_Ports"));
    setWindowTitle(T("F_Ports_Caption"));
    setWindowIcon(Icons::icon(QStringLiteral("serial_port")));

    auto *icon = new QLabel(this);
    icon->setPixmap(Icons::pixmap(QStringLiteral("serial_port"), 32));
    auto *instCaption = new QLabel(T("F_Ports_Label1_Caption"), this);
    instCaption->setObjectName(QStringLiteral("Label1"));
    m_installation = new QLabel(this);
    m_installation->setObjectName(QStringLiteral("L_INST"));
    QFont bold = m_installation->font();
    bold.setBold(true);
    m_installation->setFont(bold);
    auto *head = new QHBoxLayout;
    head->addWidget(icon);
    head->addWidget(instCaption);
    head->addWidget(m_installation, 1);

    m_lista1 = portList(QStringLiteral("Lista1"), this);
    m_lista2 = portList(QStringLiteral("Lista2"), this);
    // Adds a named pop-up action to a list; slot may be a member function or a lambda, and either
    // is connected on this window.
    auto action = [this](QTreeWidget *list, const char *name, const char *key, auto slot) {
        auto *a = new QAction(T(key), list);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, slot);
        list->addAction(a);
    };
    // ActionsContextMenu shows each list's added actions as its right-click menu, and they act on
    // the list's current row.
    m_lista1->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_lista2->setContextMenuPolicy(Qt::ActionsContextMenu);
    action(m_lista1, "Stablishsystemport1", "F_Ports_Stablishsystemport1_Caption", &TF_Ports::Stablishsystemport1Click);
    action(m_lista1, "Changedescription1", "F_Ports_Changedescription1_Caption", [this] { changeDescription(m_lista1); });
    action(m_lista2, "Stablishproximityport1", "F_Ports_Stablishproximityport1_Caption",
           &TF_Ports::Stablishproximityport1Click);
    // Both description actions share one caption key.
    action(m_lista2, "Changedescription2", "F_Ports_Changedescription1_Caption", [this] { changeDescription(m_lista2); });

    auto group = [this](const char *name, const char *key, QTreeWidget *list) {
        auto *box = new QGroupBox(T(key), this);
        box->setObjectName(QLatin1String(name));
        auto *l = new QVBoxLayout(box);
        l->addWidget(list);
        return box;
    };
    auto *lists = new QHBoxLayout;
    lists->addWidget(group("GroupBox1", "F_Ports_GroupBox1_Caption", m_lista1));
    lists->addWidget(group("GroupBox2", "F_Ports_GroupBox2_Caption", m_lista2));

    auto *add = new QPushButton(Icons::icon(QStringLiteral("nav_new")), T("F_Ports_B_ADD_Caption"), this);
    add->setObjectName(QStringLiteral("B_ADD"));
    connect(add, &QPushButton::clicked, this, &TF_Ports::B_ADDClick);
    auto *erase = new QPushButton(Icons::icon(QStringLiteral("nav_delete")), T("F_Ports_B_ERASE_Caption"), this);
    erase->setObjectName(QStringLiteral("B_ERASE"));
    connect(erase, &QPushButton::clicked, this, &TF_Ports::B_ERASEClick);
    auto *close = new QPushButton(Lang::message(QStringLiteral("STAN_CLOSE")), this);
    close->setObjectName(QStringLiteral("B_CLOSE"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(erase);
    buttons->addStretch(1);
    buttons->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addLayout(lists, 1);
    layout->addLayout(buttons);

    // The sub-dialogs are created once and reused; TF_Ports_Erase works on the same ProgramState.
    m_new = new TF_Ports_New(this);
    m_edit = new TF_Ports_Edit(this);
    m_erase = new TF_Ports_Erase(state, this);
}

void TF_Ports::showEvent(QShowEvent *event)
{
    QString folder, installation;
    // The label is emptied when current() finds no installation; the lists are refilled on each
    // show, so they follow the settings.
    m_installation->setText(InstallationConnection::current(m_state, &folder, &installation) ? installation : QString());
    fillLists();
    QDialog::showEvent(event);
}

void TF_Ports::done(int result)
{
    // The changes are already in force; the window has no Cancel. Writing
    // them now keeps them when the program does not end normally.
    QString error;
    // A failed save only warns; the window still closes, and the changes stay in memory.
    if (!m_state.saveSettings(&error))
        Dialogs::instance().warning(T("F_Ports_MENSA01") + QLatin1Char(' ') + error);
    QDialog::done(result);
}

void TF_Ports::fillList(QTreeWidget *list, bool system)
{
    list->clear();
    for (const PortEntries::Entry &e : PortEntries::list(m_state.settings)) {
        auto *item = new QTreeWidgetItem(list, {e.name, e.description});
        // Unmarked rows keep the icon's room so the port names line up.
        item->setData(0, Qt::DecorationRole, blankIcon());
        // Only the entry flagged for this list gets the ok icon and becomes the current row; if
        // none is flagged, no row is current.
        if (system ? e.system : e.proximity) {
            item->setIcon(0, Icons::icon(QStringLiteral("ok")));
            list->setCurrentItem(item);
        }
    }
}

void TF_Ports::fillLists()
{
    fillList(m_lista1, true);
    fillList(m_lista2, false);
}

void TF_Ports::portsChanged()
{
    // The program link is reapplied from the changed settings before both lists are refilled.
    ProgramLink::applyState(m_state);
    fillLists();
}

void TF_Ports::Stablishsystemport1Click()
{
    QTreeWidgetItem *item = m_lista1->currentItem();
    // Column 0's text is both parsed for the number and written as the port name.
    const int number = portNumberOf(item);
    if (number == 0)
        return;
    // The installation's table first: when it cannot be written the system
    // port stays as it was, so settings and installation never disagree.
    QString folder, installation;
    // With no installation open, only the settings change.
    if (InstallationConnection::current(m_state, &folder, &installation)) {
        try {
            InstallationConnection::writePort(folder, installation, item->text(0));
        } catch (const EngineError &e) {
            Dialogs::instance().warning(T("F_Ports_MENSA00") + QLatin1Char(' ') + e.text());
            return;
        }
    }
    PortEntries::setSystemPort(m_state.settings, item->text(0));
    portsChanged();
}

void TF_Ports::Stablishproximityport1Click()
{
    QTreeWidgetItem *item = m_lista2->currentItem();
    // A false return from setProximityPort leaves everything as it is, without a refresh.
    if (!item || !PortEntries::setProximityPort(m_state.settings, item->text(0)))
        return;
    portsChanged();
}

void TF_Ports::changeDescription(QTreeWidget *list)
{
    QTreeWidgetItem *item = list->currentItem();
    const int number = portNumberOf(item);
    if (number == 0)
        return;
    // edit() returns the old text on Cancel, so setDescription runs either way and then rewrites
    // the same description.
    PortEntries::setDescription(m_state.settings, number, m_edit->edit(item->text(1)));
    fillLists();
}

void TF_Ports::B_ADDClick()
{
    m_new->reset();
    // number() is nonzero here because B_OKClick accepts only once a number is chosen.
    if (m_new->exec() == QDialog::Accepted)
        PortEntries::add(m_state.settings, m_new->number(), m_new->description());
    // Refreshes even when the dialog was cancelled.
    portsChanged();
}

void TF_Ports::B_ERASEClick()
{
    m_erase->fill();
    m_erase->exec();
    // The erase dialog may have removed several entries before closing, so the link is reapplied
    // and both lists are rebuilt.
    portsChanged();
}
