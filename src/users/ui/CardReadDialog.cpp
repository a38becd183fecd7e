/*
 * Shows a modal waiting window while one card is read. `read` opens an EnrolmentPort in single use
 * on the link and keeps its address in m_port for the length of the wait; it then ends the port
 * before hiding the window. Stop, Escape and the close box all reach `stop`, which asks the reader
 * to stop only while m_port is set.
 */
#include "users/ui/CardReadDialog.h"

#include "frame/Lang.h"
#include "link/LinkConfig.h"
#include "platform/Dialogs.h"
#include "users/EnrolmentPort.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString T(const char *key, const char *fallback) {
  return Lang::text(QLatin1String(key), QLatin1String(fallback));
}

} // namespace

CardReadDialog::CardReadDialog(Link &link, QWidget *parent)
    : QDialog(parent), m_link(link) {
  setObjectName(QStringLiteral("F_CardRead"));
  setWindowTitle(T("F_User4_New2_READ_Caption", "Proximity reader"));
  setModal(true);
  auto *layout = new QVBoxLayout(this);
  auto *text = new QLabel(
      T("F_User4_New2_READ_WAIT", "Waiting for a card on the proximity reader ..."),
      this);
  text->setObjectName(QStringLiteral("L_WAIT"));
  layout->addWidget(text);
  auto *busy = new QProgressBar(this);
  // A range of 0 to 0 makes the bar a busy indicator with no percentage.
  busy->setRange(0, 0);
  busy->setTextVisible(false);
  layout->addWidget(busy);
  auto *row = new QHBoxLayout;
  row->addStretch();
  auto *stopButton = new QPushButton(T("F_User4_New2_B_STOP", "Stop"), this);
  stopButton->setObjectName(QStringLiteral("B_PARAR"));
  row->addWidget(stopButton);
  layout->addLayout(row);
  connect(stopButton, &QPushButton::clicked, this, &CardReadDialog::stop);
}

CardReadDialog::~CardReadDialog() = default;

void CardReadDialog::stop() {
  if (m_port)
    m_port->reader().stop();
}

// The window is not closed here; read hides it once the wait returns.
void CardReadDialog::reject() {
  // Escape or the window's close box stop the read like "Stop".
  stop();
}

QString CardReadDialog::read() {
  EnrolmentPort port(m_link);
  QString error;
  if (!port.begin(EnrolmentPort::Use::Single, &error)) {
    Dialogs::instance().warning(error);
    return QString();
  }
  m_port = &port;
  show();
  const QString card = port.reader().waitForCard();
  // m_port is cleared before the port ends, so a later stop() cannot reach it.
  m_port = nullptr;
  port.end();
  hide();
  return card;
}

QString CardReadDialog::readCard(QWidget *parent) {
  Link *link = ProgramLink::link();
  // Without a program link no window is shown and the result is empty.
  if (!link)
    return QString();
  CardReadDialog dialog(*link, parent);
  return dialog.read();
}
