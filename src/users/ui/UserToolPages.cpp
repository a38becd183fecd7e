/*
 * Four User Management tool pages, each working on one block picked from a shared list: users not
 * yet in the central unit, duplicate users, users without a valid profile (with transfer and
 * profile move), and renumbering. UserToolPage gives each page the block list, filled on first
 * show, and the prefix lookup that asks for a block when none is chosen. It also provides error
 * handling through attempt and the usersChanged notice after a write. registerUserToolPages hands
 * each page's factory to UserWindowParts under its object name and a language key.
 */
#include "users/ui/UserToolPages.h"

#include "common/ui/FormKit.h"
#include "common/ui/Icons.h"
#include "frame/Lang.h"
#include "platform/Dialogs.h"
#include "store/engine/Table.h"
#include "transfer/ui/SendWizard.h"
#include "users/UserTools.h"
#include "users/ui/UserToolKit.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString T(const char *key) { return Lang::text(QLatin1String(key)); }

QPushButton *button(const QString &name, const char *key, const QString &icon, QWidget *parent)
{
    auto *b = new QPushButton(Icons::icon(icon), T(key), parent);
    b->setObjectName(name);
    return b;
}

QLabel *label(const QString &name, const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

// The three columns every user list starts with; the profile page appends a fourth.
QStringList userColumns()
{
    return {T("F_User4_COL_NUMBER"), T("F_User4_COL_NAME"), T("F_User4_COL_CODE")};
}

// Number, name and code of each user (and the profile when asked).
void showUsers(QTreeWidget *list, QLabel *count, const QList<UserTools::User> &users, bool withProfile = false)
{
    list->clear();
    for (const UserTools::User &u : users) {
        QStringList cells{u.number, u.name, u.code};
        if (withProfile)
            cells << u.profile;
        auto *item = new QTreeWidgetItem(list, cells);
        item->setIcon(0, Icons::icon(QStringLiteral("user")));
    }
    // The user count goes into the placeholder of the F_User4_COUNT text.
    count->setText(T("F_User4_COUNT").arg(users.size()));
}

void sizeColumns(QTreeWidget *list, const QList<int> &widths)
{
    // Widths apply from column 0 on; columns past the given widths keep the header's own sizing.
    for (int c = 0; c < widths.size(); ++c)
        list->header()->resizeSection(c, widths[c]);
}

} // namespace

// --- the page base ------------------------------------------------------------------

UserToolPage::UserToolPage(const UserWindowContext &context, const QString &objectName, QWidget *parent)
    : QWidget(parent), m_context(context)
{
    setObjectName(objectName);
    m_blocks = UserToolKit::blockList(this);
}

void UserToolPage::showEvent(QShowEvent *event)
{
    // Blocks are read on first show, not in the constructor, so a page never opened never probes
    // tables. The flag keeps later shows from adding them twice.
    if (!m_blocksFilled) {
        m_blocksFilled = true;
        for (const QString &block : UserToolKit::userBlocks(m_context))
            m_blocks->addItem(Icons::icon(QStringLiteral("block")), block);
        // No block is chosen until the user picks one, so every action first goes through
        // chosenPrefix.
        m_blocks->setCurrentIndex(-1);
    }
    QWidget::showEvent(event);
}

// Empty when nothing is chosen; unlike chosenPrefix it shows no message.
QString UserToolPage::chosenBlock() const { return m_blocks->currentIndex() < 0 ? QString() : m_blocks->currentText(); }

QString UserToolPage::chosenPrefix() const
{
    const QString block = chosenBlock();
    // An empty prefix tells callers the message has already been shown, so they just return.
    if (block.isEmpty()) {
        UserToolKit::askForBlock();
        return QString();
    }
    return UserToolKit::prefixOf(m_context, block);
}

QWidget *UserToolPage::blockRow(const QList<QWidget *> &extra)
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label(QStringLiteral("L_BLOCK"), T("F_User4_L_BLOCK"), row));
    // m_blocks moves into this row's layout, so each page builds its block row once.
    layout->addWidget(m_blocks);
    for (QWidget *w : extra)
        layout->addWidget(w);
    layout->addStretch(1);
    return row;
}

void UserToolPage::usersChanged() const
{
    // The callback is optional; without it the notice is dropped.
    if (m_context.usersChanged)
        m_context.usersChanged();
}

bool UserToolPage::attempt(const std::function<void()> &work)
{
    try {
        // The wait cursor is released before the error is reported, since `wait` ends with the try
        // block. A false result leaves whatever work assigned before the throw. The search pages
        // ignore it and show the list as it stands, empty on failure.
        FormKit::WaitCursor wait;
        work();
        return true;
    } catch (const std::exception &error) {
        FormKit::reportError(error);
        return false;
    }
}

// --- users not in system ----------------------------------------------------------------

UsersNotInSystemPage::UsersNotInSystemPage(const UserWindowContext &context, QWidget *parent)
    : UserToolPage(context, QStringLiteral("TS_NOT_SYSTEM"), parent)
{
    auto *searchButton = button(QStringLiteral("B_SEARCH"), "F_User4_B_SEARCH", QStringLiteral("user"), this);
    auto *info = label(QStringLiteral("L_INFO"), T("F_User4_NOT_SYSTEM_INFO"), this);
    info->setWordWrap(true);
    m_list = UserToolKit::list(QStringLiteral("Lista_NOT_SYSTEM"), userColumns(), this);
    sizeColumns(m_list, {90, 160});
    m_count = label(QStringLiteral("L_COUNT"), QString(), this);
    m_send = button(QStringLiteral("B_SEND_USR"), "F_User4_B_SEND_USR", QStringLiteral("central_unit"), this);
    // Hidden until a search finds users that can be sent.
    m_send->hide();

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_count, 1);
    bottom->addWidget(m_send);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(blockRow({searchButton}));
    layout->addWidget(info);
    layout->addWidget(m_list, 1);
    layout->addLayout(bottom);

    connect(searchButton, &QPushButton::clicked, this, &UsersNotInSystemPage::search);
    // activated fires only on a user's choice, not on the programmatic setCurrentIndex in
    // showEvent, so filling the list starts no search.
    connect(m_blocks, &QComboBox::activated, this, &UsersNotInSystemPage::search);
    connect(m_send, &QPushButton::clicked, this, &UsersNotInSystemPage::sendUserList);
}

void UsersNotInSystemPage::search()
{
    const QString prefix = chosenPrefix();
    if (prefix.isEmpty())
        return;
    QList<UserTools::User> users;
    attempt([&] { users = UserTools::notInSystem(m_context.folder, prefix); });
    showUsers(m_list, m_count, users);
    // The send needs the program's state; without it there is nothing to
    // offer.
    m_send->setVisible(!users.isEmpty() && m_context.state);
}

void UsersNotInSystemPage::sendUserList()
{
    // The wizard takes the block name rather than the prefix, so the block is checked here instead
    // of through chosenPrefix.
    const QString block = chosenBlock();
    if (block.isEmpty()) {
        UserToolKit::askForBlock();
        return;
    }
    if (!m_context.state)
        return;
    // A send gives the users it wrote their memory positions.
    if (SendWizard::start(*m_context.state, m_context.installation, block, QStringLiteral("USR"), window()))
        usersChanged();
    // The search runs again whatever the wizard returned, so the list shows the block as it is
    // after the wizard.
    search();
}

// --- duplicates ----------------------------------------------------------------------------

DuplicateUsersPage::DuplicateUsersPage(const UserWindowContext &context, QWidget *parent)
    : UserToolPage(context, QStringLiteral("TS_DUPLICATES"), parent)
{
    auto *searchButton = button(QStringLiteral("B_SEARCH"), "F_User4_B_SEARCH", QStringLiteral("user"), this);
    auto *fields = new QGroupBox(T("F_User4_DUP_FIELD"), this);
    fields->setObjectName(QStringLiteral("RG_FIELD"));
    m_field = new QButtonGroup(this);
    auto *fieldLayout = new QHBoxLayout(fields);
    const struct {
        const char *name;
        QString caption;
        UserTools::Field field;
    } choices[] = {{"RB_NAME", T("F_User4_DUP_NAME"), UserTools::Field::Name},
                   {"RB_CODE", T("F_User4_DUP_CODE"), UserTools::Field::Code},
                   {"RB_NUMBER", T("F_User4_DUP_NUMBER"), UserTools::Field::Number}};
    for (const auto &[name, caption, field] : choices) {
        auto *radio = new QRadioButton(caption, fields);
        radio->setObjectName(QLatin1String(name));
        // Each radio's id is its UserTools::Field value, so checkedId() converts straight back to
        // a Field in search.
        m_field->addButton(radio, int(field));
        fieldLayout->addWidget(radio);
    }
    // Name is checked from the start, so checkedId() never gives -1.
    m_field->button(int(UserTools::Field::Name))->setChecked(true);
    fieldLayout->addStretch(1);
    m_list = UserToolKit::list(QStringLiteral("Lista_DUPLICATES"), userColumns(), this);
    sizeColumns(m_list, {90, 160});
    m_count = label(QStringLiteral("L_COUNT"), QString(), this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(blockRow({searchButton}));
    layout->addWidget(fields);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_count);

    connect(searchButton, &QPushButton::clicked, this, &DuplicateUsersPage::search);
    connect(m_blocks, &QComboBox::activated, this, &DuplicateUsersPage::search);
    connect(m_field, &QButtonGroup::idClicked, this, [this] {
        // Switching the field before a block is chosen starts no search and so shows no "choose a
        // block" message.
        if (!chosenBlock().isEmpty())
            search();
    });
}

void DuplicateUsersPage::search()
{
    const QString prefix = chosenPrefix();
    if (prefix.isEmpty())
        return;
    QList<UserTools::User> users;
    attempt([&] { users = UserTools::duplicates(m_context.folder, prefix, UserTools::Field(m_field->checkedId())); });
    showUsers(m_list, m_count, users);
}

// --- users without a valid profile ------------------------------------------------------

InvalidProfilePage::InvalidProfilePage(const UserWindowContext &context, QWidget *parent)
    : UserToolPage(context, QStringLiteral("TS_PROFILES"), parent)
{
    auto *searchButton = button(QStringLiteral("B_SEARCH"), "F_User4_B_SEARCH", QStringLiteral("user"), this);
    m_list = UserToolKit::list(QStringLiteral("Lista_PROFILES"), userColumns() << T("F_User4_COL_PROFILE"), this);
    sizeColumns(m_list, {90, 160, 110});
    m_count = label(QStringLiteral("L_COUNT"), QString(), this);

    auto profileList = [this](const char *name) {
        auto *list = new QComboBox(this);
        list->setObjectName(QLatin1String(name));
        list->setMinimumContentsLength(18);
        return list;
    };
    auto *transferBox = new QGroupBox(T("F_User4_TRANSFER_BOX"), this);
    transferBox->setObjectName(QStringLiteral("GB_TRANSFER"));
    m_transferTo = profileList("CB_TRANSFER_TO");
    m_transfer = button(QStringLiteral("B_TRANSFER"), "F_User4_B_TRANSFER", QStringLiteral("profile"), transferBox);
    // Enabled only once a search has found users without a valid profile.
    m_transfer->setEnabled(false);
    auto *transferLayout = new QHBoxLayout(transferBox);
    transferLayout->addWidget(label(QStringLiteral("L_TRANSFER_TO"), T("F_User4_L_TO_PROFILE"), transferBox));
    transferLayout->addWidget(m_transferTo);
    transferLayout->addWidget(m_transfer);
    transferLayout->addStretch(1);

    auto *moveBox = new QGroupBox(T("F_User4_MOVE_BOX"), this);
    moveBox->setObjectName(QStringLiteral("GB_MOVE"));
    m_moveFrom = profileList("CB_MOVE_FROM");
    m_moveTo = profileList("CB_MOVE_TO");
    auto *move = button(QStringLiteral("B_MOVE"), "F_User4_B_MOVE", QStringLiteral("profile"), moveBox);
    auto *moveLayout = new QGridLayout(moveBox);
    moveLayout->addWidget(label(QStringLiteral("L_MOVE_FROM"), T("F_User4_L_FROM_PROFILE"), moveBox), 0, 0);
    moveLayout->addWidget(m_moveFrom, 0, 1);
    moveLayout->addWidget(label(QStringLiteral("L_MOVE_TO"), T("F_User4_L_TO_PROFILE"), moveBox), 1, 0);
    moveLayout->addWidget(m_moveTo, 1, 1);
    moveLayout->addWidget(move, 1, 2);
    moveLayout->setColumnStretch(3, 1);

    m_status = label(QStringLiteral("L_STATUS"), QString(), this);
    m_status->setWordWrap(true);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(blockRow({searchButton}));
    layout->addWidget(m_list, 1);
    layout->addWidget(m_count);
    layout->addWidget(transferBox);
    layout->addWidget(moveBox);
    layout->addWidget(m_status);

    connect(searchButton, &QPushButton::clicked, this, &InvalidProfilePage::search);
    connect(m_blocks, &QComboBox::activated, this, [this] {
        // The status line speaks of the previous block, so it is cleared before the new search.
        m_status->clear();
        search();
    });
    connect(m_transfer, &QPushButton::clicked, this, &InvalidProfilePage::transfer);
    connect(move, &QPushButton::clicked, this, &InvalidProfilePage::moveProfile);
}

// All three lists are refilled from the chosen block's profiles table on every search, since a
// transfer or move must use that block's profiles. If the table cannot be read, the error is
// reported and the lists stay empty.
void InvalidProfilePage::fillProfiles()
{
    for (QComboBox *list : {m_transferTo, m_moveFrom, m_moveTo})
        list->clear();
    // Called only from search, after chosenPrefix has found a block.
    const QString prefix = UserToolKit::prefixOf(m_context, chosenBlock());
    attempt([&] {
        Table profiles(m_context.folder, prefix + QStringLiteral("_Profiles.db"));
        profiles.open();
        for (profiles.first(); !profiles.eof(); profiles.next()) {
            const int number = int(profiles.integer(QStringLiteral("NUMERO_PERFIL")));
            // The text is the number right-aligned in three characters, then the description; for
            // example, profile 7 "Staff" reads "  7 Staff". The number itself goes into the item's
            // data.
            const QString text = QStringLiteral("%1 %2").arg(number, 3).arg(profiles.text(QStringLiteral("DESCRIPCION")));
            for (QComboBox *list : {m_transferTo, m_moveFrom, m_moveTo})
                list->addItem(Icons::icon(QStringLiteral("profile")), text, number);
        }
    });
    // No profile is preselected; transfer and move refuse to run until one is chosen.
    for (QComboBox *list : {m_transferTo, m_moveFrom, m_moveTo})
        list->setCurrentIndex(-1);
}

void InvalidProfilePage::search()
{
    const QString prefix = chosenPrefix();
    if (prefix.isEmpty())
        return;
    fillProfiles();
    QList<UserTools::User> users;
    attempt([&] { users = UserTools::withoutValidProfile(m_context.folder, prefix); });
    showUsers(m_list, m_count, users, true);
    m_transfer->setEnabled(!users.isEmpty());
}

void InvalidProfilePage::showMoved(int users, const QComboBox *to)
{
    // trimmed() drops the padding in front of the three-character number. The status set here
    // survives the search below, because only choosing a block clears it.
    m_status->setText(T("F_User4_MOVED").arg(users).arg(to->currentText().trimmed()));
    // The search below refills the profile lists, which also clears their choices.
    if (users > 0)
        usersChanged();
    search();
}

void InvalidProfilePage::transfer()
{
    const QString prefix = chosenPrefix();
    if (prefix.isEmpty())
        return;
    if (m_transferTo->currentIndex() < 0) {
        Dialogs::instance().information(T("F_User4_CHOOSE_PROFILE"));
        return;
    }
    int moved = 0;
    if (attempt([&] {
            // The target is the profile number kept in the item's data, not its text.
            moved = UserTools::transferInvalidProfiles(m_context.folder, prefix, m_transferTo->currentData().toInt());
        }))
        showMoved(moved, m_transferTo);
}

void InvalidProfilePage::moveProfile()
{
    const QString prefix = chosenPrefix();
    if (prefix.isEmpty())
        return;
    if (m_moveFrom->currentIndex() < 0 || m_moveTo->currentIndex() < 0) {
        Dialogs::instance().information(T("F_User4_CHOOSE_PROFILE"));
        return;
    }
    // Moving a profile's users onto itself would only take them out of the
    // central unit's reckoning.
    if (m_moveFrom->currentData() == m_moveTo->currentData()) {
        Dialogs::instance().information(T("F_User4_SAME_PROFILE"));
        return;
    }
    int moved = 0;
    if (attempt([&] {
            moved = UserTools::moveProfile(m_context.folder, prefix, m_moveFrom->currentData().toInt(),
                                           m_moveTo->currentData().toInt());
        }))
        showMoved(moved, m_moveTo);
}

// --- reassign user numbers --------------------------------------------------------------

RenumberUsersPage::RenumberUsersPage(const UserWindowContext &context, QWidget *parent)
    : UserToolPage(context, QStringLiteral("TS_RENUMBER"), parent)
{
    auto *goButton = button(QStringLiteral("B_GO"), "F_User4_B_GO", QStringLiteral("ok"), this);
    m_list = UserToolKit::list(QStringLiteral("Lista_RENUMBER"),
                               {T("F_User4_COL_NUMBER"), T("F_User4_COL_NEW"), T("F_User4_COL_NAME"),
                                T("F_User4_COL_CODE"), T("F_User4_COL_TYPE"), T("F_User4_COL_PROFILE")},
                               this);
    // Five widths for six columns; the profile column keeps the header's own sizing.
    sizeColumns(m_list, {70, 70, 150, 100, 110});
    auto *note = label(QStringLiteral("L_NOTE"), T("F_User4_RENUMBER_NOTE"), this);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: #a00000; font-weight: bold;"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(blockRow({goButton}));
    layout->addWidget(m_list, 1);
    layout->addWidget(note);

    connect(goButton, &QPushButton::clicked, this, &RenumberUsersPage::go);
}

void RenumberUsersPage::go()
{
    const QString prefix = chosenPrefix();
    if (prefix.isEmpty())
        return;
    // Every user of the block changes number: asked first.
    if (!Dialogs::instance().confirm(T("F_User4_RENUMBER_ASK1").arg(chosenBlock()) + QLatin1Char('\n')
                                     + T("F_User4_RENUMBER_ASK2")))
        return;
    QList<UserTools::Renumbered> done;
    // On failure the list keeps what it showed before and no notice is sent.
    if (!attempt([&] { done = UserTools::renumber(m_context.folder, prefix); }))
        return;
    m_list->clear();
    // An empty result shows one row with the F_User4_AVOID text and sends no notice, since no user
    // changed.
    if (done.isEmpty()) {
        new QTreeWidgetItem(m_list, {T("F_User4_AVOID")});
        return;
    }
    for (const UserTools::Renumbered &r : done) {
        auto *item = new QTreeWidgetItem(m_list, {r.oldNumber, r.newNumber, r.name, r.code, r.codeKind, r.profile});
        item->setIcon(0, Icons::icon(QStringLiteral("user")));
    }
    // Sent once for the whole renumbering, after the list is filled.
    usersChanged();
}

// --- registration -------------------------------------------------------------------

void registerUserToolPages()
{
    using UserWindowParts::addPage;
    // Each page is registered under the same object name its constructor gives it, paired with the
    // language key of its caption and a factory that builds it for a context.
    addPage({QStringLiteral("TS_NOT_SYSTEM"), QStringLiteral("F_User4_TS_NOT_SYSTEM"),
             [](const UserWindowContext &c, QWidget *parent) { return new UsersNotInSystemPage(c, parent); }});
    addPage({QStringLiteral("TS_DUPLICATES"), QStringLiteral("F_User4_TS_DUPLICATES"),
             [](const UserWindowContext &c, QWidget *parent) { return new DuplicateUsersPage(c, parent); }});
    addPage({QStringLiteral("TS_PROFILES"), QStringLiteral("F_User4_TS_PROFILES"),
             [](const UserWindowContext &c, QWidget *parent) { return new InvalidProfilePage(c, parent); }});
    addPage({QStringLiteral("TS_RENUMBER"), QStringLiteral("F_User4_TS_RENUMBER"),
             [](const UserWindowContext &c, QWidget *parent) { return new RenumberUsersPage(c, parent); }});
}
