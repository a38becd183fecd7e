#pragma once

#include "editors/DeviceRules.h"

#include <QList>

// The sensor groups (_Sensor): at most ten groups 0 to 9, each of one sensor
// type, a new group taking the lowest free number whatever the types of the
// others. The types that drive a relay (2, 9, 6, 7) record it as used by the
// group (usage kind "6", relay side); the rules keep that row current.
//
// A type editor's rules know their type and give it to a new row; the
// command line's rules (type 0) take TIPO from the row.
class SensorRules : public DeviceRules {
public:
    explicit SensorRules(const EditorContext &context, int type = 0);

    // The types in the order the program lists them: 1, 2, 9, 6, 7, 4, 5.
    static const QList<int> &types();
    static bool isType(int type);
    // Types whose N2 is a relay to activate or toggle.
    static bool drivesRelay(int type);
    // Types whose N1 names a guard unit ("0" main, "A" panic, "1".."9" additional).
    static bool hasGuardUnit(int type);
    static constexpr int kToggle = 7;
    static constexpr int kMaxTime = 255;
    static constexpr int kLastMessage = 15;
    static constexpr int kLastPhoneGroup = 3;
    // The usage kind of a relay driven by a sensor group.
    static inline const QString kUsageKind = QStringLiteral("6");

    int type() const { return m_type; }

    void beforeInsert(Table &table) override;
    void newRecord(Table &table) override;
    void fieldLeft(Table &table, const QString &field) override;
    void beforeEdit(Table &table) override;
    void checkSave(Table &table) override;
    void saved(Table &table) override;
    void deleted(const QVariantMap &row) override;
    QString valueError(const QString &field, const QVariant &value) const override;

private:
    int rowType(const Table &table) const;
    void releaseRelay(const QString &group) const;

    int m_type;
    QString m_groupBeforeEdit;
};
