#pragma once

#include "editors/EditorRules.h"

#include <optional>

// The scheduler editor's rules on `_Scheduler`. A plan switches a relay or
// arms a sensor; its device kind is stored as the word of the language in
// use when it was saved (the words of REL and SEN) and recognised without
// regard to case. A save needs a number, a device and a device kind and
// valid times; a device shorter than three figures is zero-filled and shown
// before it is saved. The plan's device usage (kind "3") follows its saves
// and deletes, on the relay or the sensor side by its device kind.
class SchedulerRules : public EditorRules {
public:
    using EditorRules::EditorRules;

    static constexpr int kLastNumber = 31;
    static inline const QString kUsageKind = QStringLiteral("3");

    enum class DeviceKind { None, Relay, Sensor };
    // The device kind of a stored text: the current words of REL and SEN,
    // or the keys themselves, without regard to case.
    static DeviceKind deviceKind(const QString &text);
    // The word stored for a kind.
    static QString deviceKindWord(DeviceKind kind);
    // Whether `c` may be typed into the device field of a plan of `kind`.
    static bool deviceCharAllowed(QChar c, DeviceKind kind);

    void fieldLeft(Table &table, const QString &field) override;
    void newRecord(Table &table) override;
    void beforeEdit(Table &table) override;
    void checkSave(Table &table) override;
    void saved(Table &table) override;
    void deleted(const QVariantMap &row) override;
    QString valueError(const QString &field, const QVariant &value) const override;
    QString repeatedKeyText() const override;

    // The four status lines of a plan's device, for a relay device.
    enum class Tone { Plain, Blue, Red };
    struct Line {
        QString text;
        Tone tone = Tone::Plain;
    };
    struct Status {
        Line used;       // beside the device: used elsewhere or not
        Line timed;      // the group's time
        Line group;      // group active or not
        Line start, end; // what the plan does at its start and end
        bool groupActive = false;
        bool timedWarning = false; // the group is timed: the plan cannot hold it
    };
    // Nothing for a sensor plan; the "no kind" line when the kind is not
    // chosen and the table is not empty.
    static Status status(const EditorContext &context, int number, const QString &kindText, const QString &device,
                         bool tableEmpty);
    // The warning shown for a relay of a timed group.
    static QString timedWarningText();

private:
    void releaseUsage(const QString &who) const;
    std::optional<qint64> m_editedNumber;
};
