/*
 * Runs a seven-step wizard that collects one new user's data and hands it to NewUser::create. A
 * QStackedWidget holds one page per Step value, and showStep keeps the step title and the
 * navigation buttons in line with m_step. Choosing a block drives what the other pages offer:
 * block type, profiles, lift licences and a proposed user number. A card read through
 * EnrolmentPort blocks navigation and closing while m_port exists. After a successful insert the
 * form clears, proposes the next number and returns to the first step.
 */
#include "users/ui/F_User4_New2.h"

#include "common/ui/FormKit.h"
#include "editors/ui/F_Perf2.h"
#include "frame/Lang.h"
#include "frame/ProgramState.h"
#include "link/Link.h"
#include "link/LinkConfig.h"
#include "platform/Dialogs.h"
#include "store/InstallationFile.h"
#include "users/EnrolmentPort.h"
#include "users/UserRules.h"
#include "users/ui/F_User4_InfoONL.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Looks up a translated text by key and falls back to the given English text.
QString T(const char *key, const char *fallback) {
  return Lang::text(QLatin1String(key), QLatin1String(fallback));
}

// Highest user number the number box keeps; leaveNumber lowers larger five-digit entries to it.
constexpr int kHighestNumber = 65534;

// Digits, the letters A to F and space; typed letters become capitals.
void hexBox(QLineEdit *edit, int length) {
  // The length given here can be changed later; onDeviceKind does this for the device box.
  edit->setMaxLength(length);
  edit->setValidator(new QRegularExpressionValidator(
      QRegularExpression(QStringLiteral("[0-9A-Fa-f ]*")), edit));
  // textEdited fires only for user typing, so the setText below does not call this lambda again;
  // the cursor is put back because setText moves it to the end.
  QObject::connect(edit, &QLineEdit::textEdited, edit,
                   [edit](const QString &text) {
                     const QString upper = text.toUpper();
                     if (upper != text) {
                       const int at = edit->cursorPosition();
                       edit->setText(upper);
                       edit->setCursorPosition(at);
                     }
                   });
}

QLineEdit *lineEdit(QWidget *parent, const char *name, int length) {
  auto *e = new QLineEdit(parent);
  e->setObjectName(QLatin1String(name));
  e->setMaxLength(length);
  return e;
}

QComboBox *comboBox(QWidget *parent, const char *name) {
  auto *c = new QComboBox(parent);
  c->setObjectName(QLatin1String(name));
  c->setEditable(false);
  c->setMinimumContentsLength(20);
  return c;
}

QLabel *caption(QWidget *parent, const QString &text, const char *name) {
  auto *l = new QLabel(text, parent);
  l->setObjectName(QLatin1String(name));
  return l;
}

} // namespace

// `link` and `commands` may be null; link() and commands() then fall back to ProgramLink.
TF_User4_New2::TF_User4_New2(const UserWindowContext &context,
                             QWidget *parent, Link *link,
                             CuCommands *commands)
    : QDialog(parent), m_context(context), m_link(link),
      m_commands(commands) {
  setObjectName(QStringLiteral("F_User4_New2"));
  setWindowTitle(T("F_User4_New2_Caption", "New user"));
  setWindowFlag(Qt::Window);
  setModal(false);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(FormKit::heading(QStringLiteral("L_HEADING"),
                                     T("F_User4_New2_Caption", "New user"),
                                     this));
  m_stepTitle = new QLabel(this);
  m_stepTitle->setObjectName(QStringLiteral("L_STEP"));
  QFont bold = m_stepTitle->font();
  bold.setBold(true);
  m_stepTitle->setFont(bold);
  layout->addWidget(m_stepTitle);

  // Pages must be added in the order of the Step enum, because showStep uses the step as the stack
  // index.
  m_pages = new QStackedWidget(this);
  m_pages->setObjectName(QStringLiteral("Paginas"));
  m_pages->addWidget(namesPage());
  m_pages->addWidget(codePage());
  m_pages->addWidget(accessPage());
  m_pages->addWidget(liftPage());
  m_pages->addWidget(photoPage());
  m_pages->addWidget(dataPage());
  m_pages->addWidget(finallyPage());
  layout->addWidget(m_pages, 1);

  auto *buttons = new QHBoxLayout;
  m_cancel = new QPushButton(T("F_User4_New2_B_CANCEL", "Cancel"), this);
  m_cancel->setObjectName(QStringLiteral("B_CANCEL"));
  m_back = new QPushButton(QStringLiteral("<<"), this);
  m_back->setObjectName(QStringLiteral("B_BACK"));
  m_next = new QPushButton(QStringLiteral(">>"), this);
  m_next->setObjectName(QStringLiteral("B_NEXT"));
  m_create = new QPushButton(T("F_User4_New2_B_CREATE", "Create"), this);
  m_create->setObjectName(QStringLiteral("B_CREATE"));
  buttons->addWidget(m_cancel);
  buttons->addStretch();
  buttons->addWidget(m_back);
  buttons->addWidget(m_next);
  buttons->addWidget(m_create);
  layout->addLayout(buttons);
  connect(m_cancel, &QPushButton::clicked, this, &QWidget::close);
  connect(m_back, &QPushButton::clicked, this, &TF_User4_New2::back);
  connect(m_next, &QPushButton::clicked, this, &TF_User4_New2::next);
  connect(m_create, &QPushButton::clicked, this, [this] { create(); });

  // addItems and setCurrentIndex may each emit currentIndexChanged; the explicit call still fills
  // block type, profiles, licences and number for whatever index results. With one block it is
  // preselected; with several, none is chosen.
  m_block->addItems(m_context.blocks);
  m_block->setCurrentIndex(m_context.blocks.size() == 1 ? 0 : -1);
  onBlockChosen();
  // For operator level 2 the lift captions stay disabled (onLift skips them at that level) and the
  // profile editor button is hidden.
  if (m_context.operatorLevel == 2) {
    m_licenceCaption->setEnabled(false);
    m_floorCaption->setEnabled(false);
    m_profiles->hide();
  }
  // Runs after every page exists, because showStep reads m_door and the navigation buttons.
  showStep(Names);
  resize(560, 380);
}

TF_User4_New2::~TF_User4_New2() = default;

// The window deletes itself on close, so callers must not keep the returned pointer past that.
TF_User4_New2 *TF_User4_New2::open(const UserWindowContext &context,
                                   QWidget *parent) {
  auto *w = new TF_User4_New2(context, parent);
  w->setAttribute(Qt::WA_DeleteOnClose);
  w->show();
  w->raise();
  return w;
}

Link *TF_User4_New2::link() const {
  return m_link ? m_link : ProgramLink::link();
}

CuCommands *TF_User4_New2::commands() const {
  return m_commands ? m_commands : ProgramLink::commands();
}

// --- pages -------------------------------------------------------------------

QWidget *TF_User4_New2::namesPage() {
  auto *page = new QWidget(this);
  page->setObjectName(QStringLiteral("TS_NAME"));
  auto *form = new QFormLayout(page);
  // The number box and the code box hold at most 5 and 10 characters.
  m_name = lineEdit(page, "E_NOMBRE", 16);
  form->addRow(caption(page, T("F_User4_New2_L_NAME", "Name :"), "L_NAME"),
               m_name);
  m_block = comboBox(page, "C_BLOQUE");
  form->addRow(caption(page, T("F_User4_New2_L_BLOCK", "Block :"), "L_BLOCK"),
               m_block);
  m_blockType = caption(page, QStringLiteral("?"), "L_TIPO_VALUE");
  form->addRow(caption(page, T("F_User4_New2_L_TYPE", "Type :"), "L_TIPO"),
               m_blockType);
  auto *profileRow = new QHBoxLayout;
  m_profile = comboBox(page, "C_PERFIL");
  m_profiles = new QPushButton(T("F_User4_New2_B_PROFILES", "Profiles..."), page);
  m_profiles->setObjectName(QStringLiteral("B_PERFILES"));
  profileRow->addWidget(m_profile, 1);
  profileRow->addWidget(m_profiles);
  form->addRow(
      caption(page, T("F_User4_New2_L_PROFILE", "Profile :"), "L_PERFIL"),
      profileRow);
  connect(m_block, &QComboBox::currentIndexChanged, this,
          &TF_User4_New2::onBlockChosen);
  connect(m_profiles, &QPushButton::clicked, this,
          &TF_User4_New2::openProfiles);
  return page;
}

QWidget *TF_User4_New2::codePage() {
  auto *page = new QWidget(this);
  page->setObjectName(QStringLiteral("TS_CODE"));
  auto *form = new QFormLayout(page);
  m_number = lineEdit(page, "E_NUMERO", 5);
  hexBox(m_number, 5);
  form->addRow(caption(page, T("F_User4_New2_L_NUMBER", "User number :"),
                       "L_NUMERO"),
               m_number);
  m_codeType = comboBox(page, "C_TIPO_CODE");
  // Fills the four code types from the language texts with keys ending 00 to 03; leaveCode and the
  // card reader pick indices 0 and 3 of this list.
  for (int i = 0; i < 4; ++i)
    m_codeType->addItem(
        Lang::text(QStringLiteral("F_Usesr4_NEW2_C_TIPO_CODE%1")
                       .arg(i, 2, 10, QLatin1Char('0'))));
  form->addRow(caption(page, T("F_User4_New2_L_CODE_TYPE", "Code type :"),
                       "L_TIPO_CODE"),
               m_codeType);
  m_code = lineEdit(page, "E_CODIGO", 10);
  hexBox(m_code, 10);
  form->addRow(caption(page, T("F_User4_New2_L_CODE", "Code :"), "L_CODIGO"),
               m_code);
  auto *reader = new QHBoxLayout;
  m_readStart = new QPushButton(T("F_User4_New2_B_READ", "Read card"), page);
  m_readStart->setObjectName(QStringLiteral("B_LEER"));
  m_readStop = new QPushButton(T("F_User4_New2_B_STOP", "Stop"), page);
  m_readStop->setObjectName(QStringLiteral("B_PARAR"));
  m_readStop->setEnabled(false);
  reader->addWidget(m_readStart);
  reader->addWidget(m_readStop);
  reader->addStretch();
  // An empty label keeps the reader buttons under the field column.
  form->addRow(QString(), reader);
  connect(m_number, &QLineEdit::editingFinished, this,
          &TF_User4_New2::leaveNumber);
  connect(m_code, &QLineEdit::editingFinished, this,
          &TF_User4_New2::leaveCode);
  connect(m_readStart, &QPushButton::clicked, this,
          &TF_User4_New2::startReading);
  connect(m_readStop, &QPushButton::clicked, this,
          &TF_User4_New2::stopReading);
  return page;
}

QWidget *TF_User4_New2::accessPage() {
  auto *page = new QWidget(this);
  page->setObjectName(QStringLiteral("TS_ACCESS"));
  auto *layout = new QVBoxLayout(page);
  auto *form = new QFormLayout;
  m_door = lineEdit(page, "E_PUERTA", 4);
  hexBox(m_door, 4);
  form->addRow(
      caption(page,
              T("F_User4_New2_L_DOOR",
                "Door (audio) or PIN (Only in DC central units)"),
              "L_PUERTA"),
      m_door);
  layout->addLayout(form);
  auto *device = new QGroupBox(
      T("F_User4_New2_G_DEVICE", "Do you want to activate a device ?"), page);
  device->setObjectName(QStringLiteral("G_DISPOSITIVO"));
  auto *deviceForm = new QFormLayout(device);
  m_deviceKind = comboBox(device, "C_TIPO_DISP");
  // Each item stores its NewUser::DeviceKind as data, which onDeviceKind and values() read back.
  m_deviceKind->addItem(T("F_User4_New2_DEV_NO", "No"),
                        int(NewUser::DeviceKind::None));
  m_deviceKind->addItem(T("F_User4_New2_DEV_SENSOR", "Sensor"),
                        int(NewUser::DeviceKind::Sensor));
  m_deviceKind->addItem(T("F_User4_New2_DEV_RELAY", "Relay"),
                        int(NewUser::DeviceKind::Relay));
  m_deviceKind->addItem(T("F_User4_New2_DEV_APARTMENT", "Apartment"),
                        int(NewUser::DeviceKind::Apartment));
  deviceForm->addRow(
      caption(device, T("F_User4_New2_L_TYPE", "Type :"), "L_TIPO_DISP"),
      m_deviceKind);
  m_device = lineEdit(device, "E_DISPOSITIVO", 3);
  hexBox(m_device, 3);
  deviceForm->addRow(caption(device, T("F_User4_New2_L_DEVICE", "Device :"),
                             "L_DISPOSITIVO"),
                     m_device);
  layout->addWidget(device);
  m_trades = new QCheckBox(
      T("F_User4_New2_CB_TRADES", "User can activate TRADES ?"), page);
  m_trades->setObjectName(QStringLiteral("CB_DESB"));
  layout->addWidget(m_trades);
  layout->addStretch();
  connect(m_deviceKind, &QComboBox::currentIndexChanged, this,
          &TF_User4_New2::onDeviceKind);
  return page;
}

QWidget *TF_User4_New2::liftPage() {
  auto *page = new QWidget(this);
  page->setObjectName(QStringLiteral("TS_LIFT"));
  auto *layout = new QVBoxLayout(page);
  auto *question = new QGroupBox(
      T("F_User4_New2_G_LIFT", "Do you want to use Lift Control ?"), page);
  question->setObjectName(QStringLiteral("G_LIFT"));
  auto *answers = new QHBoxLayout(question);
  m_liftYes = new QRadioButton(T("F_User4_New2_RB_YES", "Yes"), question);
  m_liftYes->setObjectName(QStringLiteral("RB_LIFT_YES"));
  m_liftNo = new QRadioButton(T("F_User4_New2_RB_NO", "No"), question);
  m_liftNo->setObjectName(QStringLiteral("RB_LIFT_NO"));
  m_liftNo->setChecked(true);
  answers->addWidget(m_liftYes);
  answers->addWidget(m_liftNo);
  answers->addStretch();
  layout->addWidget(question);
  auto *form = new QFormLayout;
  m_licenceCaption =
      caption(page, T("F_User4_New2_L_LICENCE", "Lift License :"), "L_LICENCIA");
  m_licence = comboBox(page, "C_LICENCIA");
  form->addRow(m_licenceCaption, m_licence);
  m_floorCaption = caption(page, T("F_User4_New2_L_FLOOR", "Floor :"), "L_PISO");
  m_floor = lineEdit(page, "E_PISO", 2);
  form->addRow(m_floorCaption, m_floor);
  layout->addLayout(form);
  layout->addStretch();
  connect(m_liftYes, &QRadioButton::toggled, this, &TF_User4_New2::onLift);
  // Called once so licence and floor start disabled, matching the "No" answer checked above.
  onLift();
  return page;
}

QWidget *TF_User4_New2::photoPage() {
  auto *page = new QWidget(this);
  page->setObjectName(QStringLiteral("TS_PHOTO"));
  auto *layout = new QHBoxLayout(page);
  m_photo = new QLabel(page);
  m_photo->setObjectName(QStringLiteral("IM_FOTO"));
  // Fixed size, so assignPhoto can scale each picture to this box.
  m_photo->setFixedSize(120, 150);
  m_photo->setFrameShape(QFrame::Box);
  m_photo->setAlignment(Qt::AlignCenter);
  layout->addWidget(m_photo);
  auto *right = new QVBoxLayout;
  auto *assign = new QPushButton(T("F_User4_New2_B_ASSIGN", "Assign"), page);
  assign->setObjectName(QStringLiteral("B_ASIGNAR"));
  right->addWidget(assign);
  m_photoPath = caption(page, QString(), "L_FOTO");
  m_photoPath->setWordWrap(true);
  right->addWidget(m_photoPath);
  right->addStretch();
  layout->addLayout(right, 1);
  connect(assign, &QPushButton::clicked, this, &TF_User4_New2::assignPhoto);
  return page;
}

QWidget *TF_User4_New2::dataPage() {
  auto *page = new QWidget(this);
  page->setObjectName(QStringLiteral("TS_DATA"));
  auto *layout = new QVBoxLayout(page);
  auto *personal = new QGroupBox(T("F_User4_New2_G_PERSONAL", "Personal data"), page);
  personal->setObjectName(QStringLiteral("G_PERSONAL"));
  auto *pf = new QFormLayout(personal);
  m_ident = lineEdit(personal, "E_DNI", 12);
  m_phone = lineEdit(personal, "E_TELEFONO", 50);
  m_email = lineEdit(personal, "E_EMAIL", 50);
  // These rows use plain text labels, not caption(), so they carry no object names.
  pf->addRow(T("F_User4_New2_L_IDENT", "Ident :"), m_ident);
  pf->addRow(T("F_User4_New2_L_PHONE", "Phone :"), m_phone);
  pf->addRow(T("F_User4_New2_L_EMAIL", "E-mail :"), m_email);
  layout->addWidget(personal);
  auto *company = new QGroupBox(T("F_User4_New2_G_COMPANY", "Company"), page);
  company->setObjectName(QStringLiteral("G_COMPANY"));
  auto *cf = new QFormLayout(company);
  m_companyName = lineEdit(company, "E_EMP_NOMBRE", 50);
  m_companyPhone = lineEdit(company, "E_EMP_TELEFONO", 50);
  m_companyEmail = lineEdit(company, "E_EMP_EMAIL", 50);
  cf->addRow(T("F_User4_New2_L_COMPANY", "Name :"), m_companyName);
  cf->addRow(T("F_User4_New2_L_PHONE", "Phone :"), m_companyPhone);
  cf->addRow(T("F_User4_New2_L_EMAIL", "E-mail :"), m_companyEmail);
  layout->addWidget(company);
  return page;
}

QWidget *TF_User4_New2::finallyPage() {
  auto *page = new QWidget(this);
  page->setObjectName(QStringLiteral("TS_FINALLY"));
  auto *layout = new QVBoxLayout(page);
  m_offLine = new QRadioButton(T("F_User4_New2_RB_OFFLINE", "Create OFF-Line"), page);
  m_offLine->setObjectName(QStringLiteral("RB_OFFLINE"));
  m_offLine->setChecked(true);
  m_onLine = new QRadioButton(T("F_User4_New2_RB_ONLINE", "Create ON-Line"), page);
  m_onLine->setObjectName(QStringLiteral("RB_ONLINE"));
  layout->addWidget(m_offLine);
  layout->addWidget(m_onLine);
  layout->addStretch();
  return page;
}

// --- steps -------------------------------------------------------------------

void TF_User4_New2::showStep(int step) {
  // The titles table has one row per step up to StepCount, so `step` must lie in 0..StepCount-1.
  m_step = step;
  m_pages->setCurrentIndex(step);
  static const char *const titles[StepCount][2] = {
      {"F_User4_New2_STEP0", "Name, block and profile"},
      {"F_User4_New2_STEP1", "User number and code"},
      {"F_User4_New2_STEP2", "Access control"},
      {"F_User4_New2_STEP3", "Lift control"},
      {"F_User4_New2_STEP4", "Photo"},
      {"F_User4_New2_STEP5", "Personal and company data"},
      {"F_User4_New2_STEP6", "Finally"}};
  m_stepTitle->setText(QStringLiteral("%1 / %2  ").arg(step + 1).arg(int(StepCount)) +
                       T(titles[step][0], titles[step][1]));
  // While a card is being read, all three buttons stay disabled; startReading calls showStep again
  // to refresh them once m_port is reset.
  m_back->setEnabled(step > Names && !reading());
  m_next->setEnabled(step < Finally && !reading());
  m_create->setEnabled(step == Finally && !reading());
  // On entering Access, a short door entry is padded with leading zeros, e.g. "7" becomes "0007".
  if (step == Access && !m_door->text().trimmed().isEmpty())
    m_door->setText(m_door->text().trimmed().rightJustified(4, QLatin1Char('0')));
}

// Leaving the Code step applies the number and code rules first, so later steps and values() see
// the corrected text.
void TF_User4_New2::next() {
  if (reading() || m_step >= Finally)
    return;
  if (m_step == Names && m_block->currentIndex() < 0)
    return;
  if (m_step == Code) {
    leaveNumber();
    leaveCode();
  }
  showStep(m_step + 1);
}

void TF_User4_New2::back() {
  if (reading() || m_step <= Names)
    return;
  if (m_step == Code) {
    leaveNumber();
    leaveCode();
  }
  showStep(m_step - 1);
}

// findText matches the whole text exactly; a match triggers onBlockChosen through the index
// signal.
bool TF_User4_New2::chooseBlock(const QString &block) {
  const int i = m_block->findText(block);
  if (i < 0)
    return false;
  m_block->setCurrentIndex(i);
  return true;
}

QString TF_User4_New2::block() const { return m_block->currentText(); }

// Resets block type, profiles and licences. With no block, the number is also cleared. Otherwise
// the data files named "<installation>_<block>" are read, e.g. "INST_B1_Users.db" for the proposed
// number. Any exception from these reads is reported, and the fields filled before it keep their
// values.
void TF_User4_New2::onBlockChosen() {
  const QString b = block();
  m_blockType->setText(QStringLiteral("?"));
  m_profile->clear();
  m_licence->clear();
  if (b.isEmpty()) {
    m_number->clear();
    return;
  }
  const QString prefix = m_context.installation + QLatin1Char('_') + b;
  try {
    const int type = InstallationFile(m_context.folder, m_context.installation)
                         .blockType(b);
    // Only types 1 to 3 have a text; any other value leaves "?".
    if (type >= 1 && type <= 3)
      m_blockType->setText(Lang::text(QStringLiteral("TIPO_INS%1").arg(type)));
    fillProfiles();
    for (const NewUser::Choice &c : NewUser::licences(m_context.folder, prefix))
      m_licence->addItem(c.description, c.number);
    m_licence->setCurrentIndex(-1);
    m_number->setText(UserRules::proposedNumber(
        m_context.folder, prefix + QStringLiteral("_Users.db")));
  } catch (const std::exception &e) {
    FormKit::reportError(e);
  }
}

// The profile chosen before the refresh is found again by its number; if it is gone, findData
// gives -1 and no profile is chosen.
void TF_User4_New2::fillProfiles() {
  const QVariant chosen = m_profile->currentData();
  m_profile->clear();
  if (block().isEmpty())
    return;
  const QString prefix = m_context.installation + QLatin1Char('_') + block();
  for (const NewUser::Choice &c : NewUser::profiles(m_context.folder, prefix))
    m_profile->addItem(c.description, c.number);
  m_profile->setCurrentIndex(chosen.isValid() ? m_profile->findData(chosen) : -1);
}

// Needs program state and a chosen block; the editor's changes reach this list through
// changeEvent.
void TF_User4_New2::openProfiles() {
  if (!m_context.state || block().isEmpty())
    return;
  TF_Perf2::showFor(*m_context.state, m_context.installation, block(),
                    parentWidget());
}

void TF_User4_New2::changeEvent(QEvent *event) {
  // Back from the profiles editor: its changes show in the profile list.
  if (event->type() == QEvent::ActivationChange && m_block &&
      isActiveWindow() && !block().isEmpty()) {
    // Read errors are dropped here, so reactivating the window never raises a message.
    try {
      fillProfiles();
    } catch (const std::exception &) {
    }
  }
  QDialog::changeEvent(event);
}

// The number is read as decimal, so entries with hex letters are left alone. For example, "70000"
// and "65534" become "65534", while "65533" and "123" stay as typed.
void TF_User4_New2::leaveNumber() {
  const QString text = m_number->text().trimmed();
  bool numeric = false;
  const int n = text.toInt(&numeric);
  if (text.size() == 5 && numeric && n > kHighestNumber - 1)
    m_number->setText(QString::number(kHighestNumber));
}

// Codes of up to 6 characters are padded on the right to 6 and take code type 3; longer ones are
// padded to 10 and take type 0. For example, "12AB" becomes "12AB00" and "1234567" becomes
// "1234567000".
void TF_User4_New2::leaveCode() {
  const QString code = m_code->text().trimmed();
  if (code.isEmpty())
    return;
  if (code.size() <= 6) {
    m_code->setText(code.leftJustified(6, QLatin1Char('0')));
    m_codeType->setCurrentIndex(3);
  } else {
    m_code->setText(code.leftJustified(10, QLatin1Char('0')));
    m_codeType->setCurrentIndex(0);
  }
}

void TF_User4_New2::onDeviceKind() {
  // The combo's item data is the DeviceKind value set in accessPage.
  const auto kind = NewUser::DeviceKind(m_deviceKind->currentData().toInt());
  m_device->setEnabled(kind != NewUser::DeviceKind::None);
  // Apartment numbers take 4 characters; sensors and relays take 3.
  m_device->setMaxLength(kind == NewUser::DeviceKind::Apartment ? 4 : 3);
}

void TF_User4_New2::onLift() {
  const bool on = m_liftYes->isChecked();
  m_licence->setEnabled(on);
  m_floor->setEnabled(on);
  // At operator level 2 the captions stay disabled whatever the answer.
  if (m_context.operatorLevel != 2) {
    m_licenceCaption->setEnabled(on);
    m_floorCaption->setEnabled(on);
  }
}

void TF_User4_New2::assignPhoto() {
  // The filter text is in "label|patterns" form, with patterns separated by semicolons.
  const QString path = Dialogs::instance().openFile(
      T("F_User4_New2_B_ASSIGN", "Assign"), m_context.folder,
      T("F_User4_New2_PHOTO_FILTER",
        "Pictures|*.gif;*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.wmf"));
  if (path.isEmpty())
    return;
  // The path is kept even when the picture cannot be read; values() sends it as the photo.
  m_photoPath->setText(path);
  QImageReader reader(path);
  const QImage image = reader.read();
  // A null image clears the picture. Otherwise it is scaled to fit the 120×150 box without
  // distortion.
  m_photo->setPixmap(image.isNull()
                         ? QPixmap()
                         : QPixmap::fromImage(image.scaled(
                               m_photo->size(), Qt::KeepAspectRatio,
                               Qt::SmoothTransformation)));
}

// --- reader ------------------------------------------------------------------

void TF_User4_New2::startReading() {
  // With no link, or a read already running, nothing happens.
  Link *l = link();
  if (reading() || !l)
    return;
  // Once m_port is set, reading() is true. Navigation, create and a plain close are blocked until
  // the reset below.
  m_port = std::make_unique<EnrolmentPort>(*l);
  m_readStart->setEnabled(false);
  m_readStop->setEnabled(true);
  // Refreshes the navigation buttons, so they are disabled during the wait.
  showStep(m_step);
  QString error;
  QString card;
  // waitForCard returns when a card arrives or stopReading calls stop; begin leaves the reason in
  // `error` when it fails.
  if (m_port->begin(EnrolmentPort::Use::Single, &error)) {
    card = m_port->reader().waitForCard();
    m_port->end();
  }
  // The port is released before any message box, so the window is no longer "reading" while the
  // message shows.
  m_port.reset();
  m_readStart->setEnabled(true);
  m_readStop->setEnabled(false);
  showStep(m_step);
  if (!error.isEmpty())
    Dialogs::instance().warning(error);
  // A card read sets the code and code type 0, the long-code type that leaveCode also uses.
  if (!card.isEmpty()) {
    m_code->setText(card);
    m_codeType->setCurrentIndex(0);
  }
  // A close requested during the read was deferred by closeEvent and is carried out now.
  if (m_closeAfterRead)
    close();
}

void TF_User4_New2::stopReading() {
  if (m_port)
    m_port->reader().stop();
}

void TF_User4_New2::closeEvent(QCloseEvent *event) {
  // Closing during a read would destroy m_port while waitForCard still runs. The close is ignored,
  // the read is stopped, and startReading closes the window afterwards.
  if (reading()) {
    // The read ends first; the window closes when it has given the ports
    // back.
    m_closeAfterRead = true;
    stopReading();
    event->ignore();
    return;
  }
  // Closed as a window (not through the dialog's reject, which closes it).
  event->accept();
}

// Routes Escape through closeEvent, so a running read is handled the same way as with "Cancel".
void TF_User4_New2::reject() { close(); }

// --- create ------------------------------------------------------------------

NewUser::Values TF_User4_New2::values() const {
  NewUser::Values v;
  v.name = m_name->text();
  // An empty QVariant means no profile or licence was chosen, as opposed to a stored number.
  v.profile = m_profile->currentIndex() < 0 ? QVariant()
                                            : m_profile->currentData();
  v.number = m_number->text();
  v.codeType = m_codeType->currentText();
  v.code = m_code->text();
  v.door = m_door->text();
  v.deviceKind = NewUser::DeviceKind(m_deviceKind->currentData().toInt());
  v.device = m_device->text();
  v.trades = m_trades->isChecked();
  // Licence and floor are sent only when lift control is on; otherwise they keep their defaults.
  if (m_liftYes->isChecked()) {
    v.licence = m_licence->currentIndex() < 0 ? QVariant()
                                              : m_licence->currentData();
    v.floor = m_floor->text();
  }
  v.photo = m_photoPath->text();
  v.ident = m_ident->text();
  v.phone = m_phone->text();
  v.email = m_email->text();
  v.companyName = m_companyName->text();
  v.companyPhone = m_companyPhone->text();
  v.companyEmail = m_companyEmail->text();
  return v;
}

// Returns a default Outcome, with nothing done, unless on the last step with a block chosen and no
// read running.
NewUser::Outcome TF_User4_New2::create() {
  NewUser::Outcome outcome;
  if (m_step != Finally || reading() || block().isEmpty())
    return outcome;
  leaveNumber();
  leaveCode();
  // The warning joins "Insert :" and "User Number" with a carriage return and shows the Code step
  // so the number can be typed.
  if (m_number->text().trimmed().isEmpty()) {
    Dialogs::instance().warning(
        Lang::text(QStringLiteral("USR_RULE_INSERT"), QStringLiteral("Insert :")) +
        QLatin1Char('\r') +
        Lang::text(QStringLiteral("USR_RULE_NUMBER"), QStringLiteral("User Number")));
    showStep(Code);
    outcome.error = QStringLiteral("no user number");
    return outcome;
  }
  NewUser::Request request;
  try {
    // Errors finding the block's unit are reported and also returned in outcome.error.
    request.unit = NewUser::unitOf(m_context.folder, m_context.installation,
                                   block());
  } catch (const std::exception &e) {
    FormKit::reportError(e);
    outcome.error = FormKit::errorText(e);
    return outcome;
  }
  request.values = values();
  request.online = m_onLine->isChecked();
  const Link *l = link();
  // The current central unit is passed only while a unit session is open and its number is 63 or
  // less.
  if (m_context.state && m_context.state->cuSessionOpen && l &&
      l->currentCu() <= 63)
    request.sessionCu = l->currentCu();
  request.commands = commands();
  // Asks before an on-line create needs confirmation. A handler registered in UserWindowParts
  // takes priority over the default TF_User4_InfoONL dialog.
  request.warning = [this](const UserUnit &unit, const QString &reason) {
    const auto &entry = UserWindowParts::entries().onlineWarning;
    return entry ? entry(this, unit, reason)
                 : TF_User4_InfoONL::ask(this, unit, reason);
  };
  {
    // The scope ends the wait cursor before any message box below.
    FormKit::WaitCursor wait;
    outcome = NewUser::create(request);
  }
  switch (outcome.result) {
  case NewUser::Result::Failed:
    Dialogs::instance().warning(outcome.error);
    break;
  case NewUser::Result::Cancelled:
    break;
  // Only after an insert is the form cleared and the owner told that the user list changed.
  case NewUser::Result::Inserted:
    clear();
    if (m_context.usersChanged)
      m_context.usersChanged();
    break;
  }
  return outcome;
}

void TF_User4_New2::clear() {
  // The number is not cleared here; onBlockChosen below proposes the next one. Block, lift licence
  // list and profile list are kept.
  for (QLineEdit *e : {m_name, m_code, m_door, m_device, m_floor, m_ident,
                       m_phone, m_email, m_companyName, m_companyPhone,
                       m_companyEmail})
    e->clear();
  m_profile->setCurrentIndex(-1);
  m_codeType->setCurrentIndex(0);
  m_deviceKind->setCurrentIndex(0);
  m_trades->setChecked(false);
  m_liftNo->setChecked(true);
  m_licence->setCurrentIndex(-1);
  m_photoPath->clear();
  m_photo->setPixmap(QPixmap());
  m_offLine->setChecked(true);
  // The next user's number follows the one just made.
  onBlockChosen();
  showStep(Names);
}
