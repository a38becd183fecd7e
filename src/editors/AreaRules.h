#pragma once

#include "editors/EditorRules.h"

#include <QList>
#include <QString>

// The rules of the areas (`_Group_Zones`): a new area takes the first free
// number of 0..31 (none free: refused); its description is required, holds
// only letters, digits and spaces (anything else typed becomes "x") and is
// not the description of another area of the block, compared without regard
// to case; an area holds only defined zones.
class AreaRules : public EditorRules {
public:
    using EditorRules::EditorRules;

    void beforeInsert(Table &table) override;
    void newRecord(Table &table) override;
    void fieldLeft(Table &table, const QString &field) override;
    void beforeEdit(Table &table) override;
    void checkSave(Table &table) override;
    QString valueError(const QString &field, const QVariant &value) const override;
    QString repeatedKeyText() const override;

    // The description as the areas' dialog lets it be typed: every character
    // that is not a letter, a digit or a space becomes "x".
    static QString typedDescription(const QString &text);

private:
    quint32 m_storedZones = 0; // the zone flags of the row before the edit
};

// What the areas editor shows and changes, without widgets.
namespace Areas {

struct AccessNode {
    int access = 0;
    QString description;
    QString direction; // "E", "S" or "D"
};
struct ZoneNode {
    int zone = 0;
    QString description;
    QList<AccessNode> accesses;
};
struct AreaNode {
    int number = 0;
    QString description;
    QList<ZoneNode> zones;
};

// The areas in number order, each with its zones (flag Z<n> true) and under
// each zone the access points it uses (direction other than "X").
QList<AreaNode> tree(const EditorContext &context);
// Node texts: the number in two digits, a space and the description; an
// access point's text followed by "(I)", "(O)" or "(D)".
QString nodeText(int number, const QString &description);
QString accessText(const AccessNode &access);

// The area numbers 0..31 no area uses.
QList<int> freeNumbers(const EditorContext &context);
// The defined zones (non-empty description) that are not in the area.
QList<ZoneNode> zonesToAdd(const EditorContext &context, int area);

// Changes through the areas' rules; false when refused (shown through Dialogs).
bool addZones(const EditorContext &context, int area, const QList<int> &zones);
bool quitZone(const EditorContext &context, int area, int zone);
bool deleteArea(const EditorContext &context, int area);

} // namespace Areas
