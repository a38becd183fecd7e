#pragma once

#include "editors/EditorRules.h"

// The rules of the zones (`_Zones`): the 32 zone rows always exist, so rows
// are neither added nor deleted; the relay is zero-filled and its usage
// (kind "0") kept current; a new picture must be a picture that can be
// shown. When the editor closes, the membership follows the access points
// and the areas lose the zones that are no longer defined.
class ZoneRules : public EditorRules {
public:
    using EditorRules::EditorRules;

    void beforeInsert(Table &table) override;
    void beforeEdit(Table &table) override;
    void checkSave(Table &table) override;
    void saved(Table &table) override;
    void checkDelete(Table &table) override;
    void closeRules() override;
    QString valueError(const QString &field, const QVariant &value) const override;
    QString repeatedKeyText() const override;

    // Whether the last close took a zone out of an area (the areas then need
    // sending too).
    bool areasChanged() const { return m_areasChanged; }

    // The usage kind of a zone's relay.
    static constexpr const char *kRelayUsage = "0";

private:
    QString m_storedPicture;
    bool m_areasChanged = false;
};

// The rules of the zone membership (`_Zones_aux`, key zone and access
// point): one row for every zone and access point, never added or deleted.
// A direction is given only to an access point that exists; an access point
// dual in one zone is neither input nor output in another and the other way
// round (one warning per zone in the way); taking an access point out of a
// zone ("X") puts its icon back in the palette.
class ZoneAuxRules : public EditorRules {
public:
    using EditorRules::EditorRules;

    void beforeInsert(Table &table) override;
    void fieldLeft(Table &table, const QString &field) override;
    void beforeEdit(Table &table) override;
    void checkSave(Table &table) override;
    void checkDelete(Table &table) override;
    QString valueError(const QString &field, const QVariant &value) const override;

private:
    QString m_storedDirection;
};
