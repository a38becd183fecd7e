#pragma once

#include "editors/DeviceRules.h"

#include <QStringList>

// The rules of the lift editor (_Lift): a description is required, the
// offset is the first of the lift's floor relays ("RELAY NUMBER = OFFSET +
// FLOOR NUMBER"), every floor relay is recorded as relay usage "5" of the
// lift, and the access points listed in a lift (flags A00..A31) carry its
// offset in their LIFT_GRUPO once the editor closes.
class LiftRules : public DeviceRules {
public:
    using DeviceRules::DeviceRules;

    // The usage kind of a lift's floor relays.
    static constexpr const char *kUsageKind = "5";
    // Relay numbers have three figures.
    static constexpr int kLastRelay = 999;

    // The floor relays of a lift: offset + f for f from `first` to `last`,
    // each with at least three figures; none when a value is missing or the
    // last floor is below the first.
    static QStringList floorRelays(const QString &offset, const QVariant &first, const QVariant &last);
    // The flag field of access point `number` ("A04"); empty beyond 31.
    static QString flagField(int number);

    // Clears, in the lift row the table stands on, the flags of access
    // points that no longer exist, and saves the row. True when it changed.
    static bool clearMissingAccessFlags(Table &lift, const QString &folder, const QString &prefix);
    // Every access point's LIFT_GRUPO: the offset of the first lift that
    // lists it, else empty.
    static void assignLiftGroups(const QString &folder, const QString &prefix);

    void fieldLeft(Table &table, const QString &field) override;
    void checkSave(Table &table) override;
    void saved(Table &table) override;
    void deleted(const QVariantMap &row) override;
    void closeRules() override;
    QString valueError(const QString &field, const QVariant &value) const override;

private:
    void recordFloorRelays(const QString &who, const QStringList &relays) const;
};
