#pragma once

#include "users/UserOnline.h"

#include <QDialog>

#include <functional>

class QLabel;

// The on-line warning (`TF_User4_InfoONL`, "Warning" / "User online
// management"): a user change could not be made in the central unit. It
// lists the usual causes, offers the unit's user memory window, and asks
// whether to go on: "Ok" keeps the change off line, "Cancel" gives it up.
class TF_User4_InfoONL : public QDialog {
  Q_OBJECT
public:
  TF_User4_InfoONL(const UserUnit &unit, const QString &reason,
                   QWidget *parent = nullptr);

  // Shows the warning modally: true for "Ok".
  static bool ask(QWidget *parent, const UserUnit &unit,
                  const QString &reason);

  // The link "Press here ...": opens the user memory window (replaced by
  // tests).
  void openMemory();
  std::function<void(const UserUnit &unit)> memoryOpener;

  QString text() const;

private:
  UserUnit m_unit;
  QLabel *m_text;
};
