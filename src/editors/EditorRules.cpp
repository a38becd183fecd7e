/*
 * Implements the base editor rules. EditorContext turns an installation and block into table file
 * names. attach() routes a Table's hooks to the virtual rule methods, and every default method
 * does nothing, so a subclass overrides only the steps it needs. refuse() and holdToShow() stop an
 * operation by throwing Abort, which ItemEdit::run catches before cancelling the pending edit.
 */
#include "editors/EditorRules.h"

#include "platform/Dialogs.h"
#include "store/TableFamilies.h"
#include "store/engine/EngineError.h"
#include "store/engine/Table.h"

QString EditorContext::prefix() const { return TableFamilies::blockPrefix(installation, block); }

QString EditorContext::tableFile(const QString &suffix) const { return prefix() + suffix + QStringLiteral(".db"); }

EditorRules::EditorRules(const EditorContext &context) : m_context(context) {}

EditorRules::~EditorRules() = default;

void EditorRules::attach(Table &table)
{
    // Each lambda captures this, so these rules must stay alive while the table can still fire the
    // hooks, or detach() must run first.
    table.beforeInsert = [this](Table &t) { beforeInsert(t); };
    table.onNewRecord = [this](Table &t) { newRecord(t); };
    table.beforeEdit = [this](Table &t) { beforeEdit(t); };
    table.beforePost = [this](Table &t) { checkSave(t); };
    table.afterPost = [this](Table &t) { saved(t); };
    table.beforeDelete = [this](Table &t) {
        checkDelete(t);
        // checkDelete runs first, so a refusal throws before anything is saved. Otherwise the row
        // is copied now so that deleted() still has the removed row's fields once the engine has
        // dropped it.
        m_deleting = rowOf(t);
    };
    table.afterDelete = [this](Table &) {
        // std::exchange hands the saved row to deleted() and empties m_deleting in one step, so a
        // stale row is never passed on at a later delete.
        const QVariantMap row = std::exchange(m_deleting, QVariantMap());
        deleted(row);
    };
}

void EditorRules::detach(Table &table)
{
    // Every hook is cleared, so the table keeps no lambda that points at these rules once they are
    // destroyed.
    table.beforeInsert = nullptr;
    table.onNewRecord = nullptr;
    table.beforeEdit = nullptr;
    table.beforePost = nullptr;
    table.afterPost = nullptr;
    table.beforeDelete = nullptr;
    table.afterDelete = nullptr;
}

void EditorRules::fieldLeft(Table &, const QString &) {}
void EditorRules::beforeInsert(Table &) {}
void EditorRules::newRecord(Table &) {}
void EditorRules::beforeEdit(Table &) {}
void EditorRules::checkSave(Table &) {}
void EditorRules::saved(Table &) {}
void EditorRules::checkDelete(Table &) {}
void EditorRules::deleted(const QVariantMap &) {}
void EditorRules::closeRules() {}
QString EditorRules::valueError(const QString &, const QVariant &) const { return QString(); }
QString EditorRules::repeatedKeyText() const { return QString(); }

void EditorRules::refuse(const QString &text) const
{
    Dialogs::instance().warning(text);
    throw Abort();
}

bool EditorRules::ask(const QString &text) const { return Dialogs::instance().confirm(text); }

void EditorRules::holdToShow() const
{
    // Only the windows abandon the save. With interactive false, as ItemEdit sets it, the call
    // returns and the save goes on.
    if (m_context.interactive)
        throw Abort();
}

QVariantMap EditorRules::rowOf(const Table &table)
{
    QVariantMap row;
    // Copies each field's value by name, in the table's field order, from whatever record the
    // table currently holds.
    for (const QString &field : table.fieldNames())
        row.insert(field, table.value(field));
    return row;
}
