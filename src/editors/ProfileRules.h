#pragma once

#include "editors/EditorRules.h"

#include <QList>
#include <QString>
#include <QStringList>

// The rules of the profile editor (`_Profiles`): a new profile takes the
// first free number of 0 .. 63, its name is unique in the block without
// regard to case, the system profiles (120, 125, 126, 127) are neither
// changed nor deleted here, and a profile that users carry is kept.
class ProfileRules : public EditorRules {
public:
    static constexpr int kUserProfiles = 64; // numbers 0 .. 63

    using EditorRules::EditorRules;

    void beforeInsert(Table &table) override;
    void newRecord(Table &table) override;
    void checkSave(Table &table) override;
    void checkDelete(Table &table) override;
    QString valueError(const QString &field, const QVariant &value) const override;

    // The numbers 0 .. 63 no profile of the block uses, in order.
    static QList<int> freeNumbers(const EditorContext &context);
    // True when a profile other than `except` is called `description`,
    // compared without regard to case.
    static bool descriptionTaken(const EditorContext &context, const QString &description, int except);
    // A description may hold letters, digits and spaces only.
    static bool isDescription(const QString &text);

    struct User {
        QString number; // N_USUARIO
        QString code;   // CODIGO
        QString name;   // NOMBRE
    };
    // The users whose PERFIL is the profile, in table order.
    static QList<User> usersOf(const EditorContext &context, int profile);

    // The warning shown when users carry a profile that is to be deleted.
    static QString usedByUsersText();
};
