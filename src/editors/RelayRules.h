#pragma once

#include "editors/DeviceRules.h"

// The relay groups (_Rele): at most ten, numbered 0 to 9, a new one taking
// the lowest free number; the initial state is "On" or "Off" and the time
// fits the central unit's byte (0 to 255, 0 or none: not timed).
class RelayGroupRules : public DeviceRules {
public:
    using DeviceRules::DeviceRules;

    static constexpr int kMaxTime = 255;

    void beforeInsert(Table &table) override;
    void newRecord(Table &table) override;
    void beforeEdit(Table &table) override;
    void checkSave(Table &table) override;
    QString valueError(const QString &field, const QVariant &value) const override;

private:
    QString m_groupBeforeEdit;
};
