#pragma once

#include "editors/EditorRules.h"

// What the rules of the device tables share (relays, sensors, lifts,
// licences, floor codes, phones, messages, panels, guard units, apartments):
// the form of a relay or sensor number, group numbers 0 to 9, the refusals
// the windows make without a word (a full table, a row added to or taken from
// a table of fixed rows) but the command line explains, and the character
// checks of their fields.
class DeviceRules : public EditorRules {
public:
    using EditorRules::EditorRules;

    // Relay and sensor groups: numbers 0 to 9, at most ten rows.
    static constexpr int kMaxGroups = 10;
    static constexpr int kLastGroup = 9;

    // A relay or sensor number as it may be typed: one to three characters,
    // each a figure or "F" (every figure of that position); it is stored
    // zero-filled to three.
    static bool isDeviceNumber(const QString &text);
    // A group number 0..9 as a field value.
    static bool isGroupNumber(const QVariant &value);

protected:
    // In the windows the operation is abandoned silently; the command line
    // shows `text`.
    [[noreturn]] void refuseQuietly(const QString &text) const;
    // Shows `text` as information (not a warning) and abandons the operation.
    [[noreturn]] void refuseWithInformation(const QString &text) const;
    // The rows of a block table, whatever filter an editor's view of it has.
    int rowsIn(const QString &suffix) const;
    // A group keeps the number it was created with: the items that use its
    // relays or sensors are recorded under that number.
    static QString groupFixedText();
};

namespace DeviceText {

// True when every character is one of '0'..'9' (an empty text is true).
bool digitsOnly(const QString &text);
// True when every character is '0'..'9' or one of `extra`.
bool digitsOr(const QString &text, const QString &extra);
// The field's text trimmed and, when not empty, zero-filled to `width`;
// written back to the record buffer.
void zeroFillField(Table &table, const QString &field, int width);
// The field's text in capitals, written back.
void upperField(Table &table, const QString &field);

} // namespace DeviceText

// The descriptions of every relay number (_Rele_Descripcion, key RELE) or
// sensor number (_Sensor_Desc, key SENSOR): the rows come with the block and
// are never added or deleted, and the number of a row never changes.
class DeviceDescriptionRules : public DeviceRules {
public:
    DeviceDescriptionRules(const EditorContext &context, const QString &keyField);

    void beforeInsert(Table &table) override;
    void beforeEdit(Table &table) override;
    void checkDelete(Table &table) override;
    void checkSave(Table &table) override;
    QString valueError(const QString &field, const QVariant &value) const override;

private:
    QString m_keyField;
    QString m_keyBeforeEdit;
};

// Tables of the block kept by number with no editor of their own
// (_Rele_Valor, _Sensor_M): the key is a relay or sensor number of three
// figures (a shorter one is zero-filled).
class DeviceNumberRules : public DeviceRules {
public:
    DeviceNumberRules(const EditorContext &context, const QString &keyField);

    void fieldLeft(Table &table, const QString &field) override;
    QString valueError(const QString &field, const QVariant &value) const override;

private:
    QString m_keyField;
};
