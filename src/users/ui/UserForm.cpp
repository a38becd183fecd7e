/*
 * An editor window over the user table of one block. It has three tabs: user, data and access
 * control. Each edit is bound to a table field, and the profile and licence combos are filled from
 * the block's own tables. The tabs go either into a tab widget the form makes itself or into one
 * the caller passes in. In the second case the form deletes its pages itself and ignores Escape.
 * Before every save or delete, prepareOnline looks the unit up again, so the rules work on line
 * when this is wanted. The photo and the device edit follow the current record and the table
 * state.
 */
#include "users/ui/UserForm.h"

#include "common/ui/FormKit.h"
#include "editors/ui/F_Accesos.h"
#include "editors/ui/F_License.h"
#include "editors/ui/F_Lift_Cod.h"
#include "editors/ui/F_Perf2.h"
#include "editors/ui/PickingEditors.h"
#include "frame/Lang.h"
#include "frame/ProgramState.h"
#include "link/Link.h"
#include "link/LinkConfig.h"
#include "platform/Dialogs.h"
#include "store/BlockRecord.h"
#include "store/InstallationFile.h"
#include "store/TableFamilies.h"
#include "store/engine/EngineError.h"
#include "store/engine/Query.h"
#include "store/engine/Table.h"
#include "store/ui/FieldBinding.h"
#include "transfer/Compile.h"
#include "users/UserOnline.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The second argument is the English text used when the language has no entry for the key.
QString T(const char *key, const char *fallback) { return Lang::text(QLatin1String(key), QLatin1String(fallback)); }

// Field names of the user table used by more than one method.
const QString kNumber = QStringLiteral("N_USUARIO");
const QString kName = QStringLiteral("NOMBRE");
const QString kDeviceKind = QStringLiteral("TIPO_DISPOSITIVO");
const QString kDevice = QStringLiteral("DISPOSITIVO");
const QString kLicence = QStringLiteral("ASCENSOR");
const QString kPhoto = QStringLiteral("USR_FOTO");

// An empty pattern leaves the edit without a validator. The validator is owned by the edit.
QLineEdit *lineEdit(const QString &name, QWidget *parent, const QString &pattern = QString())
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    if (!pattern.isEmpty())
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), edit));
    return edit;
}

// Numbered language texts, one line each.
QString infoLines(const QString &stem)
{
    // Carriage returns in the joined texts become line breaks for the info label.
    return Lang::lines(stem, 0, 2).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

// A null field gives an empty string instead of the table's text for it.
QString fieldText(const Table &t, const QString &field)
{
    return t.isNull(field) ? QString() : t.text(field);
}

// A small information window: its text and, when given, one link that opens
// a neighbouring window. Freed when closed.
class TInfo : public QDialog {
public:
    // Deleted when closed, so callers can show it without keeping a pointer to it.
    TInfo(const QString &title, const QString &text, QWidget *parent) : QDialog(parent)
    {
        setObjectName(QStringLiteral("TInfo"));
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowTitle(title);
        m_layout = new QVBoxLayout(this);
        auto *body = new QLabel(text, this);
        body->setObjectName(QStringLiteral("L_INFO"));
        body->setWordWrap(true);
        body->setMinimumWidth(420);
        m_layout->addWidget(body);
        m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
        m_buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("B_OK"));
        connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    }
    // Links are added below the body text and above the OK button. finish() must therefore come
    // after the last addLink.
    void addLink(const QString &objectName, const QString &text, std::function<void()> action)
    {
        auto *link = new QPushButton(text, this);
        link->setObjectName(objectName);
        link->setFlat(true);
        link->setCursor(Qt::PointingHandCursor);
        link->setStyleSheet(QStringLiteral("QPushButton{color:#0040c0;text-decoration:underline;text-align:left;}"));
        connect(link, &QPushButton::clicked, this, std::move(action));
        m_layout->addWidget(link);
    }
    void finish() { m_layout->addWidget(m_buttons); }

private:
    QVBoxLayout *m_layout;
    QDialogButtonBox *m_buttons;
};

} // namespace

// A Single window uses the F_User3 setup and every other window kind uses F_User4. m_embedded
// records whether the caller passed its own tab widget.
UserForm::UserForm(ProgramState &state, const UserWindowContext &context, const QString &block,
                   UserRules::Window window, QTabWidget *pages, QWidget *parent)
    : EditorWindow(state, context.installation, block,
                   Setup{window == UserRules::Window::Single ? QStringLiteral("F_User3") : QStringLiteral("F_User4"),
                         QStringLiteral("_Users"), QString()},
                   parent),
      m_context(context), m_window(window), m_pages(pages), m_embedded(pages != nullptr)
{
    // userRules() casts rules() back to UserRules, so the rules set here must stay a UserRules.
    setRules(std::make_unique<UserRules>(this->context(), window));
    // Without a caller's tab widget, the form fills itself with its own, with no margins.
    if (!m_pages) {
        auto *layout = new QVBoxLayout(form());
        layout->setContentsMargins(0, 0, 0, 0);
        m_pages = new QTabWidget(form());
        m_pages->setObjectName(QStringLiteral("PageControl"));
        layout->addWidget(m_pages);
    }
    // The pages and titles go by index, so the build order must match the title order.
    m_userPages << buildUserPage() << buildDataPage() << buildAccessPage();
    const QStringList titles{T("F_User4_TS_USER", "User"), T("F_User4_TS_DATA", "Data"),
                             T("F_User4_TS_ACCESS", "Access control")};
    // Inserting at index i puts the user pages ahead of tabs already in a caller's widget. If the
    // caller's widget has two tabs, ours take 0 to 2 and the caller's move to 3 and 4.
    for (int i = 0; i < m_userPages.size(); ++i)
        m_pages->insertTab(i, m_userPages.at(i), titles.at(i));
    m_pages->setCurrentIndex(0);

    // A level 2 operator does not reach the lift licences and profiles.
    if (m_context.operatorLevel == 2) {
        // findChild searches every descendant of the tab widget. In a caller's widget it also
        // finds buttons with these names on the caller's own pages.
        for (const char *name : {"B_LICENSES", "B_FLOOR"})
            if (auto *b = m_pages->findChild<QPushButton *>(QLatin1String(name)))
                b->setEnabled(false);
        if (auto *b = m_pages->findChild<QPushButton *>(QStringLiteral("B_PROFILES")))
            b->hide();
    }
    // The existing check is moved into the wrapper and runs after prepareOnline, so it sees a unit
    // looked up at that moment.
    table()->beforePost = [this, check = std::move(table()->beforePost)](Table &t) {
        prepareOnline();
        check(t);
    };
    table()->beforeDelete = [this, check = std::move(table()->beforeDelete)](Table &t) {
        prepareOnline();
        check(t);
    };
    // The photo and the device width both follow record changes. The width also follows state
    // changes.
    connect(table(), &Table::currentChanged, this, &UserForm::showPhoto);
    connect(table(), &Table::stateChanged, this, &UserForm::fitDeviceBox);
    connect(table(), &Table::currentChanged, this, &UserForm::fitDeviceBox);
}

// Rules hold a raw pointer to m_online. It is cleared here because m_online, a member, is
// destroyed only after this body runs.
UserForm::~UserForm()
{
    // The pages may live in the caller's tab widget: they go with the form.
    for (QWidget *page : std::as_const(m_userPages))
        delete page;
    if (UserRules *rules = userRules())
        rules->setOnline(nullptr);
}

// Valid only because the constructor installs a UserRules.
UserRules *UserForm::userRules() const { return static_cast<UserRules *>(rules()); }

// A flat button styled as a link. It turns gray when disabled, as level 2 operators see it.
QPushButton *UserForm::captionButton(const QString &objectName, const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton{color:#0040c0;text-decoration:underline;text-align:left;"
                                         "padding:0px 2px;}QPushButton:disabled{color:gray;}"));
    return button;
}

QWidget *UserForm::buildUserPage()
{
    auto *page = new QWidget(m_pages);
    page->setObjectName(QStringLiteral("TS_USER"));
    auto *row = new QHBoxLayout(page);
    auto *fields = new QFormLayout;
    // The number takes up to five digits and the code up to ten hex digits.
    QLineEdit *number = lineEdit(QStringLiteral("E_N_USUARIO"), page, QStringLiteral("[0-9]{0,5}"));
    fields->addRow(T("F_User4_L_NUMBER", "User number :"), number);
    bind(number, kNumber);
    QLineEdit *name = lineEdit(QStringLiteral("E_NOMBRE"), page);
    fields->addRow(T("F_User4_L_NAME", "Name :"), name);
    bind(name, kName);
    QLineEdit *code = lineEdit(QStringLiteral("E_CODIGO"), page, QStringLiteral("[0-9A-Fa-f]{0,10}"));
    fields->addRow(T("F_User4_L_CODE", "Code :"), code);
    bind(code, QStringLiteral("CODIGO"));
    auto *kind = new QComboBox(page);
    kind->setObjectName(QStringLiteral("C_TIPO_USR"));
    // Four code types with keys ending in a two-digit index, from 00 to 03. The combo index is
    // what gets bound to TIPO_USR.
    for (int i = 0; i < 4; ++i)
        kind->addItem(Lang::text(QStringLiteral("F_Usesr4_NEW2_C_TIPO_CODE%1").arg(i, 2, 10, QLatin1Char('0'))));
    fields->addRow(T("F_User4_L_CODE_TYPE", "Code type :"), kind);
    bind(kind, QStringLiteral("TIPO_USR"));
    row->addLayout(fields, 1);

    // The fixed size is the box that showPhoto scales pictures into.
    m_photo = new QLabel(page);
    m_photo->setObjectName(QStringLiteral("IMG_FOTO"));
    m_photo->setFixedSize(120, 150);
    m_photo->setFrameShape(QFrame::StyledPanel);
    m_photo->setAlignment(Qt::AlignCenter);
    row->addWidget(m_photo, 0, Qt::AlignTop);
    return page;
}

QWidget *UserForm::buildDataPage()
{
    auto *page = new QWidget(m_pages);
    page->setObjectName(QStringLiteral("TS_DATA"));
    auto *grid = new QGridLayout(page);

    // name is both the field and the object name after "E_". key and caption are the language key
    // and its fallback.
    struct Field {
        const char *name;
        const char *key;
        const char *caption;
    };
    // A group of plain text fields, one row each.
    const auto group = [this, page](const QString &objectName, const QString &title,
                                    std::initializer_list<Field> fields) {
        auto *box = new QGroupBox(title, page);
        box->setObjectName(objectName);
        auto *rows = new QFormLayout(box);
        for (const Field &field : fields) {
            QLineEdit *edit = lineEdit(QStringLiteral("E_") + QLatin1String(field.name), box);
            rows->addRow(T(field.key, field.caption), edit);
            bind(edit, QLatin1String(field.name));
        }
        return box;
    };
    grid->addWidget(group(QStringLiteral("G_PERSONAL"), T("F_User4_G_PERSONAL", "Personal data"),
                          {{"USR_DNI", "F_User4_L_USR_DNI", "Ident :"},
                           {"USR_TELEFONO", "F_User4_L_USR_TELEFONO", "Phone :"},
                           {"USR_EMAIL", "F_User4_L_USR_EMAIL", "E-mail :"},
                           {"USR_VEHICULO", "F_User4_L_USR_VEHICULO", "Vehicle :"},
                           {"USR_DEPARTAMENTO", "F_User4_L_USR_DEPARTAMENTO", "Department :"}}),
                    0, 0);
    grid->addWidget(group(QStringLiteral("G_COMPANY"), T("F_User4_G_COMPANY", "Company"),
                          {{"EMP_NOMBRE", "F_User4_L_EMP_NOMBRE", "Company name :"},
                           {"EMP_TELEFONO", "F_User4_L_EMP_TELEFONO", "Phone :"},
                           {"EMP_EMAIL", "F_User4_L_EMP_EMAIL", "E-mail :"},
                           {"EMP_FAX", "F_User4_L_EMP_FAX", "Fax :"},
                           {"EMP_TIPO_VISITA", "F_User4_L_EMP_TIPO_VISITA", "Visit type :"},
                           {"EMP_PAIS", "F_User4_L_EMP_PAIS", "Country :"}}),
                    0, 1);

    auto *home = new QGroupBox(T("F_User4_G_HOME", "Apartment"), page);
    home->setObjectName(QStringLiteral("G_HOME"));
    auto *h = new QFormLayout(home);
    QPushButton *doorCaption = captionButton(QStringLiteral("B_DOOR"), T("F_User4_B_DOOR", "Door/PIN"), home);
    // Door/PIN takes up to four hex digits. Floor takes up to two letters or digits.
    QLineEdit *door = lineEdit(QStringLiteral("E_PTA_PIN"), home, QStringLiteral("[0-9A-Fa-f]{0,4}"));
    h->addRow(doorCaption, door);
    bind(door, QStringLiteral("PTA_PIN"));
    connect(doorCaption, &QPushButton::clicked, this, &UserForm::showPinInfo);
    QPushButton *floorCaption = captionButton(QStringLiteral("B_FLOOR"), T("F_User4_B_FLOOR", "Floor"), home);
    QLineEdit *floor = lineEdit(QStringLiteral("E_PISO_USR"), home, QStringLiteral("[0-9A-Za-z]{0,2}"));
    h->addRow(floorCaption, floor);
    bind(floor, QStringLiteral("PISO_USR"));
    connect(floorCaption, &QPushButton::clicked, this, &UserForm::openFloorCodes);
    auto *apartment = new QCheckBox(T("F_User4_C_ES_USR", "User Apartment"), home);
    apartment->setObjectName(QStringLiteral("C_ES_USR"));
    h->addRow(QString(), apartment);
    bind(apartment, QStringLiteral("ES_USR"));
    grid->addWidget(home, 1, 0);
    // Row 2 takes the spare height and keeps the groups at the top.
    grid->setRowStretch(2, 1);
    return page;
}

QWidget *UserForm::buildAccessPage()
{
    auto *page = new QWidget(m_pages);
    page->setObjectName(QStringLiteral("TS_ACCESS"));
    auto *v = new QVBoxLayout(page);
    auto *f = new QFormLayout;

    auto *profileRow = new QHBoxLayout;
    // Filled by reloadLists from the block's profile table and bound as a lookup on PERFIL.
    m_profile = new QComboBox(page);
    m_profile->setObjectName(QStringLiteral("C_PERFIL"));
    m_profile->setMinimumWidth(220);
    profileRow->addWidget(m_profile, 1);
    auto *profiles = new QPushButton(T("F_User4_B_PROFILES", "Profiles"), page);
    profiles->setObjectName(QStringLiteral("B_PROFILES"));
    connect(profiles, &QPushButton::clicked, this, &UserForm::openProfiles);
    profileRow->addWidget(profiles);
    f->addRow(T("F_User4_L_PROFILE", "Profile :"), profileRow);
    bindLookup(m_profile, QStringLiteral("PERFIL"));

    auto *licenceRow = new QHBoxLayout;
    m_licence = new QComboBox(page);
    m_licence->setObjectName(QStringLiteral("C_ASCENSOR"));
    m_licence->setMinimumWidth(220);
    licenceRow->addWidget(m_licence, 1);
    // Sets the licence field to null through clearLicence. This differs from picking an entry.
    auto *noLicence = new QPushButton(T("F_User4_B_NO_LICENSE", "No assign license"), page);
    noLicence->setObjectName(QStringLiteral("B_NO_LICENSE"));
    connect(noLicence, &QPushButton::clicked, this, &UserForm::clearLicence);
    licenceRow->addWidget(noLicence);
    QPushButton *licences = captionButton(QStringLiteral("B_LICENSES"), T("F_User4_B_LICENSES", "Licenses"), page);
    connect(licences, &QPushButton::clicked, this, &UserForm::openLicences);
    f->addRow(licences, licenceRow);
    bindLookup(m_licence, kLicence);

    auto *trades = new QCheckBox(T("F_User4_C_DESB", "User can ACTIVATE TRADES"), page);
    trades->setObjectName(QStringLiteral("C_DESB"));
    f->addRow(QString(), trades);
    bind(trades, QStringLiteral("DESB"));
    v->addLayout(f);

    auto *device = new QGroupBox(page);
    device->setObjectName(QStringLiteral("G_DEVICE"));
    auto *d = new QFormLayout(device);
    QPushButton *deviceCaption =
        captionButton(QStringLiteral("B_DEVICE"), T("F_User4_B_DEVICE", "DEVICE to toggle"), device);
    connect(deviceCaption, &QPushButton::clicked, this, &UserForm::showDeviceInfo);
    d->addRow(deviceCaption);
    // Index 0 is the "NO" entry. The three words after it keep this order, because the index is
    // what is bound to the field.
    m_deviceKind = new QComboBox(device);
    m_deviceKind->setObjectName(QStringLiteral("C_TIPO_DISPOSITIVO"));
    m_deviceKind->addItem(T("F_User4_DEVICE_NO", "NO"));
    for (const char *key : {"SEN", "REL", "APA"})
        m_deviceKind->addItem(Lang::word(QLatin1String(key)));
    d->addRow(T("F_User4_L_DEVICE_KIND", "Type :"), m_deviceKind);
    bind(m_deviceKind, kDeviceKind);
    m_deviceKind->setMaximumWidth(220);
    m_device = lineEdit(QStringLiteral("E_DISPOSITIVO"), device);
    m_device->setMaximumWidth(80);
    d->addRow(T("F_User4_L_DEVICE", "Device :"), m_device);
    bind(m_device, kDevice);
    // The device width changes as soon as the kind changes, not only when the field is left.
    connect(m_deviceKind, &QComboBox::currentTextChanged, this, &UserForm::fitDeviceBox);
    v->addWidget(device);

    QPushButton *messages =
        captionButton(QStringLiteral("B_MESSAGES"), T("F_User4_B_MESSAGES", "Messages to guard unit"), page);
    connect(messages, &QPushButton::clicked, this, &UserForm::openMessages);
    v->addWidget(messages, 0, Qt::AlignLeft);
    v->addStretch(1);
    return page;
}

// The index has to be set before the table opens. A failure is reported and start returns false.
bool UserForm::start()
{
    try {
        table()->setIndexName(QStringLiteral("I_NOMBRE"));
    } catch (const EngineError &e) {
        FormKit::reportError(e);
        return false;
    }
    if (!openTable())
        return false;
    // The combos are filled before showFields, so the lookups have entries to show.
    reloadLists();
    showFields();
    showPhoto();
    fitDeviceBox();
    return true;
}

void UserForm::reloadLists()
{
    // Both queries read tables named after the block's prefix.
    const QString prefix = TableFamilies::blockPrefix(installation(), block());
    // The signal blocker keeps clearing and refilling from emitting change signals. Rows with a
    // blank description are skipped. The first column becomes the item data. On an error the combo
    // keeps the rows read so far.
    const auto fill = [this](QComboBox *combo, const QString &sql) {
        const QSignalBlocker quiet(combo);
        combo->clear();
        try {
            Query q(state().workFolder);
            q.setSql(sql);
            q.open();
            for (; !q.eof(); q.next()) {
                const QString description = q.text(QStringLiteral("DESCRIPCION"));
                if (!description.trimmed().isEmpty())
                    combo->addItem(description, q.value(0).toInt());
            }
        } catch (const EngineError &e) {
            FormKit::reportError(e);
        }
    };
    fill(m_profile, QStringLiteral("Select NUMERO_PERFIL, DESCRIPCION from \"%1_Profiles.db\" order by NUMERO_PERFIL")
                        .arg(prefix));
    fill(m_licence, QStringLiteral("Select NUMERO, DESCRIPCION from \"%1_License.db\" order by NUMERO").arg(prefix));
    // The combos were cleared, so the current record's values are shown again.
    showFields();
}

// Returns true when the table is closed or browsing. When the table is editing, it tries to post:
// an Abort shows the fields again and returns false, and an engine error is reported and returns
// false.
bool UserForm::settle()
{
    Table *t = table();
    if (!t->isOpen() || t->state() == Table::State::Browse)
        return true;
    try {
        t->post();
    } catch (const Abort &) {
        showFields();
        return false;
    } catch (const EngineError &e) {
        FormKit::reportError(e);
        return false;
    }
    return true;
}

// An empty name positions by number only.
bool UserForm::positionOnUser(const QString &number, const QString &name)
{
    if (!table()->isOpen())
        return false;
    if (name.isEmpty())
        return positionOn({kNumber}, {number});
    return positionOn({kNumber, kName}, {number, name});
}

// cu stays -1 unless some block in the installation file has this name, and the first match wins.
// installationCus gets every block code in file order.
UserUnit UserForm::unitOf(ProgramState &state, const QString &installation, const QString &block)
{
    UserUnit unit;
    unit.folder = state.workFolder;
    unit.installation = installation;
    unit.block = block;
    unit.cu = -1;
    try {
        const InstallationFile file(state.workFolder, installation);
        for (const BlockRecord &b : file.readBlocks()) {
            unit.installationCus << b.code();
            if (unit.cu < 0 && b.name() == block)
                unit.cu = b.code();
        }
    } catch (const std::exception &) {
        // An unreadable installation file: the connection is refused later
        // with its own reason, and the on-line warning lets the operator go on.
    }
    // The installation window's connection is used when it is open on this
    // very unit; otherwise the operation opens its own.
    const Link *link = ProgramLink::link();
    // Needs an open session, a link, a known cu, and the link on that same cu. For example, block
    // code 3 with the link on 3 gives true, and a block that is not found gives false.
    unit.generalConnectionOpen = state.cuSessionOpen && link && unit.cu >= 0 && link->currentCu() == unit.cu;
    return unit;
}

// The wish is stored first. prepareOnline reads it at once and again before each save and delete.
void UserForm::setOnline(bool on)
{
    m_wantOnline = on;
    prepareOnline();
}

// The unit is looked up again before every save and delete, so that a
// connection the installation window opened meanwhile is used as it is.
void UserForm::prepareOnline()
{
    // The rules lose the old pointer before m_online is reset, so they never hold a freed object.
    // The form stays off line when on line is not wanted or there are no commands.
    UserRules *rules = userRules();
    rules->setOnline(nullptr);
    rules->onlineWarning = nullptr;
    m_online.reset();
    CuCommands *commands = ProgramLink::commands();
    if (!m_wantOnline || !commands)
        return;
    const UserUnit unit = unitOf(state(), installation(), block());
    m_online = std::make_unique<UserOnline>(*commands, unit);
    rules->setOnline(m_online.get());
    if (UserWindowParts::entries().onlineWarning) {
        // The unit is captured by value, so the warning describes the unit looked up here.
        rules->onlineWarning = [this, unit](const QString &reason) {
            return UserWindowParts::entries().onlineWarning(this, unit, reason);
        };
    }
}

// Being on line needs both the wish and a live object in the rules.
bool UserForm::isOnline() const { return m_wantOnline && userRules()->online(); }

void UserForm::keyPressEvent(QKeyEvent *event)
{
    // Inside the User Management window Escape must not close the form.
    if (m_embedded && event->key() == Qt::Key_Escape) {
        // The ignored key goes to the enclosing window instead of closing the form.
        event->ignore();
        return;
    }
    EditorWindow::keyPressEvent(event);
}

void UserForm::fieldLeft(const QString &field)
{
    // Only leaving the device kind field changes the device width.
    if (field == kDeviceKind)
        fitDeviceBox();
}

// The device box takes digits, "F" and space: three characters for a
// sensor or a relay, four for an apartment.
void UserForm::fitDeviceBox()
{
    // An apartment kind gives width 4 and every other kind gives 3. Switching from a sensor to an
    // apartment changes maxLength from 3 to 4 and replaces the validator with "[0-9Ff ]{0,4}".
    const bool apartment = Compile::isApartmentKind(m_deviceKind->currentText());
    const int width = apartment ? 4 : 3;
    // The validator is rebuilt only when the width changes or there is none yet. The old one is
    // deleted first, because the edit owns it.
    if (m_device->maxLength() != width || !m_device->validator()) {
        delete m_device->validator();
        m_device->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("[0-9Ff ]{0,%1}").arg(width)), m_device));
        m_device->setMaxLength(width);
    }
}

void UserForm::showPhoto()
{
    const Table *t = table();
    QString path;
    // No record, meaning a closed table or an empty one in browse, leaves the path empty.
    if (t->isOpen() && !(t->state() == Table::State::Browse && t->isEmpty()))
        path = fieldText(*t, kPhoto);
    // An unchanged path skips reloading the picture.
    if (path == m_photoPath)
        return;
    m_photoPath = path;
    QPixmap picture;
    if (!path.isEmpty() && QFileInfo::exists(path))
        picture.load(path);
    // An empty path clears the label. A path whose file is missing or cannot be loaded shows "No
    // photo".
    if (picture.isNull()) {
        m_photo->setPixmap(QPixmap());
        m_photo->setText(path.isEmpty() ? QString() : T("F_User4_NO_PHOTO", "No photo"));
    } else {
        m_photo->setPixmap(picture.scaled(m_photo->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
}

void UserForm::clearLicence()
{
    Table *t = table();
    // Nothing to clear when there is no table, the form is read-only, or there is no record.
    if (!t->isOpen() || isReadOnly() || (t->state() == Table::State::Browse && t->isEmpty()))
        return;
    try {
        // The record is put into edit and the field is only nulled. The record is saved on a later
        // post.
        if (t->state() == Table::State::Browse)
            t->edit();
        t->setNull(kLicence);
    } catch (const Abort &) {
    } catch (const EngineError &e) {
        FormKit::reportError(e);
    }
    // The fields are shown again even after an error, so the combo matches the table.
    showFields();
}

void UserForm::showPinInfo()
{
    auto *info = new TInfo(T("F_User4_INFO_caption", "Info"),
                           infoLines(QStringLiteral("F_User4_PIN_INFO")), this);
    // The link may be clicked later, so the lambda checks the form still exists before using it.
    QPointer<UserForm> self(this);
    info->addLink(QStringLiteral("B_VIEW_PIN"),
                  T("F_User4_PIN_LINK", "  View Access PIN CODE (Start,End) "), [self, info] {
                      if (!self)
                          return;
                      // With no access rows, MIN gives null, and a failing query is ignored. In
                      // both cases the view opens at 0.
                      int first = 0;
                      try {
                          Query q(self->state().workFolder);
                          q.setSql(QStringLiteral("Select MIN(NUMERO) as N from \"%1_Access.db\"")
                                       .arg(TableFamilies::blockPrefix(self->installation(), self->block())));
                          q.open();
                          if (!q.eof() && !q.value(0).isNull())
                              first = q.value(0).toInt();
                      } catch (const EngineError &) {
                      }
                      // The read-only view gets the info window as its parent.
                      TF_Accesos::openReadOnly(self->state(), self->installation(), self->block(), first, info);
                  });
    info->finish();
    info->show();
}

void UserForm::showDeviceInfo()
{
    auto *info = new TInfo(T("F_User4_INFO_caption", "Info"),
                           infoLines(QStringLiteral("F_User4_DEVICE_INFO")), this);
    info->finish();
    info->show();
}

void UserForm::openFloorCodes()
{
    TF_Lift_Cod codes(state(), installation(), block(), this);
    // The grid dialog runs modally only when its grid opened.
    if (codes.openGrid())
        codes.exec();
}

void UserForm::openMessages()
{
    TF_Mes messages(state(), installation(), block(), this);
    // The dialog runs only when start(false) succeeds.
    if (messages.start(false))
        messages.exec();
}

void UserForm::openProfiles()
{
    TF_Perf2::showFor(state(), installation(), block(), this);
}

void UserForm::openLicences()
{
    const Table *t = table();
    TF_License::LicenceUser user;
    int licence = -1;
    // User data is gathered only when there is a current record. licence stays -1 when there is no
    // record or the field is null.
    if (t->isOpen() && !(t->state() == Table::State::Browse && t->isEmpty())) {
        user.number = fieldText(*t, kNumber);
        user.name = fieldText(*t, kName);
        user.code = fieldText(*t, QStringLiteral("CODIGO"));
        user.floor = fieldText(*t, QStringLiteral("PISO_USR"));
        if (!t->isNull(kLicence)) {
            licence = int(t->integer(kLicence));
            const int index = m_licence->findData(licence);
            // The licence name comes from the combo and is empty when the number is not in the
            // list.
            user.licenceName = index >= 0 ? m_licence->itemText(index) : QString();
        }
    }
    TF_License::openForUser(state(), installation(), block(), licence, user, this);
    reloadLists(); // the licences may have changed there
    // The extra licences hook is optional and runs after the lists are reloaded.
    if (UserWindowParts::entries().openLicences)
        UserWindowParts::entries().openLicences(m_context, this);
}
