#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;
class TF_Principal;
struct ProgramState;
struct UserUnit;

// The installation the users windows act on.
struct UserWindowContext {
    ProgramState *state = nullptr; // the program's state (settings, session)
    QString folder;       // work folder, ending in '/'
    QString installation; // N
    QStringList blocks;   // the installation's blocks, in the tree's order
    int operatorLevel = 1;
    // Tells the open users windows that users changed behind them (a
    // transfer, a renumbering, a batch insert): they reload.
    std::function<void()> usersChanged;
};

// The users windows are built apart from each other and reach each other
// through these entries, set once at start-up by each window's own
// registration. A window leaves out (hides) a button whose entry is not set,
// so no button is ever dead.
namespace UserWindowParts {

// A page of the User Management window after the user's own pages (tools,
// batch enrolment ...), made when the window opens, in the order added.
struct Page {
    QString objectName; // of the page widget, e.g. "TS_DUPLICATES"
    QString titleKey;   // language key of the tab caption
    std::function<QWidget *(const UserWindowContext &context, QWidget *parent)> make;
};
void addPage(const Page &page);
const QList<Page> &pages();

using WindowOpener = std::function<void(const UserWindowContext &context, QWidget *parent)>;

struct Entries {
    WindowOpener openUserManagement; // TF_User4
    WindowOpener openNewUser;        // TF_User4_New2
    WindowOpener openFind;           // TF_Buscar_USR
    WindowOpener openFastView;       // TF_Users4_Fast
    WindowOpener openLocator;        // TF_User4_Loc
    WindowOpener openLicences;       // TF_User4_LICEN
    WindowOpener openDevices;        // TF_User4_INFO_DEV
    WindowOpener openMissingUsers;   // TF_Users4_WRONG

    // The single-user window (TF_User3) on one user of a block, located by
    // N_USUARIO and NOMBRE.
    std::function<void(const UserWindowContext &context, const QString &block, const QString &number,
                       const QString &name, QWidget *parent)>
        openUser;

    // One card read from the enrolment reader on Prox_Port, the system port
    // switched over for the read and given back afterwards. The ten-digit
    // card number, or empty when the read was stopped or failed (the window
    // has said why).
    std::function<QString(QWidget *parent)> readCard;

    // The on-line warning (TF_User4_InfoONL) for a unit a change could not
    // be made in: true for "Ok" (keep the change off line), false for
    // "Cancel".
    std::function<bool(QWidget *parent, const UserUnit &unit, const QString &reason)> onlineWarning;
};
Entries &entries();

// The context of an installation window: its work folder, installation,
// blocks in the tree's order and the operator's level.
UserWindowContext contextOf(TF_Principal &window);

} // namespace UserWindowParts
