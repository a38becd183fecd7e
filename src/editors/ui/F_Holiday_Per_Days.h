#pragma once

#include "editors/ui/EditorWindow.h"

class QTabWidget;
class QTableView;
class Table;
class TableNavigator;
class HolidayRules;

// The holiday editor ("Holidays"): the block's individual holiday days
// (at most 20) on one page and its holiday periods (at most 2) on the
// other, each a grid with its own buttons. Closing posts both.
class TF_Holiday_Per_Days : public EditorWindow {
    Q_OBJECT
public:
    enum class Page { Days, Periods };

    TF_Holiday_Per_Days(ProgramState &state, const QString &installation, const QString &block,
                        QWidget *parent = nullptr);
    ~TF_Holiday_Per_Days() override;

    static TF_Holiday_Per_Days *open(ProgramState &state, const QString &installation, const QString &block, Page page,
                                     QWidget *parent);

    // Opens both tables; false with the reason shown.
    bool openTables();
    void showPage(Page page);

    Table *days() const { return table(); }
    Table *periods() const { return m_periods; }
    TableNavigator *daysNavigator() const { return m_daysNavigator; }
    TableNavigator *periodsNavigator() const { return m_periodsNavigator; }
    QTabWidget *pages() const { return m_pages; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void done(int result) override;

private:
    bool settlePeriods();
    QWidget *gridPage(const QString &name, Table *table, TableNavigator *navigator, const QStringList &fields,
                      const QStringList &titles);

    Table *m_periods = nullptr;
    std::unique_ptr<HolidayRules> m_periodRules;
    TableNavigator *m_daysNavigator = nullptr;
    TableNavigator *m_periodsNavigator = nullptr;
    QTabWidget *m_pages = nullptr;
};
