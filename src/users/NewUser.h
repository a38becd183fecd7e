#pragma once

#include "store/UserCodes.h"
#include "users/UserOnline.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>

class CuCommands;

// A user made by the new-user wizard: the row built from the wizard's
// values, the on-line create in the block's central unit when asked for,
// and the insert into the block's users table with the device usage of the
// user's relay or sensor in one go.
class NewUser {
public:
  enum class DeviceKind { None, Sensor, Relay, Apartment };

  // What the wizard's steps hold.
  struct Values {
    QString name;      // NOMBRE
    QVariant profile;  // the chosen profile's number; null: 127
    QString number;    // N_USUARIO as typed
    QString codeType;  // TIPO_USR: the code type's caption
    QString code;      // CODIGO as typed
    QString door;      // PTA_PIN; empty none
    DeviceKind deviceKind = DeviceKind::None;
    QString device;    // device number as typed
    bool trades = false; // DESB
    QVariant licence;  // ASCENSOR: the chosen licence's number; null none
    QString floor;     // PISO_USR; empty none
    QString photo;     // USR_FOTO
    QString ident;     // USR_DNI
    QString phone;     // USR_TELEFONO
    QString email;     // USR_EMAIL
    QString companyName;
    QString companyPhone;
    QString companyEmail;
  };

  // A profile or lift licence of a block: its number and description.
  struct Choice {
    int number = 0;
    QString description;
  };
  // The block's profiles (`_Profiles`, with a description) in number order;
  // its lift licences (`_License`) in number order.
  static QList<Choice> profiles(const QString &folder, const QString &prefix);
  static QList<Choice> licences(const QString &folder, const QString &prefix);
  // The central unit a block's users go to: its code in the installation
  // file and the codes of every block of the installation.
  static UserUnit unitOf(const QString &folder, const QString &installation,
                         const QString &block);

  // The users-table row of the values (without MEM_POS_RELATIVA):
  // number to five digits, door to four, floor to two, device to three
  // (four for an apartment) with its kind's caption, profile 127 without
  // one, ES_USR true.
  static QVariantMap row(const Values &values);
  // TIPO_DISPOSITIVO of a device kind: the word of SEN, REL or APA; empty
  // for none.
  static QString deviceKindText(DeviceKind kind);

  // Inserts `row` into the block's users table with `position` as its
  // MEM_POS_RELATIVA (MemoryPosition::kNone: null) and writes the usage
  // row (kind "4") of its relay or sensor; the users row and the usage
  // row are both written or neither. False with the engine's text.
  static bool insert(const QString &folder, const QString &prefix,
                     const QVariantMap &row, int position, QString *error);

  enum class Result {
    Inserted,  // on line or off line, see position
    Cancelled, // the on-line warning's "Cancel": nothing inserted
    Failed,    // the insert failed: error
  };
  struct Outcome {
    Result result = Result::Failed;
    int position = MemoryPosition::kNone; // the insert position on line
    bool offLineForced = false; // the general connection was for another unit
    QString error;
  };

  // The create of the wizard. `online`: "Create ON-Line" chosen.
  // `sessionCu`: the central unit of the installation window's open
  // general connection, -1 when none is open; for another unit the user is
  // inserted off line after the message window. On line the user is added
  // through `commands` (counts, then the add request); when that fails,
  // `warning` decides (true "Ok": insert without position).
  struct Request {
    UserUnit unit;
    Values values;
    bool online = false;
    int sessionCu = -1;
    CuCommands *commands = nullptr;
    std::function<bool(const UserUnit &unit, const QString &reason)> warning;
  };
  static Outcome create(const Request &request);
};
