#pragma once

#include "editors/EditorRules.h"

#include <QVariantMap>

#include <functional>

class UserOnline;

// The rules of a block's users table, applied whenever a user row is saved
// or deleted, in the users windows and by `veltrona-cli item ... Users`:
// the user number (1 to 65334, five digits), codes completed to a keypad
// code or a card number with the code kind following, door, floor and
// device zero-filled, the device usage of the user's device, and the memory
// position (`MEM_POS_RELATIVA`) kept true to the central unit.
//
// Off line, changing a user the central unit holds asks first and takes the
// user out of the unit's reckoning. On line (setOnline), every save and
// delete is also made in the unit; when that is not possible the on-line
// warning decides between giving up the change and keeping it without a
// memory position.
class UserRules : public EditorRules {
public:
  // Which window's texts the refusals use.
  enum class Window { Management, Single };

  explicit UserRules(const EditorContext &context,
                     Window window = Window::Management);
  ~UserRules() override;

  // On-line mode through `online` (null: off-line mode). With
  // `createOnInsert` a new user is added to the unit as the new-user
  // wizard does (counts, then the add request) and gets its insert
  // position; otherwise a new user has no position and meets the warning.
  void setOnline(UserOnline *online, bool createOnInsert = false);
  bool online() const { return m_online != nullptr; }

  // The on-line warning: true for "Ok" (keep the change off line), false
  // for "Cancel". `reason` says what went wrong. Unset: the windows ask
  // through Dialogs; the command line takes "Cancel" and shows the warning.
  std::function<bool(const QString &reason)> onlineWarning;

  void newRecord(Table &table) override;
  void fieldLeft(Table &table, const QString &field) override;
  void beforeEdit(Table &table) override;
  void checkSave(Table &table) override;
  void saved(Table &table) override;
  void checkDelete(Table &table) override;
  void deleted(const QVariantMap &row) override;
  QString valueError(const QString &field,
                     const QVariant &value) const override;

  // The highest user number of a block + 1 (at most 65534), five digits;
  // "00001" for an empty table.
  static QString proposedNumber(const QString &folder,
                                const QString &usersFile);

  // The texts of the warning and the questions, for the windows too.
  static QString onlineWarningText();
  static QString modeText(bool online);

private:
  void normalise(Table &table) const;
  void checkNumber(Table &table) const;
  bool warningAccepted(const QString &reason) const;
  void writeUsage(const QString &number, const QString &kind,
                  const QString &device) const;
  void releaseUsage(const QString &number) const;

  Window m_window;
  UserOnline *m_online = nullptr;
  bool m_createOnInsert = false;
  QVariantMap m_before; // the row as it was when the edit began
};
