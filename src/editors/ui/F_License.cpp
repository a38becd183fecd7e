/*
 * Builds the lift licence editor on EditorWindow with up to three pages. General is bound to the
 * licence table. Time is bound to a second table named from the block prefix plus "_Lift_Time.db",
 * which has its own LiftTimeRules. User is only added by showUser. start must run before the
 * window is used: it opens both tables and drops the Time page when it is not wanted. Of the base
 * hooks, settleOtherTables posts a pending time edit and keeps the window on the Time page when
 * that fails. closeRules warns when both lift times are zero and removes the User page.
 */
#include "editors/ui/F_License.h"

#include "editors/LicenseRules.h"
#include "editors/ui/F_Lift_Cod.h"
#include "frame/Lang.h"
#include "frame/ProgramState.h"
#include "platform/Dialogs.h"
#include "store/TableFamilies.h"
#include "store/engine/EngineError.h"
#include "store/engine/Table.h"
#include "store/ui/FieldBinding.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Unlike the holiday editor's helper, this gives Lang::text no fallback text.
QString T(const char *key) { return Lang::text(QLatin1String(key)); }

// The validator is parented to the edit and deleted with it. A pattern such as [0-9]{0,2} allows
// an empty edit or up to two figures.
QLineEdit *lineEdit(const QString &name, QWidget *parent, const QString &pattern)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), edit));
    return edit;
}

} // namespace

TF_License::TF_License(ProgramState &state, const QString &installation, const QString &block, QWidget *parent)
    : EditorWindow(state, installation, block,
                   Setup{QStringLiteral("F_License"), QStringLiteral("_License"), QStringLiteral("LIC")}, parent)
{
    setWindowTitle(T("F_License_caption"));
    setRules(std::make_unique<LicenseRules>(context()));
    auto *layout = new QVBoxLayout(form());
    layout->setContentsMargins(0, 0, 0, 0);
    m_pages = new QTabWidget(form());
    m_pages->setObjectName(QStringLiteral("PageControl"));
    layout->addWidget(m_pages);

    // General: number, description, the five floor codes.
    auto *general = new QWidget(m_pages);
    general->setObjectName(QStringLiteral("TS_GENERAL"));
    auto *g = new QFormLayout(general);
    m_number = new QComboBox(general);
    m_number->setObjectName(QStringLiteral("E_NUMERO"));
    // Each item shows its number padded to two figures (7 shows as "07") and carries the plain
    // number as item data, from 0 to kMaxLicences - 1.
    for (int n = 0; n < LicenseRules::kMaxLicences; ++n)
        m_number->addItem(QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')), n);
    g->addRow(T("F_License_Number"), m_number);
    bindLookup(m_number, QStringLiteral("NUMERO"));
    auto *description = new QLineEdit(general);
    description->setObjectName(QStringLiteral("E_DESCRIPCION"));
    g->addRow(T("F_License_Desc"), description);
    bind(description, QStringLiteral("DESCRIPCION"));
    auto *floors = new QHBoxLayout;
    // One two-figure edit per field that floorCodeFields returns, each named "E_" plus the field
    // and bound to that field.
    for (const QString &field : LicenseRules::floorCodeFields()) {
        QLineEdit *floor = lineEdit(QStringLiteral("E_") + field, general, QStringLiteral("[0-9]{0,2}"));
        floor->setMaximumWidth(48);
        floors->addWidget(floor);
        bind(floor, field);
    }
    auto *floorCodes = new QPushButton(T("F_License_FloorCode"), general);
    floorCodes->setObjectName(QStringLiteral("B_FLOOR_CODE"));
    floors->addWidget(floorCodes);
    g->addRow(T("F_License_Floors"), floors);
    connect(floorCodes, &QPushButton::clicked, this, &TF_License::openFloorCodes);
    m_pages->addTab(general, T("F_License_General"));
    // The number is chosen only while a new licence is being added.
    const auto numberFollowsState = [this] { m_number->setEnabled(table()->state() == Table::State::Insert); };
    connect(table(), &Table::stateChanged, this, numberFollowsState);
    numberFollowsState();

    // Time: the block's lift times, a table of its own.
    m_timePage = new QWidget(m_pages);
    m_timePage->setObjectName(QStringLiteral("TS_TIME"));
    auto *t = new QFormLayout(m_timePage);
    t->addRow(new QLabel(T("F_License_TimeNote0") + QLatin1Char('\n') + T("F_License_TimeNote1"), m_timePage));
    // Named from the block prefix rather than through context(), and parented to the window so it
    // is deleted with it.
    m_times = new Table(state.workFolder, TableFamilies::blockPrefix(installation, block) + QStringLiteral("_Lift_Time.db"), this);
    m_timeRules = std::make_unique<LiftTimeRules>(context());
    // setRules covers only the licence table, so the time rules are attached here and detached in
    // the destructor.
    m_timeRules->attach(*m_times);
    QLineEdit *residents = lineEdit(QStringLiteral("E_T_USER"), m_timePage, QStringLiteral("[0-9]{0,3}"));
    QLineEdit *visitors = lineEdit(QStringLiteral("E_T_VISITOR"), m_timePage, QStringLiteral("[0-9]{0,3}"));
    t->addRow(T("F_Lift_T_Residents_L"), residents);
    t->addRow(QString(), new QLabel(T("F_Lift_T_Seconds"), m_timePage));
    t->addRow(T("F_Lift_T_Visitors_L"), visitors);
    t->addRow(QString(), new QLabel(T("F_Lift_T_Minutes"), m_timePage));
    // These bindings write to m_times, not to the editor's own table. They are parented to the
    // window.
    new FieldBinding(m_times, QStringLiteral("T_USER"), residents, this);
    new FieldBinding(m_times, QStringLiteral("T_VISITOR"), visitors, this);
    m_pages->addTab(m_timePage, T("F_License_Time"));

    // User: shown only for one user.
    m_userPage = new QWidget(m_pages);
    m_userPage->setObjectName(QStringLiteral("TS_USER"));
    auto *u = new QVBoxLayout(m_userPage);
    u->addWidget(new QLabel(T("F_License_UserNote"), m_userPage));
    m_userLines = new QLabel(m_userPage);
    m_userLines->setObjectName(QStringLiteral("L_USER"));
    u->addWidget(m_userLines);
    u->addStretch(1);
}

TF_License::~TF_License()
{
    // Runs before the child Table is deleted by the QObject base, so the detach reaches a live
    // table.
    if (m_times)
        m_timeRules->detach(*m_times);
}

// Opens the licence table through the base, then the time table on its first row. An engine error
// is shown as a warning and returns false. With showTimes false the Time page is removed from the
// tabs, but the time table stays open.
bool TF_License::start(bool showTimes)
{
    if (!openTable())
        return false;
    try {
        m_times->open();
        m_times->first();
    } catch (const EngineError &e) {
        Dialogs::instance().warning(e.text());
        return false;
    }
    if (!showTimes)
        m_pages->removeTab(m_pages->indexOf(m_timePage));
    showFields();
    return true;
}

// The label gets four lines: number and name, code, licence name, and floor. The page is added
// only if it is not already a tab, so repeated calls do not duplicate it.
void TF_License::showUser(const LicenceUser &user)
{
    m_userLines->setText(user.number + QLatin1Char(' ') + user.name + QLatin1Char('\n') + user.code + QLatin1Char('\n')
                         + T("F_License_UserLicence") + QLatin1Char(' ') + user.licenceName + QLatin1Char('\n')
                         + T("F_License_UserFloor") + QLatin1Char(' ') + user.floor);
    if (m_pages->indexOf(m_userPage) < 0)
        m_pages->addTab(m_userPage, T("F_License_User"));
    m_pages->setCurrentWidget(m_userPage);
}

void TF_License::openForUser(ProgramState &state, const QString &installation, const QString &block, int licence,
                             const LicenceUser &user, QWidget *parent)
{
    // Lives on the stack and runs modally through exec, so it is destroyed when this function
    // returns.
    TF_License window(state, installation, block, parent);
    if (!window.start(true))
        return;
    // A negative licence leaves the table on the row that start chose.
    if (licence >= 0)
        window.positionOn({QStringLiteral("NUMERO")}, {licence});
    window.showUser(user);
    window.exec();
}

void TF_License::openFloorCodes()
{
    // A modal floor-code editor on the stack; it is shown only if its grid opens.
    TF_Lift_Cod codes(state(), installation(), block(), this);
    if (codes.openGrid())
        codes.exec();
}

bool TF_License::settleOtherTables()
{
    // Nothing to post when the time table is closed or still browsing.
    if (!m_times->isOpen() || m_times->state() == Table::State::Browse)
        return true;
    try {
        m_times->post();
        return true;
    } catch (const Abort &) {
        // The rule has shown why; the typed times stay for the operator to mend.
    } catch (const EngineError &e) {
        Dialogs::instance().warning(e.text());
    }
    // Both failure paths reach this point, so the Time page is shown with the typed values still
    // in place.
    m_pages->setCurrentWidget(m_timePage);
    return false;
}

void TF_License::closeRules()
{
    // Checks the block's lift-time files through the prefix, not m_times. It only warns; the hook
    // returns nothing.
    if (LiftTimeRules::bothTimesZero(state().workFolder, TableFamilies::blockPrefix(installation(), block())))
        Dialogs::instance().warning(Lang::lines(QStringLiteral("F_Lifts2_MENSA0"), 0, 1));
    // Removing the page here lets the next showUser add it again.
    const int user = m_pages->indexOf(m_userPage);
    if (user >= 0)
        m_pages->removeTab(user);
}
