#pragma once

#include "users/UserOnline.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>

class CuCommands;

// The user locator: asks the block's central unit where each user is
// (find-user request 'Y') and keeps the answers in the installation's
// locator table, which is emptied at the start of every run. Each answer is
// written as it comes, so a run stopped half-way keeps what it found.
class UserLocator {
public:
  struct User {
    QString number; // five digits
    QString name;
  };
  struct Answer {
    QString date; // the computer's date and time of the question
    QString time;
    QString number;
    QString name;
    QString zone; // "03"; "Z???" in no zone; "U???" not answered
  };

  UserLocator(CuCommands &commands, const UserUnit &unit);

  // The zone text of an answer: the two-digit zone, "Z???" from 0x20 on,
  // "U???" when the unit gave no 'Z' answer.
  static QString zoneText(bool answered, uint8_t zone);
  // The users of the block that have a user number, in number order.
  static QList<User> blockUsers(const QString &folder, const QString &prefix);
  // The locator table's file: N + "_Locator.db".
  static QString tableFile(const QString &installation);
  // The users the last run recorded in `zone` ("03") of `block`, by user
  // number.
  static QList<Answer> foundIn(const QString &folder,
                               const QString &installation,
                               const QString &block, const QString &zone);

  // Checked before each user: true ends the run.
  std::function<bool()> stopRequested;
  // Each answer as it is recorded.
  std::function<void(const Answer &)> answered;

  // Empties the locator table, connects, asks every user, logs out. False
  // (with *error) when the table cannot be used or the connection failed;
  // the answers recorded until then stay.
  bool run(const QList<User> &users, QList<Answer> *answers, QString *error);

private:
  CuCommands &m_commands;
  UserUnit m_unit;
};
