#pragma once

#include "editors/DeviceRules.h"

#include <QList>
#include <QStringList>

// Lift licences (_License): at most 15, numbered 0..14 from the lowest free
// number; a description is required; the five floor codes PL_NR1..PL_NR5
// are two figures; a licence that users carry (_Users.ASCENSOR) stays.
class LicenseRules : public DeviceRules {
public:
    using DeviceRules::DeviceRules;

    static constexpr int kMaxLicences = 15;
    static constexpr int kFloorCodes = 5;

    struct Carrier {
        QString number; // N_USUARIO
        QString code;   // CODIGO
        QString name;   // NOMBRE
    };
    // The users whose lift licence is `licence`, in the users table's order.
    static QList<Carrier> carriers(const QString &folder, const QString &prefix, int licence);
    // "PL_NR1".."PL_NR5".
    static QStringList floorCodeFields();

    void beforeInsert(Table &table) override;
    void newRecord(Table &table) override;
    void fieldLeft(Table &table, const QString &field) override;
    void checkSave(Table &table) override;
    void checkDelete(Table &table) override;
    QString valueError(const QString &field, const QVariant &value) const override;
};

// Floor codes (_Lift_Codes): at most 10, numbered 0..9 from the lowest free
// number; a floor name of capitals and figures and a two-figure code, both
// required.
class LiftCodeRules : public DeviceRules {
public:
    using DeviceRules::DeviceRules;

    static constexpr int kMaxCodes = 10;

    void beforeInsert(Table &table) override;
    void newRecord(Table &table) override;
    void fieldLeft(Table &table, const QString &field) override;
    void checkSave(Table &table) override;
    QString valueError(const QString &field, const QVariant &value) const override;
};

// Lift times (_Lift_Time, one row): residents' time in seconds, visitors'
// time in minutes, an empty time stored as 0. Each is sent to the central
// unit as one byte of seconds, so the residents' time is at most 255 s and
// the visitors' time at most 4 minutes.
class LiftTimeRules : public DeviceRules {
public:
    using DeviceRules::DeviceRules;

    static constexpr int kMaxResidentSeconds = 255;
    static constexpr int kMaxVisitorMinutes = 4;

    // True when both times of the block's first lift times row are 0 (or
    // empty): the lift and licence editors then warn on closing.
    static bool bothTimesZero(const QString &folder, const QString &prefix);

    void beforeInsert(Table &table) override;
    void checkSave(Table &table) override;
    void checkDelete(Table &table) override;
    QString valueError(const QString &field, const QVariant &value) const override;
};
