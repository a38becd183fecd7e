/*
 * Builds the batch-values dialog and reads the choices back out. The constructor starts from a
 * BatchSettings value and builds five group boxes: number, name, profile, licence, door and floor.
 * Each box holds an exclusive pair of radio buttons. The place lambda lays the boxes out two per
 * row. Some boxes have an edit or combo box that is enabled only while its radio button is
 * checked. settings() rebuilds a fresh BatchSettings from the widgets. In that value, "don't
 * assign" for the profile becomes 127 plus its caption, and "don't assign" for the licence leaves
 * the licence unset.
 */
#include "users/ui/F_Usr_PROX_Prop.h"

#include "common/ui/FormKit.h"
#include "frame/Lang.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Falls back to the given English text when the language has no entry for the key.
QString T(const char *key, const char *fallback) {
  return Lang::text(QLatin1String(key), QLatin1String(fallback));
}

// The object name lets each radio button be found by name.
QRadioButton *radio(QWidget *parent, const QString &text, const char *name) {
  auto *r = new QRadioButton(text, parent);
  r->setObjectName(QLatin1String(name));
  return r;
}

// A group of two exclusive choices, the first checked unless `second`.
QGroupBox *twoChoices(QWidget *parent, const QString &title, const char *name,
                      QRadioButton *first, QRadioButton *second,
                      QWidget *besideSecond, bool secondChecked) {
  // The radio buttons arrive parented to the dialog and are moved into the box here.
  auto *box = new QGroupBox(title, parent);
  box->setObjectName(QLatin1String(name));
  auto *layout = new QGridLayout(box);
  first->setParent(box);
  second->setParent(box);
  // The button group belongs to the box and keeps the two choices exclusive.
  auto *group = new QButtonGroup(box);
  group->addButton(first);
  group->addButton(second);
  layout->addWidget(first, 0, 0);
  layout->addWidget(second, 1, 0);
  // The side widget is enabled directly, because checking the first button emits no toggled signal
  // from the second. After that, the connection keeps the widget enabled only while the second
  // button is checked.
  if (besideSecond) {
    besideSecond->setParent(box);
    layout->addWidget(besideSecond, 1, 1);
    besideSecond->setEnabled(secondChecked);
    QObject::connect(second, &QRadioButton::toggled, besideSecond,
                     &QWidget::setEnabled);
  }
  // Stretching column 1 gives the side widget, such as a combo box, the spare width.
  layout->setColumnStretch(1, 1);
  (secondChecked ? second : first)->setChecked(true);
  return box;
}

} // namespace

// This caption is what settings() stores as profileText whenever no profile value is chosen.
QString TF_Usr_PROX_Prop::unassignedProfileText() {
  return Lang::text(QStringLiteral("PRF_SYS_127"));
}

TF_Usr_PROX_Prop::TF_Usr_PROX_Prop(const BatchSettings &current,
                                   const QList<NewUser::Choice> &profiles,
                                   const QList<NewUser::Choice> &licences,
                                   int proposedStart, QWidget *parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("F_Usr_PROX_Prop"));
  setWindowTitle(T("F_Usr_PROX_Prop_Caption", "Values"));
  // Two columns of choices: numbers and name, profile and licence, door
  // and floor.
  auto *layout = new QGridLayout(this);
  // at counts the boxes placed so far. Box k goes to row k/2, column k%2. With five boxes: 0 goes
  // to (0,0), 1 to (0,1), 2 to (1,0), 3 to (1,1), 4 to (2,0).
  int at = 0;
  const auto place = [layout, &at](QWidget *group) {
    layout->addWidget(group, at / 2, at % 2);
    ++at;
  };

  m_numbered = radio(this, T("F_Usr_PROX_Prop_RB_START", "Start value :"), "RB_START");
  m_zero = radio(this, T("F_Usr_PROX_Prop_RB_ZERO", "Every card: 00000"), "RB_ZERO");
  // The edit starts at the proposed start even when "00000" is chosen. It is only disabled in that
  // case.
  m_start = new QLineEdit(QString::number(proposedStart), this);
  m_start->setObjectName(QStringLiteral("E_START"));
  // Accepts 0 to 65534 with at most five characters.
  m_start->setValidator(new QIntValidator(0, 65534, m_start));
  m_start->setMaxLength(5);
  // The start value sits beside the first choice.
  auto *numbers = new QGroupBox(T("F_Usr_PROX_Prop_G_NUMBER", "User number :"), this);
  numbers->setObjectName(QStringLiteral("G_NUMBER"));
  auto *ng = new QGridLayout(numbers);
  auto *ngroup = new QButtonGroup(numbers);
  ngroup->addButton(m_numbered);
  ngroup->addButton(m_zero);
  ng->addWidget(m_numbered, 0, 0);
  ng->addWidget(m_start, 0, 1);
  ng->addWidget(m_zero, 1, 0);
  ng->setColumnStretch(1, 1);
  (current.values.numbered ? m_numbered : m_zero)->setChecked(true);
  // Same rule as twoChoices: the initial enabled state is set by hand, and the toggled signal
  // keeps it in step afterwards.
  m_start->setEnabled(current.values.numbered);
  connect(m_numbered, &QRadioButton::toggled, m_start, &QWidget::setEnabled);
  place(numbers);

  m_nameYes = radio(this, T("F_Usr_PROX_Prop_RB_YES", "Yes"), "RB_NAME_YES");
  // Yes is the first choice and No the second. Passing !askName checks Yes exactly when askName is
  // true.
  place(twoChoices(this, T("F_Usr_PROX_Prop_G_NAME", "Ask user name"),
                               "G_NAME", m_nameYes,
                               radio(this, T("F_Usr_PROX_Prop_RB_NO", "No"), "RB_NAME_NO"),
                               nullptr, !current.askName));

  m_profileNone = radio(this, T("F_Usr_PROX_Prop_RB_NONE", "don't assign"), "RB_PROFILE_NONE");
  m_profileValue = radio(this, T("F_Usr_PROX_Prop_RB_VALUE", "Value :"), "RB_PROFILE_VALUE");
  m_profile = new QComboBox(this);
  m_profile->setObjectName(QStringLiteral("C_PERFIL"));
  m_profile->setMinimumContentsLength(12);
  for (const NewUser::Choice &c : profiles)
    m_profile->addItem(c.description, c.number);
  // findData matches the profile number stored as item data. It returns -1 when the block has no
  // such profile.
  const int chosenProfile = m_profile->findData(current.values.profile);
  // Profile 127, or a number the list lacks, opens with "don't assign" checked, and the combo
  // stays on its first item.
  const bool profileGiven = current.values.profile != 127 && chosenProfile >= 0;
  if (profileGiven)
    m_profile->setCurrentIndex(chosenProfile);
  place(twoChoices(this, T("F_Usr_PROX_Prop_G_PROFILE", "User profile"),
                               "G_PROFILE", m_profileNone, m_profileValue, m_profile,
                               profileGiven));

  m_licenceNone = radio(this, T("F_Usr_PROX_Prop_RB_NONE", "don't assign"), "RB_LICENCE_NONE");
  m_licenceValue = radio(this, T("F_Usr_PROX_Prop_RB_VALUE", "Value :"), "RB_LICENCE_VALUE");
  m_licence = new QComboBox(this);
  m_licence->setObjectName(QStringLiteral("C_LICENCIA"));
  m_licence->setMinimumContentsLength(12);
  for (const NewUser::Choice &c : licences)
    m_licence->addItem(c.description, c.number);
  // A null licence gives -1, the same as a licence not in the list, so "don't assign" is checked.
  const int chosenLicence = current.values.licence.isNull()
                                ? -1
                                : m_licence->findData(current.values.licence.toInt());
  if (chosenLicence >= 0)
    m_licence->setCurrentIndex(chosenLicence);
  place(twoChoices(this, T("F_Usr_PROX_Prop_G_LICENCE", "User lift license"),
                               "G_LICENCE", m_licenceNone, m_licenceValue, m_licence,
                               chosenLicence >= 0));

  m_doorYes = radio(this, T("F_Usr_PROX_Prop_RB_YES", "Yes"), "RB_DOOR_YES");
  // Here No is first and Yes second, so passing askDoor checks Yes when it is true. Floor below
  // works the same way.
  place(twoChoices(this, T("F_Usr_PROX_Prop_G_DOOR", "Ask Door"), "G_DOOR",
                               radio(this, T("F_Usr_PROX_Prop_RB_NO", "No"), "RB_DOOR_NO"),
                               m_doorYes, nullptr, current.askDoor));
  m_floorYes = radio(this, T("F_Usr_PROX_Prop_RB_YES", "Yes"), "RB_FLOOR_YES");
  place(twoChoices(this, T("F_Usr_PROX_Prop_G_FLOOR", "Ask Floor"), "G_FLOOR",
                               radio(this, T("F_Usr_PROX_Prop_RB_NO", "No"), "RB_FLOOR_NO"),
                               m_floorYes, nullptr, current.askFloor));

  // The buttons take the row after the last box and span both columns. With at at 5 that is row 3,
  // the same row as at 6 would give.
  layout->addWidget(FormKit::okCancel(this, QStringLiteral("B_OK"), QStringLiteral("B_CANCEL")),
                    (at + 1) / 2, 0, 1, 2);
}

BatchSettings TF_Usr_PROX_Prop::settings() const {
  BatchSettings s;
  s.values.numbered = m_numbered->isChecked();
  // The start is read even when "00000" is chosen. An empty or blank edit gives 0.
  s.values.start = m_start->text().trimmed().isEmpty() ? 0 : m_start->text().trimmed().toInt();
  // A chosen value needs a current item. If "Value" is checked but the block has no profiles,
  // currentIndex is -1 and the profile falls back to 127.
  if (m_profileValue->isChecked() && m_profile->currentIndex() >= 0) {
    s.values.profile = m_profile->currentData().toInt();
    s.profileText = m_profile->currentText();
  } else {
    s.values.profile = 127;
    s.profileText = unassignedProfileText();
  }
  // Without a chosen licence, values.licence and licenceText stay as the fresh BatchSettings has
  // them. licenceText is then empty.
  if (m_licenceValue->isChecked() && m_licence->currentIndex() >= 0) {
    s.values.licence = m_licence->currentData().toInt();
    s.licenceText = m_licence->currentText();
  }
  s.askName = m_nameYes->isChecked();
  s.askDoor = m_doorYes->isChecked();
  s.askFloor = m_floorYes->isChecked();
  return s;
}
