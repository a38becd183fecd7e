#pragma once

#include "users/UserOnline.h"

#include <QDialog>

class CuCommands;
class QLabel;

// "Central unit user memory" (`TF_User4_MEMUS`): the counts of a block's
// central unit (request 0x19): "Total occupied :", "Users :" and "Holes :"
// (occupied less users), or "??" in all three when the unit does not answer.
class TF_User4_MEMUS : public QDialog {
  Q_OBJECT
public:
  // `commands`: null takes the program's link.
  TF_User4_MEMUS(const UserUnit &unit, CuCommands *commands = nullptr,
                 QWidget *parent = nullptr);

  // Asks the unit for its counts and shows them; false when it did not
  // answer (or could not be reached).
  bool query();
  // Shows the window modally, asking the unit once it is on screen.
  static void open(const UserUnit &unit, QWidget *parent);

  QString occupiedText() const;
  QString usersText() const;
  QString holesText() const;

private:
  UserUnit m_unit;
  CuCommands *m_commands;
  QLabel *m_occupied;
  QLabel *m_users;
  QLabel *m_holes;
};
