#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

class Table;

// Where an editor works: the work folder, the system folder (templates,
// pictures) and the block of an installation. `interactive` is true in the
// windows: a save that rules hold back only so that the operator sees a
// value they changed (a zero-filled relay) goes through on the command line.
struct EditorContext {
    QString workFolder;   // ends in '/'
    QString systemFolder; // ends in '/'
    QString installation; // the installation name (the file without ".axo")
    QString block;
    bool interactive = true;

    // N + "_" + B of the block's tables.
    QString prefix() const;
    // The block table's file name ("_Access" -> "<prefix>_Access.db").
    QString tableFile(const QString &suffix) const;
};

// The rules of one editor, without widgets: defaults of a new row, the
// normalisation of a field the operator leaves, the checks before a save or a
// delete, what a save or a delete changes elsewhere (device usage, members,
// lists) and the rules that run when the editor closes. The windows and
// `veltrona-cli item` both attach the same rules to their Table, so a rule is
// written once.
//
// A refusal is shown through Dialogs (the window's message box, the command
// line's stderr) and abandons the operation by throwing Abort; the Table is
// then as it was before, with the record still in edit.
class EditorRules {
public:
    explicit EditorRules(const EditorContext &context);
    virtual ~EditorRules();
    EditorRules(const EditorRules &) = delete;
    EditorRules &operator=(const EditorRules &) = delete;

    const EditorContext &context() const { return m_context; }
    QString prefix() const { return m_context.prefix(); }
    QString tableFile(const QString &suffix) const { return m_context.tableFile(suffix); }

    // Hooks the rules to the Table's insert, new record, edit, post and
    // delete hooks (replacing what was hooked there). The Table must outlive
    // the attachment or be detached first.
    void attach(Table &table);
    void detach(Table &table);

    // Called by the form when a field loses focus and by the command line
    // after each FIELD=VALUE it sets: zero-fill, completion, derived fields.
    virtual void fieldLeft(Table &table, const QString &field);

    // Before a new row is started: capacity limits (refuse()).
    virtual void beforeInsert(Table &table);
    // The new row's defaults: the lowest free number, fixed values.
    virtual void newRecord(Table &table);
    // Before the current row is put in edit (usage rows released, ...).
    virtual void beforeEdit(Table &table);
    // Before the row is written: checks and last normalisations.
    virtual void checkSave(Table &table);
    // After the row is written: device usage, dependent tables.
    virtual void saved(Table &table);
    // Before the current row is deleted: refusals and questions.
    virtual void checkDelete(Table &table);
    // After a delete: `row` holds the deleted row's fields by name.
    virtual void deleted(const QVariantMap &row);
    // When the editor closes (after the last save).
    virtual void closeRules();

    // Why a value cannot go into a field at all (a number out of the field's
    // range, a text of the wrong form); empty when it can. The command line
    // refuses such a value as bad input before anything is changed.
    virtual QString valueError(const QString &field, const QVariant &value) const;

    // The message shown when a save repeats the key of another row, in place
    // of the engine's own text. Empty: the engine's text.
    virtual QString repeatedKeyText() const;

protected:
    // Shows `text` as a warning and abandons the operation.
    [[noreturn]] void refuse(const QString &text) const;
    // A question to the operator (Yes is true). The command line answers No.
    bool ask(const QString &text) const;
    // Abandons the save so that the operator sees what the rules changed, in
    // the windows only; on the command line the save goes on.
    void holdToShow() const;
    // The fields of the current row (or record buffer) by name.
    static QVariantMap rowOf(const Table &table);

private:
    EditorContext m_context;
    QVariantMap m_deleting;
};
