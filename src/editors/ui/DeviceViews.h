#pragma once

#include "editors/UsageListing.h"

#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>

class QButtonGroup;
class QLabel;
class QRadioButton;
class QTextEdit;
class QToolButton;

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

// Who uses `number`: the usage rows' kinds and items, shown as information.
void showUsersOf(UsageListing::Side side, const QString &folder, const QString &prefix, const QString &number);
