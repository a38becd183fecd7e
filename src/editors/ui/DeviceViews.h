#pragma once

#include "editors/UsageListing.h"

#include <QDialog>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QButtonGroup;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;
class QTextEdit;
class QToolButton;
class QTreeWidget;
class TableModel;
struct ProgramState;

// The map of one relay or sensor group: its 100 numbers as ten rows (tens
// figure) by ten columns (units figure), each with its number as hint; the
// numbers some item uses are marked. A click makes a number the current one;
// its context menu asks who uses it.
class DeviceMap : public QWidget {
    Q_OBJECT
public:
    explicit DeviceMap(UsageListing::Side side, QWidget *parent = nullptr);

    // Shows group `group` ("0".."9") with the numbers in `used` ("12") marked.
    void showGroup(const QString &group, const QSet<QString> &used);
    QString group() const { return m_group; }
    // The button of tens row `tens`, units column `units`.
    QToolButton *cell(int tens, int units) const;
    bool isMarked(int tens, int units) const;
    // The number last clicked ("012"), empty when none.
    QString current() const { return m_current; }

signals:
    void whoIsUsing(const QString &number);

private:
    UsageListing::Side m_side;
    QString m_group;
    QString m_current;
    QToolButton *m_cells[100] = {};
    QButtonGroup *m_buttons = nullptr;
    QLabel *m_shown = nullptr;
};

// The "Settings" page: who uses each device, ordered by device (repetitions
// show in red) or by component, with the uses of undefined groups apart.
class UsageView : public QWidget {
    Q_OBJECT
public:
    using Groups = std::function<QSet<QString>()>;
    UsageView(UsageListing::Side side, const QString &folder, const QString &prefix, Groups definedGroups,
              QWidget *parent = nullptr);

    // Builds the listing in the chosen order.
    void view();
    void setOrder(UsageListing::Order order);
    QTextEdit *output() const { return m_output; }

private:
    UsageListing::Side m_side;
    QString m_folder;
    QString m_prefix;
    Groups m_groups;
    QRadioButton *m_byDevice = nullptr;
    QRadioButton *m_byComponent = nullptr;
    QTextEdit *m_output = nullptr;
};

// A read-only grid of a Table's rows whose selection and the Table's
// current record follow each other.
QTableView *recordGrid(TableModel *model, QWidget *parent);

// What the relay and the sensor windows share: the groups in a tree (root,
// then group nodes that carry their number), the pages "General" (a list of
// the groups), "Map" (the selected group) and "Settings" (the usage
// listing), a row of buttons ending with "Close", and the update prompt for
// the window's send kind when it closes.
class DeviceWindow : public QDialog {
    Q_OBJECT
public:
    QTreeWidget *tree() const { return m_tree; }
    QTreeWidget *groupList() const { return m_list; }
    QTabWidget *pages() const { return m_pages; }
    DeviceMap *map() const { return m_map; }
    UsageView *usage() const { return m_usage; }

    // The description editor of the window's side (modal).
    void editDescriptions();
    // The send wizard for the window's send kind, shown without waiting.
    void updateCentralUnit();

protected:
    static constexpr int kGroupRole = Qt::UserRole + 2;

    struct Setup {
        UsageListing::Side side;
        QString form;       // "F_Rel"
        QString title;
        QString sendKind;   // "REL"
        QStringList columns; // of the "General" list
        QString closeCaption;
    };
    DeviceWindow(ProgramState &state, const QString &installation, const QString &block, const Setup &setup,
                 QWidget *parent);

    // A button placed before the "Close" button.
    QPushButton *addButton(const char *name, const QString &caption);
    // Shows the map of `group` with the numbers in use marked.
    void showMap(const QString &group);
    QString prefix() const;

    void done(int result) override;

    ProgramState &m_state;
    const QString m_installation;
    const QString m_block;

private:
    Setup m_setup;
    QTreeWidget *m_tree = nullptr;
    QTreeWidget *m_list = nullptr;
    QTabWidget *m_pages = nullptr;
    DeviceMap *m_map = nullptr;
    UsageView *m_usage = nullptr;
    QHBoxLayout *m_buttons = nullptr;
    bool m_closing = false;
};

// Who uses `number`: the usage rows' kinds and items, shown as information.
void showUsersOf(UsageListing::Side side, const QString &folder, const QString &prefix, const QString &number);
