#pragma once

#include <QDialog>
#include <QString>

#include "editors/EditorRules.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
struct ProgramState;

// The areas editor ("Areas management"): a tree of the block's areas, their
// zones and the access points each zone uses, with the buttons that add an
// area, delete one, add zones to it or take a zone out, open the zone editor
// and show a zone's picture. Closing offers to update the central unit.
class TF_GZ2 : public QDialog {
    Q_OBJECT
public:
    // Opens the editor on the block, its editing buttons disabled until a
    // node is chosen; freed when closed.
    static TF_GZ2 *open(ProgramState &state, const QString &installation, const QString &block, QWidget *parent = nullptr);

    TF_GZ2(ProgramState &state, const QString &installation, const QString &block, QWidget *parent = nullptr);

    // Rebuilds the tree from the tables.
    void rebuild();
    QTreeWidget *tree() const { return m_tree; }
    QPushButton *button(const QString &name) const;
    // The picture shown by "Map zone" (null when "No view").
    QLabel *map() const { return m_map; }

    // The commands, as their buttons run them.
    void newArea();
    void deleteArea();
    void addZones();
    void quitZone();
    void mapZone();

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void selectionChanged();
    // The area (and zone) of the selected node; -1 when none.
    int selectedArea() const;
    int selectedZone() const;

    ProgramState &m_state;
    EditorContext m_context;
    QTreeWidget *m_tree = nullptr;
    QLabel *m_map = nullptr;
    QLabel *m_mapCaption = nullptr;
    bool m_prompted = false;
    bool m_fresh = true; // built and not yet activated
};

// "New Area": the number among the free ones and the description; "Ok"
// saves through the areas' rules and stays open when they refuse.
class TF_Area2_NUEVO : public QDialog {
    Q_OBJECT
public:
    TF_Area2_NUEVO(const EditorContext &context, QWidget *parent = nullptr);
    QComboBox *number() const { return m_number; }
    QLineEdit *description() const { return m_description; }
    // The number saved; -1 before a save.
    int saved() const { return m_saved; }
    void accept() override;

private:
    EditorContext m_context;
    QComboBox *m_number = nullptr;
    QLineEdit *m_description = nullptr;
    int m_saved = -1;
};

// "Add zones": the defined zones not yet in the area, to be marked.
class TF_GZ3_Add : public QDialog {
    Q_OBJECT
public:
    TF_GZ3_Add(const EditorContext &context, int area, const QString &areaText, QWidget *parent = nullptr);
    QListWidget *zones() const { return m_zones; }
    void accept() override;

private:
    EditorContext m_context;
    int m_area;
    QListWidget *m_zones = nullptr;
};
