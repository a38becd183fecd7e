/*
 * Builds the batch enrolment page and runs its reading loop. `start` opens an EnrolmentPort on the
 * link and marks the page as reading by keeping the port's address in m_port; it then loops on the
 * reader's waitForCard, turning each card into a row of m_batch and a line of the list through
 * `addCard`. `stop` sets m_stop and stops the reader, which ends the wait. The list's lines follow
 * m_batch by index, so `deleteSelected` removes from both at the same position, and `confirm`
 * hands the whole batch to BatchEnrolment::confirm. `setReadingButtons` keeps every control except
 * Stop disabled while a read runs.
 */
#include "users/ui/BatchEnrolmentPage.h"

#include "common/ui/FormKit.h"
#include "frame/Lang.h"
#include "link/LinkConfig.h"
#include "platform/Dialogs.h"
#include "users/EnrolmentPort.h"
#include "users/NewUser.h"
#include "users/UserRules.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString T(const char *key, const char *fallback) {
  return Lang::text(QLatin1String(key), QLatin1String(fallback));
}

QPushButton *button(QWidget *parent, const QString &text, const char *name) {
  auto *b = new QPushButton(text, parent);
  b->setObjectName(QLatin1String(name));
  return b;
}

} // namespace

BatchEnrolmentPage::BatchEnrolmentPage(const UserWindowContext &context,
                                       QWidget *parent, Link *link)
    : QWidget(parent), m_context(context), m_link(link) {
  setObjectName(QStringLiteral("TS_INS_PROX"));
  // The profile text starts as the values window's text for an unassigned profile. It fills each
  // row's profile description column until setSettings replaces it.
  m_settings.profileText = TF_Usr_PROX_Prop::unassignedProfileText();
  auto *layout = new QHBoxLayout(this);

  auto *left = new QVBoxLayout;
  left->addWidget(new QLabel(T("F_User4_PROX_L_BLOCK", "Select Block/CU :"), this));
  m_blocks = new QListWidget(this);
  m_blocks->setObjectName(QStringLiteral("LB_BLOQUES_PROX"));
  m_blocks->addItems(context.blocks);
  m_blocks->setMaximumWidth(180);
  // With only one block, it is selected at once, so block() is not empty before any click.
  if (context.blocks.size() == 1)
    m_blocks->setCurrentRow(0);
  left->addWidget(m_blocks, 1);
  layout->addLayout(left);

  auto *right = new QVBoxLayout;
  m_list = new QTreeWidget(this);
  m_list->setObjectName(QStringLiteral("Lista_INS_PROX"));
  m_list->setRootIsDecorated(false);
  m_list->setAlternatingRowColors(true);
  m_list->setHeaderLabels(
      {T("F_User4_PROX_COL0", "Number"), T("F_User4_PROX_COL1", "Card"),
       T("F_User4_PROX_COL2", "Name"), T("F_User4_PROX_COL3", "Profile"),
       T("F_User4_PROX_COL4", "Profile description"),
       T("F_User4_PROX_COL5", "License"),
       T("F_User4_PROX_COL6", "License description"),
       T("F_User4_PROX_COL7", "Door"), T("F_User4_PROX_COL8", "Floor")});
  m_list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  right->addWidget(m_list, 1);
  auto *buttons = new QHBoxLayout;
  m_start = button(this, T("F_User4_PROX_B_INI", "Start"), "B_INI");
  m_stopButton = button(this, T("F_User4_PROX_B_FIN", "Stop"), "B_FIN");
  m_values = button(this, T("F_User4_PROX_B_PROP", "Values"), "B_PROP");
  m_delete = button(this, T("F_User4_PROX_B_DELETE", "Delete"), "B_BORRAR");
  m_confirm = button(this, T("F_User4_PROX_B_CONFIRMAR", "Confirm"), "B_CONFIRMAR");
  for (QPushButton *b : {m_start, m_stopButton, m_values, m_delete, m_confirm})
    buttons->addWidget(b);
  buttons->addStretch();
  right->addLayout(buttons);
  layout->addLayout(right, 1);
  // Nothing is being read yet: Start, Values, Delete, Confirm and the block list are enabled, and
  // Stop is disabled.
  setReadingButtons(false);

  connect(m_start, &QPushButton::clicked, this, &BatchEnrolmentPage::start);
  connect(m_stopButton, &QPushButton::clicked, this, &BatchEnrolmentPage::stop);
  connect(m_values, &QPushButton::clicked, this, &BatchEnrolmentPage::editValues);
  connect(m_delete, &QPushButton::clicked, this, &BatchEnrolmentPage::deleteSelected);
  connect(m_confirm, &QPushButton::clicked, this, [this] { confirm(); });
}

BatchEnrolmentPage::~BatchEnrolmentPage() {
  // A read still waiting ends at once; its port work is undone by start().
  stop();
}

Link *BatchEnrolmentPage::link() const {
  // A link passed in takes precedence. Otherwise the program's link is asked on each call; it may
  // be null, and `start` then does nothing.
  return m_link ? m_link : ProgramLink::link();
}

bool BatchEnrolmentPage::chooseBlock(const QString &block) {
  // Only an exact match of the block name selects it. False leaves the current selection as it is.
  const QList<QListWidgetItem *> found = m_blocks->findItems(block, Qt::MatchExactly);
  if (found.isEmpty())
    return false;
  m_blocks->setCurrentItem(found.first());
  return true;
}

QString BatchEnrolmentPage::block() const {
  const QListWidgetItem *item = m_blocks->currentItem();
  // A current item that is not selected counts as no block and gives an empty name.
  return item && item->isSelected() ? item->text() : QString();
}

QString BatchEnrolmentPage::prefix() const {
  // With no block chosen this yields the installation followed by "_" and no block name. For that
  // reason editValues and confirm check needBlock first, and start calls this only when block() is
  // not empty.
  return m_context.installation + QLatin1Char('_') + block();
}

bool BatchEnrolmentPage::needBlock() {
  if (!block().isEmpty())
    return true;
  // The operator is told through Dialogs, and false makes the caller stop.
  Dialogs::instance().information(Lang::text(QStringLiteral("F_User4_MENSA04")));
  return false;
}

void BatchEnrolmentPage::setReadingButtons(bool reading) {
  m_start->setEnabled(!reading);
  m_stopButton->setEnabled(reading);
  m_values->setEnabled(!reading);
  m_delete->setEnabled(!reading);
  m_confirm->setEnabled(!reading);
  m_blocks->setEnabled(!reading);
}

void BatchEnrolmentPage::setSettings(const BatchSettings &settings) {
  m_settings = settings;
  m_batch.setValues(settings.values);
  // From now on `start` keeps the chosen values instead of taking the block's proposed number.
  m_settingsChosen = true;
}

void BatchEnrolmentPage::editValues() {
  if (reading() || !needBlock())
    return;
  try {
    const QString folder = m_context.folder;
    // The proposed number comes from UserRules for the block's users table and is read as an int;
    // text that is not numeric gives 0.
    const int proposed =
        UserRules::proposedNumber(folder, prefix() + QStringLiteral("_Users.db")).toInt();
    TF_Usr_PROX_Prop window(m_settings, NewUser::profiles(folder, prefix()),
                            NewUser::licences(folder, prefix()), proposed, this);
    // Only an accepted window changes the settings. Cancelling leaves both them and
    // m_settingsChosen as they were.
    if (window.exec() == QDialog::Accepted)
      setSettings(window.settings());
  } catch (const std::exception &e) {
    FormKit::reportError(e);
  }
}

// The whole reading happens inside this call. waitForCard returns with each card while the event
// loop runs, so Stop, closing the window or even deleting the page can all happen inside the loop.
void BatchEnrolmentPage::start() {
  Link *l = link();
  if (reading() || !l)
    return;
  if (!m_settingsChosen && !block().isEmpty()) {
    // Without values chosen the numbers follow the block's highest.
    try {
      // The proposed number is taken again on each Start until Values has been accepted once.
      BatchSettings s = m_settings;
      s.values.start =
          UserRules::proposedNumber(m_context.folder, prefix() + QStringLiteral("_Users.db"))
              .toInt();
      m_settings = s;
      m_batch.setValues(s.values);
    } catch (const std::exception &e) {
      FormKit::reportError(e);
      return;
    }
  }
  // Both the list and the batch are cleared, which keeps them in step; rows of an earlier Start
  // that were not confirmed are thrown away.
  m_list->clear();
  m_batch.clear();
  EnrolmentPort port(*l);
  QString error;
  // A port that cannot be opened leaves the page not reading, and the error is shown.
  if (!port.begin(EnrolmentPort::Use::Batch, &error)) {
    Dialogs::instance().warning(error);
    return;
  }
  // The address of the stack port is kept only while the loop runs, so that stop() can interrupt
  // the wait. It is reset before the port goes out of scope, unless the page itself has been
  // deleted.
  m_port = &port;
  m_stop = false;
  setReadingButtons(true);
  // The QPointer turns null if the page is deleted during waitForCard or addCard. Every use of a
  // member after a wait is guarded by it.
  QPointer<BatchEnrolmentPage> self(this);
  while (true) {
    const QString card = port.reader().waitForCard();
    // An empty card, as returned when the reader is stopped, also ends the loop.
    if (!self || m_stop || card.isEmpty())
      break;
    addCard(card);
    // addCard shows input dialogs, and Stop can be pressed while they are open, so both checks are
    // made again before the next wait.
    if (!self || m_stop)
      break;
  }
  // The port is ended even when the page is gone, because `port` lives on this call's stack. After
  // that, nothing belonging to the page may be touched.
  port.end();
  if (!self)
    return;
  m_port = nullptr;
  setReadingButtons(false);
}

void BatchEnrolmentPage::stop() {
  // m_stop is set first, so a Stop pressed while addCard's dialogs are open ends the loop even
  // though no wait is running.
  m_stop = true;
  if (m_port)
    m_port->reader().stop();
}

// Asks only the questions the settings switch on, limited to 16, 4 and 2 characters. A question
// that is switched off or left unanswered leaves its text empty.
void BatchEnrolmentPage::addCard(const QString &card) {
  Dialogs &dialogs = Dialogs::instance();
  QString name;
  QString door;
  QString floor;
  if (m_settings.askName)
    dialogs.textInput(T("F_User4_PROX_NAME", "Name ?"), T("F_User4_PROX_NAME", "Name ?"), 16,
                      &name);
  if (m_settings.askDoor)
    dialogs.textInput(T("F_User4_PROX_DOOR", "Door ?"), T("F_User4_PROX_DOOR", "Door ?"), 4,
                      &door);
  if (m_settings.askFloor)
    dialogs.textInput(T("F_User4_PROX_FLOOR", "Floor ?"), T("F_User4_PROX_FLOOR", "Floor ?"), 2,
                      &floor);
  const BatchEnrolment::Row &row = m_batch.add(card, name.trimmed(), door.trimmed(),
                                               floor.trimmed());
  // The batch values as they stand after the add are copied back, so a later Values window and the
  // next Start continue from them.
  m_settings.values = m_batch.values();
  auto *item = new QTreeWidgetItem(m_list);
  item->setText(0, row.number);
  item->setText(1, row.card);
  item->setText(2, row.name);
  item->setText(3, QString::number(row.profile));
  item->setText(4, m_settings.profileText);
  // A null licence shows as an empty cell.
  item->setText(5, row.licence.isNull() ? QString() : row.licence.toString());
  item->setText(6, m_settings.licenceText);
  item->setText(7, row.door);
  item->setText(8, row.floor);
  m_list->scrollToItem(item);
}

void BatchEnrolmentPage::deleteSelected() {
  QTreeWidgetItem *item = m_list->currentItem();
  if (reading() || !item)
    return;
  // The line's index in the list is its index in m_batch, because rows are appended to both in the
  // same order and removed from both together.
  m_batch.removeAt(m_list->indexOfTopLevelItem(item));
  delete item;
}

bool BatchEnrolmentPage::confirm() {
  // An empty batch or no chosen block does nothing and returns false.
  if (reading() || m_batch.rows().isEmpty() || !needBlock())
    return false;
  QString error;
  bool ok = false;
  try {
    FormKit::WaitCursor wait;
    // The wait cursor lasts only for the insert. An exception thrown by the insert becomes the
    // error text shown below.
    ok = m_batch.confirm(m_context.folder, prefix() + QStringLiteral("_Users.db"), &error);
  } catch (const std::exception &e) {
    error = FormKit::errorText(e);
  }
  if (!ok) {
    // Nothing was inserted; the list stays for another try.
    Dialogs::instance().warning(error);
    return false;
  }
  m_list->clear();
  // usersChanged lets the window that owns this page reload its tree; it may be unset.
  if (m_context.usersChanged)
    m_context.usersChanged();
  return true;
}
