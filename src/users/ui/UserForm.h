#pragma once

#include "editors/ui/EditorWindow.h"
#include "users/UserRules.h"
#include "users/ui/UserWindowParts.h"

#include <memory>

class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class UserOnline;
struct UserUnit;

// The user's own pages, the same in the User Management window and in the
// single-user window: an editor on one block's users table with the users
// rules, and three pages bound to it:
//
// - "User": number, name, code and code kind, the photo;
// - "Data": personal and company fields, door ("Door/PIN"), floor and
//   "User Apartment";
// - "Access control": profile and lift licence chosen by description
//   ("No assign license" clears the licence), the trades flag and the
//   device the user's code toggles (kind and number).
//
// The captions "Door/PIN", "Floor", "Messages to guard unit", "DEVICE to
// toggle" and "Licenses" open the neighbouring editors of the user's block.
//
// The pages go into `pages` (the caller's tab widget, in front of its own
// tabs) or, without one, into a tab widget of the form's own.
class UserForm : public EditorWindow {
    Q_OBJECT
public:
    UserForm(ProgramState &state, const UserWindowContext &context, const QString &block, UserRules::Window window,
             QTabWidget *pages = nullptr, QWidget *parent = nullptr);
    ~UserForm() override;

    // Opens the users ordered by name and reads the block's profiles and
    // licences into their lists; false with the reason shown.
    bool start();
    // Moves to the user (N_USUARIO and NOMBRE; by number alone without a
    // name); false when there is no such user.
    bool positionOnUser(const QString &number, const QString &name);
    // The profiles and licences read again (another window changed them).
    void reloadLists();
    // Posts the pending change of the current user with the rules; false
    // (the reason shown) when they refuse it: the user stays in edit.
    bool settle();

    // ON-Line: every save and delete is also made in the block's central
    // unit at once; OFF-Line: only in the table.
    void setOnline(bool on);
    bool isOnline() const;
    UserRules *userRules() const;

    // The user pages, in order (user, data, access control).
    QList<QWidget *> userPages() const { return m_userPages; }
    QTabWidget *pages() const { return m_pages; }

    // The central unit a block's users are written to.
    static UserUnit unitOf(ProgramState &state, const QString &installation, const QString &block);

    // The neighbouring windows behind the captions.
    void showPinInfo();
    void showDeviceInfo();
    void openFloorCodes();
    void openMessages();
    void openLicences();
    void openProfiles();
    // "No assign license": the user keeps no lift licence.
    void clearLicence();

protected:
    bool repostOnClose() const override { return false; }
    void fieldLeft(const QString &field) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *buildUserPage();
    QWidget *buildDataPage();
    QWidget *buildAccessPage();
    QPushButton *captionButton(const QString &objectName, const QString &text, QWidget *parent);
    void fitDeviceBox();
    void prepareOnline();
    void showPhoto();

    UserWindowContext m_context;
    UserRules::Window m_window;
    QTabWidget *m_pages = nullptr;
    bool m_embedded = false; // the pages live in another window
    QList<QWidget *> m_userPages;
    QComboBox *m_profile = nullptr;
    QComboBox *m_licence = nullptr;
    QComboBox *m_deviceKind = nullptr;
    QLineEdit *m_device = nullptr;
    QLabel *m_photo = nullptr;
    QString m_photoPath;
    bool m_wantOnline = false;
    std::unique_ptr<UserOnline> m_online;
};
