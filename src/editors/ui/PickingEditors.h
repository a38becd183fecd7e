#pragma once

#include "editors/ui/GridEditor.h"

#include <optional>

class QLabel;

// The telephone groups and the messages to guard units: fixed rows whose
// texts are edited in place. Opened from the installation window they are
// editors; opened by a sensor editor they also pick a row: "Select" closes
// the window returning the current row's number, "Cancel" returns nothing.
// "Update CU" opens the send wizard for the window's kind without asking.
class PickingEditor : public GridEditor {
    Q_OBJECT
public:
    struct Look {
        QString keyField;            // NUMERO or NR
        QStringList textFields;      // the texts edited in place
        QStringList captionKeys;     // the grid's captions: key field, then texts
        QStringList captionDefaults;
        QString noteKey;             // the note's first line key; the lines follow (0, 1, 2...)
        int noteLines = 0;
    };

    PickingEditor(ProgramState &state, const QString &installation, const QString &block, const Setup &setup,
                  const Look &look, QWidget *parent = nullptr);

    // Opens the table; in picking mode positions on `current` when given.
    bool start(bool picking, const QString &current = QString());
    // The number chosen with "Select"; none after "Cancel" or a plain close.
    std::optional<QString> picked() const { return m_picked; }
    // The number of the current row.
    QString currentNumber() const;

    // "Update CU": the current row saved, then the send wizard for the kind.
    void updateCentralUnit();

protected:
    // Opens `window` for picking, positioned on `current`, until it closes.
    static std::optional<QString> runPicking(PickingEditor &window, const QString &current);

private:
    void showSelected();

    Look m_look;
    QLabel *m_selected = nullptr;
    QWidget *m_selectButton = nullptr;
    QWidget *m_cancelButton = nullptr;
    std::optional<QString> m_picked;
};

// "Phones": the telephone groups a dialer sensor calls.
class TF_Phone : public PickingEditor {
    Q_OBJECT
public:
    TF_Phone(ProgramState &state, const QString &installation, const QString &block, QWidget *parent = nullptr);
    // Modal picking from a sensor editor: the chosen group, or none.
    static std::optional<QString> pick(ProgramState &state, const QString &installation, const QString &block,
                                       const QString &current, QWidget *parent = nullptr);
};

// "Messages": the texts a sensor shows on a guard unit.
class TF_Mes : public PickingEditor {
    Q_OBJECT
public:
    TF_Mes(ProgramState &state, const QString &installation, const QString &block, QWidget *parent = nullptr);
    static std::optional<QString> pick(ProgramState &state, const QString &installation, const QString &block,
                                       const QString &current, QWidget *parent = nullptr);
};
