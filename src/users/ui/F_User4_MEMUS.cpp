#include "users/ui/F_User4_MEMUS.h"

#include "common/ui/FormKit.h"
#include "frame/Lang.h"
#include "link/LinkConfig.h"
#include "transfer/CuBracket.h"
#include "transfer/Receive.h"

#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QString T(const char *key, const char *fallback) {
  return Lang::text(QLatin1String(key), QLatin1String(fallback));
}

const QString kUnknown = QStringLiteral("??");

} // namespace

TF_User4_MEMUS::TF_User4_MEMUS(const UserUnit &unit, CuCommands *commands,
                               QWidget *parent)
    : QDialog(parent), m_unit(unit),
      m_commands(commands ? commands : ProgramLink::commands()) {
  setObjectName(QStringLiteral("F_User4_MEMUS"));
  setWindowTitle(T("F_User4_MEMUS_Caption", "Central unit user memory"));
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(FormKit::heading(
      QStringLiteral("L_HEADING"),
      T("F_User4_MEMUS_Caption", "Central unit user memory"), this));
  // The central-unit code is padded to two digits, e.g. 5 shows as (CU 05).
  auto *block = new QLabel(QStringLiteral("%1  (CU %2)")
                               .arg(unit.block)
                               .arg(unit.cu, 2, 10, QLatin1Char('0')),
                           this);
  block->setObjectName(QStringLiteral("L_BLOCK"));
  layout->addWidget(block);
  auto *form = new QFormLayout;
  const auto value = [this](const char *name) {
    auto *l = new QLabel(kUnknown, this);
    l->setObjectName(QLatin1String(name));
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
  };
  m_occupied = value("L_OCCUPIED");
  m_users = value("L_USERS");
  m_holes = value("L_HOLES");
  form->addRow(T("F_User4_MEMUS_OCCUPIED", "Total occupied :"), m_occupied);
  form->addRow(T("F_User4_MEMUS_USERS", "Users :"), m_users);
  form->addRow(T("F_User4_MEMUS_HOLES", "Holes :"), m_holes);
  layout->addLayout(form);
  setMinimumWidth(320);
  auto *ok = new QPushButton(T("F_User4_InfoONL_B_OK", "Ok"), this);
  ok->setObjectName(QStringLiteral("B_OK"));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  auto *row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(ok);
  layout->addLayout(row);
}

QString TF_User4_MEMUS::occupiedText() const { return m_occupied->text(); }
QString TF_User4_MEMUS::usersText() const { return m_users->text(); }
QString TF_User4_MEMUS::holesText() const { return m_holes->text(); }

bool TF_User4_MEMUS::query() {
  std::optional<Receive::MemoryCounts> counts;
  // Counts are requested only when there are commands and the unit opens through the bracket;
  // otherwise counts stays empty.
  if (m_commands) {
    FormKit::WaitCursor wait;
    CuBracket bracket(*m_commands);
    if (m_unit.open(bracket))
      counts = Receive::userMemory(*m_commands);
  }
  if (!counts) {
    for (QLabel *l : {m_occupied, m_users, m_holes})
      l->setText(kUnknown);
    return false;
  }
  m_occupied->setText(QString::number(counts->occupied));
  m_users->setText(QString::number(counts->users));
  // Holes are derived rather than read: e.g. 120 occupied and 100 users show 20.
  m_holes->setText(QString::number(counts->occupied - counts->users));
  return true;
}

void TF_User4_MEMUS::open(const UserUnit &unit, QWidget *parent) {
  TF_User4_MEMUS window(unit, nullptr, parent);
  // Queued with zero delay so the query runs from exec's event loop after the window is shown;
  // capturing window by reference holds because window outlives exec and the timer is tied to it.
  QTimer::singleShot(0, &window, [&window] { window.query(); });
  window.exec();
}
