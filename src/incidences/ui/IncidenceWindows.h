#pragma once

#include "incidences/ui/F_Evento2.h"
#include "incidences/ui/F_Incidencias_M.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class IncidenceMonitor;
class QWidget;
class TF_INCID;
class TF_Incidences_MORE00;
struct IncidenceRow;
struct ProgramState;
struct Warning;

// The windows of incidence registering, created once on the program's
// monitor: the incidence window, the viewer, the warning rules and a
// warning window for every warning that fires. Keeps the program-wide
// "registering" flag in step with the monitor (closing the program is
// refused while it is set).
class IncidenceWindows : public QObject {
    Q_OBJECT
public:
    IncidenceWindows(ProgramState &state, IncidenceMonitor &monitor, QWidget *parent);
    ~IncidenceWindows() override;

    // "Incidences Registering" for the installation of the installation window.
    void showIncidences(const QString &workFolder, const QString &installation);
    // "Incidences management" on a log table (empty: none).
    void showViewer(const QString &table);
    // "Special Warnings" of the installation the incidence window is on.
    void showRules();

    void setPasswordAsker(std::function<std::optional<QString>()> asker);
    // The user window for a row naming a user; without one the user's data
    // are shown in a message.
    void setUserOpener(std::function<void(const IncidenceRow &)> opener);

    IncidenceMonitor &monitor() { return m_monitor; }
    TF_INCID *incidenceWindow() const { return m_incid; }
    TF_Incidences_MORE00 *viewer() const { return m_viewer; }
    TF_Evento2 *rulesWindow() const { return m_rules; }
    // The warning windows still open.
    QList<TF_Incidencias_M *> warningWindows() const;

    // A small indicator ("Incidences Registering" and a moving bar) shown
    // while registering, for the main window's status bar.
    QWidget *createIndicator(QWidget *parent);

signals:
    void registeringChanged(bool on);

private:
    void showWarning(const Warning &warning);
    void showUserData(const IncidenceRow &row);

    ProgramState &m_state;
    IncidenceMonitor &m_monitor;
    QWidget *m_parent;
    TF_INCID *m_incid;
    TF_Incidences_MORE00 *m_viewer;
    QPointer<TF_Evento2> m_rules;
    QList<QPointer<TF_Incidencias_M>> m_warnings;
    std::function<void(const IncidenceRow &)> m_userOpener;
};
