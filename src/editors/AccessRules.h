#pragma once

#include "editors/EditorRules.h"
#include "editors/RelayStatus.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The fourteen access types: language texts ACCESS_T0 .. ACCESS_T13, the
// secondary reader each one implies and the height of its icon in the zone
// drawing (the width is always 24).
namespace AccessTypes {

inline constexpr int kCount = 14;
inline constexpr int kIconWidth = 24;

QString key(int index);
// The current language's text of the type.
QString text(int index);
// The type whose current-language text equals `text` exactly; -1 when none
// (a type saved under another language, or a mistyped one).
int indexOf(const QString &text);
// The types a block of that type may use: type 2 the single readers and
// keypads (8 .. 13), type 3 the two audio panels (0 and 4), any other all.
QList<int> offered(int blockType);
// The type whose text goes into the secondary reader; -1 for none.
int secondaryReader(int index);
int iconHeight(int index);
// The family whose picture shows the type: 0 audio, 1 audio + video, 2
// button key, 3 proximity, 4 keypad, 5 R.F., 6 keypad combinations.
int family(int index);

} // namespace AccessTypes

// The rules of the access point editor (`_Access`): the derived fields of
// the access type, the zero-filled relay numbers, the refusals of a save,
// the door lock (kind "1") and door alarm (kind "2") relay usage, and on
// close the zone membership refresh and the lifts' access flags cleaned.
class AccessRules : public EditorRules {
public:
    // The block type (1..3, 0 when unknown) is read from the installation file.
    explicit AccessRules(const EditorContext &context);

    int blockType() const { return m_blockType; }
    // The modal variant opened from the zone editor leaves the membership
    // refresh to the zone editor that redraws itself.
    void setRefreshZones(bool on) { m_refreshZones = on; }

    void fieldLeft(Table &table, const QString &field) override;
    void beforeEdit(Table &table) override;
    void checkSave(Table &table) override;
    void saved(Table &table) override;
    void deleted(const QVariantMap &row) override;
    void closeRules() override;
    QString valueError(const QString &field, const QVariant &value) const override;
    QString repeatedKeyText() const override;

    // Sets LECTOR_SECUNDARIO, H and W of the record from its TIPO. A type
    // that matches none of the current texts gets H 0, W 24 and keeps its
    // secondary reader.
    static void applyType(Table &table);

    // The status lines of a relay field of access point `who` used as usage
    // kind "1" or "2".
    static RelayStatus relayStatus(const EditorContext &context, const QString &device, const QString &who,
                                   const QString &kind);

    // The lines of the test view: the zones (and, with `lifts`, the lifts)
    // of one access point, or of all of them when `access` is empty.
    static QStringList testLines(const EditorContext &context, std::optional<int> access, bool lifts);

    // Every lift's flag A<nn> cleared when access point nn no longer
    // exists. Returns the number of lifts changed. One transaction.
    static int cleanLifts(const EditorContext &context);

    // The delete question for one access point.
    static QString deleteQuestion(int number, const QString &description);

private:
    void rewriteUsage(const QString &who, const QString &lockRelay, const QString &alarmRelay) const;

    int m_blockType = 0;
    bool m_refreshZones = true;
    std::optional<qint64> m_editing; // the number of the row put in edit
};
