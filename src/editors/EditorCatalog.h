#pragma once

#include "editors/EditorRules.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

// The block tables an editor works on, by the name the command line uses
// (the table's suffix without its leading underscore): the send kind its
// update prompt offers and the rules both the window and `veltrona-cli item`
// attach. A table without rules is only listed and shown.
namespace EditorCatalog {

using RulesFactory = std::function<std::unique_ptr<EditorRules>(const EditorContext &)>;

struct Entry {
    QString name;        // "Access"
    QString sendKind;    // the update prompt's kind ("ACC"); empty for none
    RulesFactory rules;  // null: list and show only
    QString suffix() const { return QLatin1Char('_') + name; }
};

const QList<Entry> &entries();
// The entry of a table name, without regard to case; nullptr when unknown.
const Entry *find(const QString &name);
// The names, in catalog order.
QStringList names();

} // namespace EditorCatalog
