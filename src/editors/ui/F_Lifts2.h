#pragma once

#include "editors/ui/EditorWindow.h"

#include <QDialog>
#include <QHash>
#include <QTreeWidget>

class QCheckBox;
class QLabel;

// The access point lines a lift editor lists: number, description, type,
// secondary reader, user and visit flags.
class AccessLines : public QTreeWidget {
    Q_OBJECT
public:
    explicit AccessLines(QWidget *parent = nullptr);
    // One line for an access point row of _Access.
    void addLine(int number, const QString &description, const QString &type, const QString &secondary, bool user,
                 bool visit);
    // The numbers listed, in list order.
    QList<int> numbers() const;
    // The selected line's number, -1 when none.
    int selectedNumber() const;

signals:
    // An access point was dropped from another list.
    void dropped(int number);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
};

// "Add Accesses": every access point of the block, dragged onto the lift's list.
class TF_Lift2_ADD : public QDialog {
    Q_OBJECT
public:
    explicit TF_Lift2_ADD(QWidget *parent = nullptr);
    AccessLines *lines() const { return m_lines; }

private:
    AccessLines *m_lines;
};

// "Lift parameters": the user and visit flags of one access point.
class TF_Lift_CHANGE : public QDialog {
    Q_OBJECT
public:
    explicit TF_Lift_CHANGE(QWidget *parent = nullptr);
    QCheckBox *user() const { return m_user; }
    QCheckBox *visit() const { return m_visit; }

private:
    QCheckBox *m_user;
    QCheckBox *m_visit;
};

// "Lifts": one lift at a time, its offset, floors and description, the
// status of its offset relay and the access points it is called from.
class TF_Lifts2 : public EditorWindow {
    Q_OBJECT
public:
    TF_Lifts2(ProgramState &state, const QString &installation, const QString &block, QWidget *parent = nullptr);
    ~TF_Lifts2() override;

    bool start();
    // Adds an access point to the lift's list (as a drop from "Add Accesses"
    // does) unless it is listed; the lift's flags follow the list.
    void addAccess(int number);
    // Removes the selected line ("Delete").
    void removeSelected();
    AccessLines *accessList() const { return m_list; }
    // The relay status lines shown for the offset.
    QString statusText() const;

protected:
    void closeRules() override;

private:
    struct AccessRow {
        QString description, type, secondary;
        bool user = false, visit = false;
    };
    void readAccess();
    void load();
    void showStatus();
    void writeFlags();
    void openAdd();
    void editSelected();
    void fillLine(AccessLines *lines, int number) const;
    QString prefix() const;

    AccessLines *m_list = nullptr;
    QLabel *m_used = nullptr;
    QLabel *m_status = nullptr;
    TF_Lift2_ADD *m_add = nullptr;
    TF_Lift_CHANGE *m_change = nullptr;
    QHash<int, AccessRow> m_access;
    bool m_loading = false;
};
