#pragma once

#include "editors/DeviceRules.h"

// Indoor panels (_Indoor): a code of three figures, zero-filled on save.
class IndoorRules : public DeviceRules {
public:
    using DeviceRules::DeviceRules;

    void fieldLeft(Table &table, const QString &field) override;
    void checkSave(Table &table) override;
    QString valueError(const QString &field, const QVariant &value) const override;
};

// Guard units (_GUnits): at most 9, each with a code "00".."31".
class GuardUnitRules : public DeviceRules {
public:
    using DeviceRules::DeviceRules;

    static constexpr int kMaxUnits = 9;
    static constexpr int kLastCode = 31;
    // The codes a guard unit can take: "00".."31".
    static QStringList codes();

    void beforeInsert(Table &table) override;
    void fieldLeft(Table &table, const QString &field) override;
    void checkSave(Table &table) override;
    QString valueError(const QString &field, const QVariant &value) const override;
};

// Telephone groups (_Phones) and messages to guard units (_Msgs): their rows
// come from the block's template, so rows are never added or deleted and
// the key (`keyField`) never changes; only the texts are edited.
class FixedRowsRules : public DeviceRules {
public:
    FixedRowsRules(const EditorContext &context, const QString &keyField);

    void beforeInsert(Table &table) override;
    void checkDelete(Table &table) override;
    QString valueError(const QString &field, const QVariant &value) const override;

private:
    QString m_keyField;
};
