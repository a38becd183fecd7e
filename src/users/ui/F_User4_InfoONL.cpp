/*
 * Modal warning shown before a user operation in online mode. Top to bottom it shows a heading
 * with a warning icon, the rules' warning text, an optional reason in red, a link to the unit's
 * free-users memory window, a decision prompt, and Ok/Cancel. ask builds the dialog on the stack,
 * runs it, and returns true only when Ok accepts it. The link goes through openMemory to the
 * replaceable memoryOpener callback, which receives the unit stored at construction.
 */
#include "users/ui/F_User4_InfoONL.h"

#include "common/ui/FormKit.h"
#include "frame/Lang.h"
#include "users/UserRules.h"
#include "users/ui/F_User4_MEMUS.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Shorthand that passes the translation key to Lang::text together with the English text as the
// fallback.
QString T(const char *key, const char *fallback) {
  return Lang::text(QLatin1String(key), QLatin1String(fallback));
}

} // namespace

TF_User4_InfoONL::TF_User4_InfoONL(const UserUnit &unit, const QString &reason,
                                   QWidget *parent)
    : QDialog(parent), m_unit(unit) {
  setObjectName(QStringLiteral("F_User4_InfoONL"));
  setWindowTitle(T("F_User4_InfoONL_Caption", "Warning"));
  auto *layout = new QVBoxLayout(this);
  auto *top = new QHBoxLayout;
  auto *icon = new QLabel(this);
  icon->setPixmap(
      style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(40, 40));
  icon->setAlignment(Qt::AlignTop);
  top->addWidget(icon);
  top->addWidget(FormKit::heading(
                     QStringLiteral("L_HEADING"),
                     T("F_User4_InfoONL_Heading", "User online management"),
                     this),
                 1);
  layout->addLayout(top);

  m_text = new QLabel(UserRules::onlineWarningText(), this);
  m_text->setObjectName(QStringLiteral("L_TEXT"));
  m_text->setWordWrap(true);
  m_text->setMinimumWidth(520);
  layout->addWidget(m_text);
  // An empty reason adds no label at all, so the dialog then shows only the general warning.
  if (!reason.isEmpty()) {
    auto *why = new QLabel(reason, this);
    why->setObjectName(QStringLiteral("L_REASON"));
    why->setWordWrap(true);
    why->setStyleSheet(QStringLiteral("QLabel{color:#b00020;}"));
    layout->addWidget(why);
  }

  // The translated text is HTML-escaped because it is placed inside anchor markup. The href value
  // is never used as an address; any activation of the link opens the memory window.
  auto *link = new QLabel(
      QStringLiteral("<a href=\"memory\">%1</a>")
          .arg(T("F_User4_InfoONL_LINK",
                 "Press here to see the number of free users and holes.")
                   .toHtmlEscaped()),
      this);
  link->setObjectName(QStringLiteral("L_MEMORY"));
  link->setTextInteractionFlags(Qt::LinksAccessibleByMouse |
                                Qt::LinksAccessibleByKeyboard);
  connect(link, &QLabel::linkActivated, this, [this] { openMemory(); });
  layout->addWidget(link);

  auto *decision = new QLabel(
      Lang::text(QStringLiteral("L_MEN_DECISION00")) + QLatin1Char('\n') +
          Lang::text(QStringLiteral("L_MEN_DECISION01")),
      this);
  decision->setObjectName(QStringLiteral("L_DECISION"));
  QFont bold = decision->font();
  bold.setBold(true);
  decision->setFont(bold);
  layout->addSpacing(6);
  layout->addWidget(decision);

  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  auto *ok = new QPushButton(T("F_User4_InfoONL_B_OK", "Ok"), this);
  ok->setObjectName(QStringLiteral("B_OK"));
  auto *cancel = new QPushButton(T("F_User4_InfoONL_B_CANCEL", "Cancel"), this);
  cancel->setObjectName(QStringLiteral("B_CANCEL"));
  // Cancel is the default button, so pressing Enter declines rather than confirms.
  cancel->setDefault(true);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // The opener is assigned last and can be replaced after construction. The link reaches it only
  // through openMemory, so a replacement takes effect.
  memoryOpener = [this](const UserUnit &u) { TF_User4_MEMUS::open(u, this); };
}

QString TF_User4_InfoONL::text() const { return m_text->text(); }

void TF_User4_InfoONL::openMemory() {
  // If the opener has been cleared, activating the link does nothing.
  if (memoryOpener)
    memoryOpener(m_unit);
}

bool TF_User4_InfoONL::ask(QWidget *parent, const UserUnit &unit,
                           const QString &reason) {
  // Closing the window's frame also gives Rejected, so only the Ok button yields true.
  TF_User4_InfoONL warning(unit, reason, parent);
  return warning.exec() == QDialog::Accepted;
}
