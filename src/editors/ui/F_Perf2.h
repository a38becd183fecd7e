#pragma once

#include "editors/ui/EditorWindow.h"

#include <QDialog>
#include <QLineEdit>

#include <optional>

class ProfileRules;
class QComboBox;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

// A box of the subprofile panel: it shows "nn name" and takes a node
// dropped from the areas tree (an area only) or the timetables tree.
class TF_Perf2_Box : public QLineEdit {
    Q_OBJECT
public:
    TF_Perf2_Box(QTreeWidget *source, QWidget *parent);
    // True when `item` may be dropped here: a top-level node of the source tree.
    bool accepts(const QTreeWidget *tree, const QTreeWidgetItem *item) const;
    // Writes the node's text when accepted.
    bool take(const QTreeWidget *tree, const QTreeWidgetItem *item);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QTreeWidget *m_source;
};

// The profile editor ("Profile Manegement"): the block's profiles 0 .. 63,
// its areas with their zones and access points, and its timetables as
// three trees; the three subprofiles A, B and C of the selected profile,
// each an area and a timetable dropped from the trees; new and delete.
// The system profiles are not shown here.
class TF_Perf2 : public EditorWindow {
    Q_OBJECT
public:
    enum Box { AreaA, TimeA, AreaB, TimeB, AreaC, TimeC };

    TF_Perf2(ProgramState &state, const QString &installation, const QString &block, QWidget *parent = nullptr);

    // Opens the table and builds the trees; false when the table cannot be opened.
    bool start();
    // The one editor of the installation window: created on first use,
    // pointed at `block` and shown again with its fields cleared.
    static TF_Perf2 *showFor(ProgramState &state, const QString &installation, const QString &block,
                             QWidget *parent = nullptr);

    // Rebuilds the three trees and the name lists; the selection is cleared.
    void rebuild();
    // Selects profile `number` as the operator would; false when it is not listed.
    bool selectProfile(int number);
    std::optional<int> selectedProfile() const { return m_selected; }
    QString selectedText() const;
    TF_Perf2_Box *box(Box box) const { return m_boxes[box]; }
    // Drops a node on a box as the mouse would; false when refused.
    bool dropOn(Box box, QTreeWidgetItem *item);
    QTreeWidget *profilesTree() const { return m_profiles; }
    QTreeWidget *areasTree() const { return m_areas; }
    QTreeWidget *timetablesTree() const { return m_timetables; }

    // The commands of the window.
    void newProfile();
    void deleteProfile();
    void saveProfile();
    void showInfo();

protected:
    bool repostOnClose() const override { return false; }
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillBoxes();
    void onProfileChosen();
    void clearSelection();

    QTreeWidget *m_profiles = nullptr;
    QTreeWidget *m_areas = nullptr;
    QTreeWidget *m_timetables = nullptr;
    QLabel *m_selectedLabel = nullptr;
    TF_Perf2_Box *m_boxes[6] = {};
    QStringList m_areaNames;      // 32 names by number
    QStringList m_timetableNames; // 32 names by number
    std::optional<int> m_selected;
    bool m_pointerSeen = false;
};

// "New Profile": the free numbers and a description; OK posts the new row
// when the description is not taken.
class TF_Perf2_NUEVO : public QDialog {
    Q_OBJECT
public:
    TF_Perf2_NUEVO(Table *table, const EditorContext &context, const QList<int> &free, QWidget *parent = nullptr);
    QComboBox *numbers() const { return m_numbers; }
    QLineEdit *description() const { return m_description; }
    // The number of the profile created; empty when none was.
    std::optional<int> created() const { return m_created; }
    // OK: saves, or stays open with the reason shown.
    void tryAccept();

private:
    Table *m_table;
    EditorContext m_context;
    QComboBox *m_numbers = nullptr;
    QLineEdit *m_description = nullptr;
    std::optional<int> m_created;
};

// "Users": the users that carry a profile which was to be deleted.
class TF_Perf_USR_DEPEND : public QDialog {
    Q_OBJECT
public:
    TF_Perf_USR_DEPEND(const QString &profileText, const EditorContext &context, int profile,
                       QWidget *parent = nullptr);
    QTreeWidget *list() const { return m_list; }

private:
    QTreeWidget *m_list = nullptr;
};
