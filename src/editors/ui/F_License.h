#pragma once

#include "editors/ui/EditorWindow.h"

#include <memory>

class LiftTimeRules;
class QComboBox;
class QLabel;
class QTabWidget;

// "Lift Licence": the block's lift licences (page "General"), the lift
// times (page "Time") and, when a user editor opens it for one user, what
// that user may reach (page "User").
class TF_License : public EditorWindow {
    Q_OBJECT
public:
    // The user a user editor shows the licence of.
    struct LicenceUser {
        QString number;
        QString name;
        QString code;
        QString licenceName;
        QString floor;
    };

    TF_License(ProgramState &state, const QString &installation, const QString &block, QWidget *parent = nullptr);
    ~TF_License() override;

    // Opens the licences and the lift times; `showTimes` shows the "Time" page.
    bool start(bool showTimes);
    // The "User" page for one user (hidden again when the window closes).
    void showUser(const LicenceUser &user);

    // What a user editor calls: the licence editor, modal, positioned on the
    // user's licence (`licence` < 0: none), with the "User" page shown.
    static void openForUser(ProgramState &state, const QString &installation, const QString &block, int licence,
                            const LicenceUser &user, QWidget *parent = nullptr);

    QTabWidget *pages() const { return m_pages; }
    Table *times() const { return m_times; }

protected:
    void closeRules() override;
    bool settleOtherTables() override;

private:
    void openFloorCodes();

    QTabWidget *m_pages = nullptr;
    QWidget *m_timePage = nullptr;
    QWidget *m_userPage = nullptr;
    QComboBox *m_number = nullptr;
    QLabel *m_userLines = nullptr;
    Table *m_times = nullptr;
    std::unique_ptr<LiftTimeRules> m_timeRules;
};
