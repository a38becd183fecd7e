/*
 * A trades dialog that lists the block's access points with their trades periods and the block's
 * users, each with a tick. `rebuild` refills both lists from `TradeRules` when the window is
 * opened, on every window activation and whenever the "All users" choice changes. `save` collects
 * one tick per user, keyed by the hidden AUTO_PK column, and hands them to `TradeRules::save`.
 * Only after that write succeeds does it run the "USR" send wizard and close. `open` is the usual
 * entry: it builds the window, deletes it on close, fills it and shows it.
 */
#include "editors/ui/F_Trade.h"

#include "common/ui/FormKit.h"
#include "frame/Lang.h"
#include "frame/ProgramState.h"
#include "transfer/ui/SendWizard.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Looks up a language text by key and falls back to the given English text when the key has none.
QString T(const char *key, const char *fallback) { return Lang::text(QLatin1String(key), QString::fromUtf8(fallback)); }

// Zero-based index of the sixth header, AUTO_PK (User, Name, Profile, Type, Code, AUTO_PK), so it
// must stay in step with the header list below; `save` reads each user's key from this column.
constexpr int kAutoPkColumn = 5;

} // namespace

// `m_rules` is built in the initialiser list, so its `EditorContext` is filled by an immediately
// invoked lambda that uses the constructor's parameters rather than members.
TF_Trade::TF_Trade(ProgramState &state, const QString &installation, const QString &block, QWidget *parent)
    : QDialog(parent), m_state(state), m_installation(installation), m_block(block), m_rules([&] {
          EditorContext c;
          c.workFolder = state.workFolder;
          c.systemFolder = state.systemFolder;
          c.installation = installation;
          c.block = block;
          return c;
      }())
{
    setObjectName(QStringLiteral("F_Trade"));
    setWindowTitle(QStringLiteral("Trades"));
    auto *layout = new QVBoxLayout(this);
    auto *note = new QLabel(T("F_Trade_NOTE1", "Authorized users can activate the trades time by presenting their")
                                + QLatin1Char('\n')
                                + T("F_Trade_NOTE2", "tag to the access reader during the trades period of time."),
                            this);
    note->setObjectName(QStringLiteral("L_NOTE"));
    layout->addWidget(note);

    m_access = new QTreeWidget(this);
    m_access->setObjectName(QStringLiteral("LISTA_ACCESS"));
    m_access->setRootIsDecorated(false);
    m_access->setHeaderLabels({T("F_Trade_COL_NUMBER", "Number"), T("F_Trade_COL_DESC", "Description"),
                               T("F_Trade_COL_START", "Start"), T("F_Trade_COL_END", "End")});
    // The first column's text is read as the access point number; a non-numeric text gives 0, and
    // nothing happens until an opener has been set.
    connect(m_access, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        if (item && m_openAccess)
            m_openAccess(item->text(0).toInt());
    });
    layout->addWidget(m_access);

    auto *shown = new QGroupBox(QStringLiteral("Users showed"), this);
    shown->setObjectName(QStringLiteral("G_SHOWN"));
    auto *shownRow = new QHBoxLayout(shown);
    m_only = new QRadioButton(QStringLiteral("Only users who can activate trades"), shown);
    m_only->setObjectName(QStringLiteral("R_ONLY"));
    m_only->setChecked(true);
    m_all = new QRadioButton(QStringLiteral("All users"), shown);
    m_all->setObjectName(QStringLiteral("R_ALL"));
    shownRow->addWidget(m_only);
    shownRow->addWidget(m_all);
    // The two buttons share one group box and so exclude each other, which means `m_all` toggles
    // both when it is checked and when "Only" is checked; this single connection covers both
    // choices.
    connect(m_all, &QRadioButton::toggled, this, [this] { rebuild(); });
    layout->addWidget(shown);

    m_users = new QTreeWidget(this);
    m_users->setObjectName(QStringLiteral("LISTA_USERS"));
    m_users->setRootIsDecorated(false);
    m_users->setHeaderLabels({T("F_Trade_COL_USER", "User"), T("F_Trade_COL_NAME", "Name"),
                              T("F_Trade_COL_PROFILE", "Profile"), T("F_Trade_COL_TYPE", "Type"),
                              T("F_Trade_COL_CODE", "Code"), QStringLiteral("AUTO_PK")});
    // The key column stays in the item texts for `save` but is never shown.
    m_users->setColumnHidden(kAutoPkColumn, true);
    layout->addWidget(m_users, 1);

    auto *buttons = new QHBoxLayout;
    auto *saveButton = new QPushButton(QStringLiteral("Save"), this);
    saveButton->setObjectName(QStringLiteral("B_SAVE"));
    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
    auto *closeButton = new QPushButton(QStringLiteral("Close"), this);
    closeButton->setObjectName(QStringLiteral("B_CLOSE"));
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    buttons->addStretch(1);
    buttons->addWidget(saveButton);
    buttons->addWidget(closeButton);
    layout->addLayout(buttons);
    FormKit::applyTexts(this, QStringLiteral("F_Trade"));
    // The language caption replaces the fixed "Trades" title only when the language has one.
    const QString title = Lang::text(QStringLiteral("F_Trade_caption"), QString());
    if (!title.isEmpty())
        setWindowTitle(title);
    // Return in a field ends the field; it presses no button of the form.
    for (QPushButton *button : findChildren<QPushButton *>())
        button->setAutoDefault(false);
}

bool TF_Trade::event(QEvent *event)
{
    // Every activation rebuilds from the stored data, so ticks that were changed but not saved are
    // replaced by the stored values when the user returns from another window.
    if (event->type() == QEvent::WindowActivate)
        rebuild();
    return QDialog::event(event);
}

void TF_Trade::rebuild()
{
    // On an exception the error is reported and the lists keep whatever rows were added before it.
    try {
        m_access->clear();
        for (const TradeRules::AccessPoint &a : m_rules.accessPoints())
            new QTreeWidgetItem(m_access, {a.number, a.description, a.start, a.end});
        m_users->clear();
        for (const TradeRules::User &u : m_rules.users(m_all->isChecked())) {
            auto *item = new QTreeWidgetItem(m_users, {u.number, u.name, u.profile, u.type, u.code,
                                                       QString::number(u.autoPk)});
            // Column 0 carries the user-checkable tick from `u.trades`; users with a system
            // profile get their Profile column (2) in red.
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(0, u.trades ? Qt::Checked : Qt::Unchecked);
            if (u.systemProfile)
                item->setForeground(2, Qt::red);
        }
    } catch (const std::exception &e) {
        FormKit::reportError(e);
    }
}

bool TF_Trade::save()
{
    // Only the rows currently listed are collected, so with "Only users who can activate trades"
    // selected, the unlisted users are absent from the hash; a repeated AUTO_PK keeps the last
    // row's tick, because `insert` replaces.
    QHash<qint64, bool> ticks;
    for (int i = 0; i < m_users->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = m_users->topLevelItem(i);
        ticks.insert(item->text(kAutoPkColumn).toLongLong(), item->checkState(0) == Qt::Checked);
    }
    try {
        // The wait cursor lasts for the scope of the try block, that is, for the write only.
        FormKit::WaitCursor wait;
        m_rules.save(ticks);
    } catch (const std::exception &e) {
        FormKit::reportError(e);
        return false;
    }
    // Runs only after a successful write; it is parented to this dialog's parent because the
    // dialog closes on the next line.
    SendWizard::afterEdit(m_state, m_installation, m_block, QStringLiteral("USR"), SendWizard::Show::Modeless,
                          parentWidget());
    close();
    return true;
}

// Creates the window with delete-on-close, so `close` frees it, and fills it before `show` so the
// first paint already has both lists.
TF_Trade *TF_Trade::open(ProgramState &state, const QString &installation, const QString &block, QWidget *parent)
{
    auto *window = new TF_Trade(state, installation, block, parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->rebuild();
    window->show();
    return window;
}
