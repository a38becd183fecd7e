/*
 * Runs a modal dialog that receives a block's configuration from its central unit. run() rejects
 * empty blocks and calls made while registering is active. It then reads the installation's blocks
 * to find the block's CU and collect every CU code, and executes the dialog. confirmClick() opens
 * a CuBracket on the program link and calls Receive::receiveConfiguration with a callback that
 * moves the bar and caption. It closes the bracket in every case after opening, then accepts or
 * rejects. attachToInstallationWindow() registers all of this as the RECEIVE_CONFIG command.
 */
#include "transfer/ui/F_Import.h"

#include "common/ui/FormKit.h"
#include "editors/ui/F_Princ.h"
#include "frame/Lang.h"
#include "frame/ProgramState.h"
#include "link/CuCommands.h"
#include "link/LinkConfig.h"
#include "platform/Dialogs.h"
#include "store/InstallationFile.h"
#include "transfer/CuBracket.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Passes Lang an English fallback together with each key.
QString T(const char *key, const char *fallback) {
  return Lang::text(QLatin1String(key), QLatin1String(fallback));
}

} // namespace

TF_Import::TF_Import(ProgramState &state, const QString &installation,
                     const QString &block, int cu,
                     const QList<int> &installationCus, QWidget *parent)
    : QDialog(parent), m_state(state), m_installation(installation),
      m_block(block), m_cu(cu), m_installationCus(installationCus) {
  setObjectName(QStringLiteral("F_Import"));
  setWindowTitle(T("F_Import_Caption", "Import"));
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(FormKit::heading(
      QStringLiteral("L_HEADING"),
      T("F_Import_Heading", "Receiving Data from Central Unit"), this));
  auto *name = new QLabel(block, this);
  name->setObjectName(QStringLiteral("L_BLOCK"));
  QFont bold = name->font();
  bold.setBold(true);
  name->setFont(bold);
  layout->addWidget(name);
  layout->addWidget(new QLabel(
      T("F_Import_Label1",
        "All configuration data will be received from the AXO Central Unit."),
      this));
  layout->addWidget(new QLabel(
      T("F_Import_Label2", "Do you really want to continue ?"), this));
  m_receiving = new QLabel(this);
  m_receiving->setObjectName(QStringLiteral("L_RECEIVING"));
  layout->addWidget(m_receiving);
  m_progress = new QProgressBar(this);
  m_progress->setObjectName(QStringLiteral("Barra"));
  // The bar starts at 0 of 2 and is reset to that on each confirm.
  m_progress->setRange(0, 2);
  m_progress->setValue(0);
  layout->addWidget(m_progress);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  m_confirm = new QPushButton(T("F_Import_B_CONFIRM", "Confirm"), this);
  m_confirm->setObjectName(QStringLiteral("B_CONFIRM"));
  m_confirm->setDefault(true);
  m_cancel = new QPushButton(T("F_Import_B_CANCEL", "Cancel"), this);
  m_cancel->setObjectName(QStringLiteral("B_CANCEL"));
  buttons->addWidget(m_confirm);
  buttons->addWidget(m_cancel);
  layout->addLayout(buttons);
  connect(m_confirm, &QPushButton::clicked, this, [this] { confirmClick(); });
  connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString TF_Import::receivingText() const { return m_receiving->text(); }
int TF_Import::progressValue() const { return m_progress->value(); }

bool TF_Import::confirmClick() {
  // Clears the previous result first, so an early return leaves a default result.
  m_result = Receive::ConfigResult();
  CuCommands *commands = ProgramLink::commands();
  // Without a program link, nothing happens and the dialog stays open with its buttons enabled.
  if (!commands)
    return false;
  m_confirm->setEnabled(false);
  m_cancel->setEnabled(false);
  CuBracket bracket(*commands);
  if (!bracket.open(m_installation, m_cu, m_installationCus,
                    m_state.cuSessionOpen)) {
    m_confirm->setEnabled(true);
    m_cancel->setEnabled(true);
    // A failure recorded by the link is shown in preference to the bracket's own text.
    if (commands->lastFailure().kind != CuFailure::Kind::None)
      ProgramLink::showFailure(commands->lastFailure());
    else
      Dialogs::instance().warning(bracket.failureText());
    return false;
  }
  {
    FormKit::WaitCursor wait;
    m_progress->setRange(0, 2);
    m_progress->setValue(0);
    // Each kind shows its caption while it is read; the bar counts the kinds
    // done.
    const auto progress = [this](const QString &caption, int step) {
      m_progress->setValue(step);
      // An empty caption only advances the bar and leaves the previous caption in place.
      if (!caption.isEmpty())
        m_receiving->setText(T("F_Import_Receiving", "Receiving :") +
                             QLatin1Char(' ') + caption);
      // Repaints the window but holds back clicks and keys, so Cancel and Confirm cannot fire
      // mid-receive.
      QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    try {
      m_result = Receive::receiveConfiguration(
          *commands, m_state.workFolder,
          m_installation + QLatin1Char('_') + m_block, progress);
    } catch (const std::exception &e) {
      m_result.ok = false;
      m_result.message = FormKit::errorText(e);
    }
  }
  bracket.close();
  if (!m_result.ok) {
    Dialogs::instance().warning(
        T("F_Import_Failed", "The configuration of the central unit was not "
                             "received completely:") +
        QLatin1Char('\n') + m_result.message);
    // A failed receive closes the dialog after the warning; retrying means running the command
    // again.
    reject();
    return false;
  }
  accept();
  return true;
}

bool TF_Import::run(ProgramState &state, const QString &installation,
                    const QString &block, QWidget *parent) {
  if (block.isEmpty())
    return false;
  // The monitor holds the line while registering: nothing is received.
  if (state.registeringActive) {
    Dialogs::instance().messageWindow(
        Lang::message(QStringLiteral("F_INCID_ENA00")),
        Lang::message(QStringLiteral("F_INCID_ENA01")));
    return false;
  }
  // cu stays -1 until a match is found, and the first block with the name wins. Blocks A(3), B(5),
  // B(7) with block B give cu 5 and cus [3, 5, 7].
  int cu = -1;
  QList<int> cus;
  try {
    for (const BlockRecord &b :
         InstallationFile(state.workFolder, installation).readBlocks()) {
      cus << b.code();
      if (cu < 0 && b.name() == block)
        cu = b.code();
    }
  } catch (const std::exception &e) {
    FormKit::reportError(e);
    return false;
  }
  // A block missing from the installation file returns false with no message.
  if (cu < 0)
    return false;
  TF_Import window(state, installation, block, cu, cus, parent);
  // True only when confirmClick accepted the dialog after a full receive.
  return window.exec() == QDialog::Accepted;
}

void TF_Import::attachToInstallationWindow() {
  TF_Principal::registerCommand(
      QStringLiteral("RECEIVE_CONFIG"), [](TF_Principal &window) {
        // The selection is refreshed only after a receive that succeeded.
        if (run(window.state(), window.installationName(),
                window.selectedBlock(), window.window()))
          window.refreshSelection();
      });
}
