#pragma once

#include <QList>
#include <QString>

// The tools of the User Management window on one block's users table
// (`prefix` = N + "_" + B): the users the central unit does not hold, the
// repeated numbers, names and codes, the users whose profile does not
// exist and their transfer to another profile, the move of all users of one
// profile, and the renumbering of every user. Each change is made at once
// (one statement or one transaction) and takes the users it changes out of
// the unit's reckoning (`MEM_POS_RELATIVA` null): the user list must be sent.
namespace UserTools {

struct User {
  int key = 0;    // AUTO_PK
  QString number; // N_USUARIO
  QString name;
  QString code;
  QString codeKind; // TIPO_USR
  QString profile;  // PERFIL as text; empty for none
};

// Users without memory position, by number.
QList<User> notInSystem(const QString &folder, const QString &prefix);

enum class Field { Number, Name, Code };
// Users whose number, name or code occurs more than once, ordered by it.
QList<User> duplicates(const QString &folder, const QString &prefix,
                       Field field);

// Users whose PERFIL is not a NUMERO_PERFIL of the block's profiles.
QList<User> withoutValidProfile(const QString &folder, const QString &prefix);
// Moves exactly those users to `profile`; returns how many were moved.
int transferInvalidProfiles(const QString &folder, const QString &prefix,
                            int profile);
// Moves every user of profile `from` to `to`; returns how many.
int moveProfile(const QString &folder, const QString &prefix, int from, int to);

struct Renumbered {
  QString oldNumber;
  QString newNumber;
  QString name;
  QString code;
  QString codeKind;
  QString profile; // the description of the user's profile, "?????" when the
                   // block has none such
};
// Gives the users, in AUTO_PK order, the numbers 00001, 00002 ... in one
// transaction; all or nothing. The list of what was done.
QList<Renumbered> renumber(const QString &folder, const QString &prefix);

} // namespace UserTools
