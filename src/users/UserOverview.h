#pragma once

#include "users/UserTools.h"

#include <QList>
#include <QString>
#include <QStringList>

// What the overview windows of User Management list about one block
// (`prefix` = N + "_" + B): the users the tree cannot show, the users of
// each lift licence, the access points of each lift and the users of each
// device kind. Plain lists; the windows only draw them.
namespace UserOverview {

// A heading and the lines under it.
struct Group {
    QString title;
    QStringList lines;
};

// Users without user number, by name.
QList<UserTools::User> withoutNumber(const QString &folder, const QString &prefix);

// One group per licence of `_License` (its DESCRIPCION, in NUMERO order)
// with the users whose ASCENSOR is the licence's number, each as user
// number, space, name, ordered by NOMBRE; then a last group titled
// `noLicenceTitle` with the users whose ASCENSOR is null.
QList<Group> licences(const QString &folder, const QString &prefix, const QString &noLicenceTitle);

// One access point of a lift: two-digit number, space, "U" or "X" (users),
// "V" or "X" (visitors), space, description, " OFFSET(" lift group ")".
QString liftAccessLine(int number, bool users, bool visitors, const QString &description, const QString &liftGroup);

// One group per lift of `_Lift` (its DESCRIPCION, in NUMERO order) with a
// line for each access point whose flag Ann is true and that exists in
// `_Access`.
QList<Group> lifts(const QString &folder, const QString &prefix);

// One group per device kind of `kinds` (the kind as title) with the users
// whose TIPO_DISPOSITIVO is that kind without regard to case, each as
// device number, space, user number, space, name, ordered by DISPOSITIVO.
QList<Group> devices(const QString &folder, const QString &prefix, const QStringList &kinds);

// The device kinds a user's device can have: relay, sensor, apartment (the
// words of the current language).
QStringList deviceKinds();

} // namespace UserOverview
