#pragma once

#include "users/NewUser.h"
#include "users/ui/UserWindowParts.h"

#include <QDialog>

#include <memory>

class CuCommands;
class EnrolmentPort;
class Link;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;

// "New user" (`TF_User4_New2`): the seven steps of a new user – name,
// block and profile; number and code (with the proximity reader); door,
// device and trades; lift control; photo; personal and company data; off
// line or on line – then "Create", which adds the user to the block's
// users table (and, on line, to the block's central unit) and starts again
// at the first step for the next user.
class TF_User4_New2 : public QDialog {
  Q_OBJECT
public:
  enum Step { Names, Code, Access, Lift, Photo, Data, Finally, StepCount };

  // `link`/`commands`: null takes the program's link.
  TF_User4_New2(const UserWindowContext &context, QWidget *parent = nullptr,
                Link *link = nullptr, CuCommands *commands = nullptr);
  ~TF_User4_New2() override;

  // Opens a wizard for the installation of `context` (deleted on close).
  static TF_User4_New2 *open(const UserWindowContext &context,
                             QWidget *parent);

  int step() const { return m_step; }
  // ">>": nothing on the first step until a block is chosen.
  void next();
  // "<<": never below the first step.
  void back();
  // "Create" (only on the last step). The outcome of the create; the
  // window is back at the first step, cleared, after an insert.
  NewUser::Outcome create();

  // Chooses a block as the operator would; false when it is not listed.
  bool chooseBlock(const QString &block);
  QString block() const;

  // The rules of leaving the number box and the code box.
  void leaveNumber();
  void leaveCode();

  // The reader buttons of the code step: start waits (the event loop
  // running) for a card or stop.
  void startReading();
  void stopReading();
  bool reading() const { return m_port != nullptr; }

  // The values the steps hold, as the create uses them.
  NewUser::Values values() const;

protected:
  void closeEvent(QCloseEvent *event) override;
  // Escape closes the window as "Cancel" does.
  void reject() override;
  void changeEvent(QEvent *event) override;

private:
  QWidget *namesPage();
  QWidget *codePage();
  QWidget *accessPage();
  QWidget *liftPage();
  QWidget *photoPage();
  QWidget *dataPage();
  QWidget *finallyPage();
  void showStep(int step);
  void onBlockChosen();
  void fillProfiles();
  void onDeviceKind();
  void onLift();
  void assignPhoto();
  void openProfiles();
  void clear();
  Link *link() const;
  CuCommands *commands() const;

  UserWindowContext m_context;
  Link *m_link;
  CuCommands *m_commands;
  int m_step = Names;
  std::unique_ptr<EnrolmentPort> m_port;
  bool m_closeAfterRead = false;

  QStackedWidget *m_pages = nullptr;
  QLabel *m_stepTitle = nullptr;
  QPushButton *m_cancel = nullptr;
  QPushButton *m_back = nullptr;
  QPushButton *m_next = nullptr;
  QPushButton *m_create = nullptr;
  // step 0
  QLineEdit *m_name = nullptr;
  QComboBox *m_block = nullptr;
  QLabel *m_blockType = nullptr;
  QComboBox *m_profile = nullptr;
  QPushButton *m_profiles = nullptr;
  // step 1
  QLineEdit *m_number = nullptr;
  QComboBox *m_codeType = nullptr;
  QLineEdit *m_code = nullptr;
  QPushButton *m_readStart = nullptr;
  QPushButton *m_readStop = nullptr;
  // step 2
  QLineEdit *m_door = nullptr;
  QComboBox *m_deviceKind = nullptr;
  QLineEdit *m_device = nullptr;
  QCheckBox *m_trades = nullptr;
  // step 3
  QRadioButton *m_liftYes = nullptr;
  QRadioButton *m_liftNo = nullptr;
  QLabel *m_licenceCaption = nullptr;
  QComboBox *m_licence = nullptr;
  QLabel *m_floorCaption = nullptr;
  QLineEdit *m_floor = nullptr;
  // step 4
  QLabel *m_photoPath = nullptr;
  QLabel *m_photo = nullptr;
  // step 5
  QLineEdit *m_ident = nullptr;
  QLineEdit *m_phone = nullptr;
  QLineEdit *m_email = nullptr;
  QLineEdit *m_companyName = nullptr;
  QLineEdit *m_companyPhone = nullptr;
  QLineEdit *m_companyEmail = nullptr;
  // step 6
  QRadioButton *m_offLine = nullptr;
  QRadioButton *m_onLine = nullptr;
};
