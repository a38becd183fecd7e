#pragma once

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QCheckBox;
class QPushButton;
class EditorWindow;

// The week of a timetable or a scheduler plan: a check box per day and a row
// of day buttons "Sun" .. "Sat". A click on a day button toggles its day: a
// button without colour turns blue (white text) and sets the day's field, a
// blue one loses its colour and clears it. The buttons are coloured from the
// fields on every move to a row.
class DayButtons : public QWidget {
    Q_OBJECT
public:
    // `fields` from Sunday to Saturday ("D0" .. "D6"; "DO", "LU" .. "SA").
    DayButtons(EditorWindow *editor, const QStringList &fields, QWidget *parent);

    // The check boxes Monday .. Saturday, Sunday, as the forms lay them out.
    QList<QCheckBox *> boxes() const { return m_boxes; }
    QPushButton *button(int day) const { return m_buttons.value(day); }
    // Sets the buttons' colours from the current record.
    void refresh();
    // Toggles day 0 (Sunday) .. 6 (Saturday) as a click does.
    void toggle(int day);

private:
    QPointer<EditorWindow> m_editor;
    QStringList m_fields;
    QList<QCheckBox *> m_boxes;
    QList<QPushButton *> m_buttons;
};
