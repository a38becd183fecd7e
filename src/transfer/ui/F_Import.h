#pragma once

#include "transfer/Receive.h"

#include <QDialog>
#include <QList>

class QLabel;
class QProgressBar;
class QPushButton;
struct ProgramState;

// "Import" (`TF_Import`): asks before the scheduler entries and relay groups
// of a block's central unit replace the block's `_Scheduler` and `_Rele`
// ("Confirm"), then receives them in two steps with the caption
// "Receiving :" and the kind under way, and closes.
class TF_Import : public QDialog {
  Q_OBJECT
public:
  // `cu`: the block's central unit; `installationCus`: the central units
  // of every block of the installation (those the connection may log into).
  TF_Import(ProgramState &state, const QString &installation,
            const QString &block, int cu, const QList<int> &installationCus,
            QWidget *parent = nullptr);

  // What the installation window's command runs: refused while incidence
  // registering is on (the message window, nothing received); otherwise
  // the window for `block`, shown modally. True when a receive succeeded.
  static bool run(ProgramState &state, const QString &installation,
                  const QString &block, QWidget *parent = nullptr);
  // Registers the command "RECEIVE_CONFIG" with the installation window.
  static void attachToInstallationWindow();

  // "Confirm": receives over the program's link; false (with the reason
  // shown) when the unit could not be reached or nothing was received.
  bool confirmClick();
  const Receive::ConfigResult &result() const { return m_result; }
  QString receivingText() const;
  int progressValue() const;

private:
  ProgramState &m_state;
  QString m_installation;
  QString m_block;
  int m_cu;
  QList<int> m_installationCus;
  Receive::ConfigResult m_result;
  QLabel *m_receiving;
  QProgressBar *m_progress;
  QPushButton *m_confirm;
  QPushButton *m_cancel;
};
