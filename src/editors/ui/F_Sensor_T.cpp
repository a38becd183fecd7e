/*
 * Edits the rows of one sensor type in the block's "_Sensor" table. Only rows whose TIPO is that
 * type, or is null, are shown. The constructor builds only the sections that type uses and binds
 * each widget to a field. It installs SensorRules as the table's rules. Current-row and state
 * changes call showRecord, which fills in the guard radios, the relay status lines and the
 * telephone numbers from the row. The guard radios and the picking windows write to fields through
 * startEdit, which puts a browsed row into edit first.
 */
#include "editors/ui/F_Sensor_T.h"

#include "common/ui/FormKit.h"
#include "editors/RelayStatus.h"
#include "editors/SensorRules.h"
#include "editors/SensorTypes.h"
#include "editors/ui/DeviceViews.h"
#include "editors/ui/F_Rel.h"
#include "editors/ui/F_Rele_Desc.h"
#include "editors/ui/PanelEditors.h"
#include "editors/ui/PickingEditors.h"
#include "frame/Lang.h"
#include "frame/ProgramState.h"
#include "store/TableFamilies.h"
#include "store/engine/EngineError.h"
#include "store/engine/Table.h"
#include "store/ui/TableModel.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QVBoxLayout>

namespace {

QString t(const char *key, const char *fallback) { return Lang::text(QLatin1String(key), QLatin1String(fallback)); }

// Fills a combo with 0..last, zero-padded to width. For example, width 2 gives "00", "01", … "03".
// With asText, the caption itself is stored as the item data, so the lookup compares text such as
// "03". Otherwise the integer 3 is stored.
QComboBox *numberList(QWidget *parent, const char *name, int last, int width, bool asText)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    for (int n = 0; n <= last; ++n) {
        const QString caption = QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0'));
        combo->addItem(caption, asText ? QVariant(caption) : QVariant(n));
    }
    return combo;
}

} // namespace

TF_Sensor_T::TF_Sensor_T(ProgramState &state, const QString &installation, const QString &block, int type,
                         QWidget *parent)
    : EditorWindow(state, installation, block,
                   {QStringLiteral("F_Sensor_T%1").arg(type), QStringLiteral("_Sensor"), QString()}, parent),
      m_type(type)
{
    setWindowTitle(SensorTypes::title(type) + (type == 9 ? QStringLiteral("  (Sincro)") : QString()));
    // Rows with a null TIPO pass the filter as well as rows of this type.
    table()->setFilter([type](const Table &row) {
        return row.isNull(QStringLiteral("TIPO")) || row.integer(QStringLiteral("TIPO")) == type;
    });

    auto *v = new QVBoxLayout(form());
    v->setContentsMargins(0, 0, 0, 0);
    // Type 5 gets a grid of all its rows above the form. Instead of the time group box, its time
    // field goes on a plain row near the end.
    if (type == 5) {
        auto *model = new TableModel(table(), this);
        model->setColumns({QStringLiteral("GRUPO"), QStringLiteral("DESCRIPCION"), QStringLiteral("MINUTOS"),
                           QStringLiteral("TIEMPO")},
                          {t("F_Sensor_T5_Group", "Group"), t("F_Sensor_T5_Description", "Description"),
                           t("F_Sensor_T5_Minutes", "Minutes"), t("F_Sensor_T5_Time", "Time")});
        m_grid = recordGrid(model, form());
        v->addWidget(m_grid, 1);
    }

    auto *top = new QFormLayout;
    // With kToggle, the group captions have two digits; every other type uses one.
    QComboBox *group = numberList(form(), "CB_GRUPO", SensorRules::kLastGroup, type == SensorRules::kToggle ? 2 : 1, false);
    auto *description = new QLineEdit(form());
    description->setObjectName(QStringLiteral("E_DESCRIPCION"));
    top->addRow(t("F_Sensor_T_Group", "Group number :"), group);
    top->addRow(t("F_Sensor_T_Description", "Description :"), description);
    v->addLayout(top);
    bindLookup(group, QStringLiteral("GRUPO"));
    bind(description, QStringLiteral("DESCRIPCION"));

    if (SensorRules::hasGuardUnit(type)) {
        auto *box = new QGroupBox(type == 1 ? t("F_Sensor_T_Gu_Call", "Gu that will receive the call")
                                            : t("F_Sensor_T_Gu_Message", "Gu that will receive the message"),
                                  form());
        box->setObjectName(QStringLiteral("GB_GUARD"));
        auto *h = new QHBoxLayout(box);
        // Each radio's id is the Guard value it stands for, so checkedId and button(int) convert
        // directly between radios and the Guard enum.
        m_guard = new QButtonGroup(this);
        const QList<QPair<Guard, QString>> choices{{Guard::Main, t("F_Sensor_T_Gu_Main", "Main guard unit")},
                                                   {Guard::Panic, t("F_Sensor_T_Gu_Panic", "Panic guard unit")},
                                                   {Guard::Additional, t("F_Sensor_T_Gu_Additional", "Additional")},
                                                   {Guard::No, t("F_Sensor_T_Gu_No", "No")}};
        for (const auto &[choice, caption] : choices) {
            auto *radio = new QRadioButton(caption, box);
            radio->setObjectName(QStringLiteral("RB_GU%1").arg(int(choice)));
            m_guard->addButton(radio, int(choice));
            h->addWidget(radio);
            if (choice == Guard::Additional) {
                m_additional = new QLineEdit(box);
                m_additional->setObjectName(QStringLiteral("E_N1"));
                // The additional guard unit is a single digit from 1 to 9. 0 and "A" are stored
                // for the main and panic choices instead.
                m_additional->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[1-9]")), m_additional));
                m_additional->setMaximumWidth(30);
                h->addWidget(m_additional);
                bind(m_additional, QStringLiteral("N1"));
            }
        }
        // idClicked fires for user clicks only, so the setChecked calls in showRecord do not loop
        // back into chooseGuard.
        connect(m_guard, &QButtonGroup::idClicked, this, [this](int id) { chooseGuard(Guard(id)); });
        auto *units = new QPushButton(t("F_Sensor_T_View_GUnits", "View gu units  "), box);
        units->setObjectName(QStringLiteral("B_GUNITS"));
        h->addWidget(units);
        connect(units, &QPushButton::clicked, this, &TF_Sensor_T::viewGuardUnits);
        v->addWidget(box);
    }
    if (type == 6) {
        auto *related = new QLineEdit(form());
        related->setObjectName(QStringLiteral("E_N1"));
        // Type 6 stores a single digit from 0 to 9 in N1 as its related group.
        related->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]")), related));
        auto *row = new QFormLayout;
        row->addRow(t("F_Sensor_T6_Related", "Relationated group :"), related);
        v->addLayout(row);
        bind(related, QStringLiteral("N1"));
    }
    if (type == 4) {
        // The phone-group combo stores text captions, so N1 is matched as text. This matches
        // showPhones, which looks up NUMERO with N1's text.
        QComboBox *phoneGroup = numberList(form(), "CB_N1", SensorRules::kLastPhoneGroup, 1, true);
        m_phones = new QLabel(form());
        m_phones->setObjectName(QStringLiteral("L_PHONES"));
        auto *choose = new QPushButton(t("F_Sensor_T4_Sel_Phones", "Sel phones"), form());
        choose->setObjectName(QStringLiteral("B_PHONES"));
        connect(choose, &QPushButton::clicked, this, &TF_Sensor_T::selectPhones);
        auto *line = new QHBoxLayout;
        line->addWidget(phoneGroup);
        line->addWidget(choose);
        line->addStretch();
        auto *row = new QFormLayout;
        row->addRow(t("F_Sensor_T4_GNum", "GNum :"), line);
        row->addRow(QString(), m_phones);
        v->addLayout(row);
        bindLookup(phoneGroup, QStringLiteral("N1"));
    }
    if (type == 2 || type == 9 || type == 6 || type == 4) {
        QComboBox *message = numberList(form(), "CB_N3", SensorRules::kLastMessage, 2, true);
        auto *line = new QHBoxLayout;
        line->addWidget(message);
        // Types 2, 9 and 6 get a button that opens the message picker. Type 4 has no picker for
        // N3, only the combo.
        if (type != 4) {
            // The dialer's number is a voice message recorded in the dialer,
            // not one of the texts shown on a guard unit.
            auto *edit = new QPushButton(t("F_Sensor_T_Edit_Messages", "Edit messages"), form());
            edit->setObjectName(QStringLiteral("B_MESSAGES"));
            connect(edit, &QPushButton::clicked, this, &TF_Sensor_T::editMessages);
            line->addWidget(edit);
        }
        line->addStretch();
        auto *row = new QFormLayout;
        row->addRow(type == 4 ? t("F_Sensor_T4_Voice", "Voice message number :")
                              : t("F_Sensor_T_Message", "Select message that will be shown"),
                    line);
        v->addLayout(row);
        bindLookup(message, QStringLiteral("N3"));
    }
    if (type == 1) {
        auto *phones = new QLineEdit(form());
        phones->setObjectName(QStringLiteral("E_N2"));
        auto *row = new QFormLayout;
        row->addRow(t("F_Sensor_T1_Phones", "Group of telephones"), phones);
        v->addLayout(row);
        bind(phones, QStringLiteral("N2"));
    }
    if (SensorRules::drivesRelay(type)) {
        auto *box = new QGroupBox(type == SensorRules::kToggle ? t("F_Sensor_T7_Relay", "RELAY :")
                                                               : t("F_Sensor_T_Relay", "Relay number that will be activated :"),
                                  form());
        box->setObjectName(QStringLiteral("GB_RELAY"));
        auto *grid = new QVBoxLayout(box);
        auto *line = new QHBoxLayout;
        auto *relay = new QLineEdit(box);
        relay->setObjectName(QStringLiteral("E_N2"));
        // Up to three characters of digits or F/f. An empty field is accepted, which the note
        // below allows for the case of no relay.
        relay->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9Ff]{0,3}")), relay));
        relay->setMaximumWidth(60);
        auto *descriptions = new QPushButton(t("F_Sensor_T_Relay_Desc", "Relay Desc"), box);
        descriptions->setObjectName(QStringLiteral("B_RELAY_DESC"));
        auto *relays = new QPushButton(t("F_Sensor_T_Relays", "Edit Relays Planning"), box);
        relays->setObjectName(QStringLiteral("B_RELAYS"));
        line->addWidget(relay);
        line->addWidget(descriptions);
        line->addWidget(relays);
        line->addStretch();
        grid->addLayout(line);
        if (type != SensorRules::kToggle)
            grid->addWidget(new QLabel(t("F_Sensor_T_Relay_Note", "(don't put any value if you don't want to activate any relay)"), box));
        for (int i = 0; i < 4; ++i) {
            // The four status labels exist only when this box is built. showRelayStatus and
            // statusText test m_status[0] to find out whether the box is present.
            m_status[i] = new QLabel(box);
            m_status[i]->setObjectName(QStringLiteral("L_STATUS%1").arg(i + 1));
            grid->addWidget(m_status[i]);
        }
        v->addWidget(box);
        bind(relay, QStringLiteral("N2"));
        connect(descriptions, &QPushButton::clicked, this, [this] {
            TF_Rele_Desc editor(this->state(), this->installation(), this->block(), UsageListing::Side::Relays, this);
            if (editor.openTable())
                editor.exec();
        });
        connect(relays, &QPushButton::clicked, this, [this] {
            TF_Rel relaysWindow(this->state(), this->installation(), this->block(), this);
            // The relay window can change relay data, so the status lines are read again after it
            // closes.
            relaysWindow.exec();
            showRelayStatus();
        });
    }
    if (type != 5) {
        auto *box = new QGroupBox(t("F_Sensor_T_Time", "Time that the sensor has to be constantly activate"), form());
        box->setObjectName(QStringLiteral("GB_TIME"));
        auto *h = new QHBoxLayout(box);
        auto *time = new QLineEdit(box);
        time->setObjectName(QStringLiteral("E_TIEMPO"));
        // Accepts 0..999 with at most three characters, whatever range the hint label states.
        time->setValidator(new QIntValidator(0, 999, time));
        time->setMaxLength(3);
        time->setMaximumWidth(60);
        auto *minutes = new QCheckBox(t("F_Sensor_T_Minutes", "minutes"), box);
        minutes->setObjectName(QStringLiteral("CB_MINUTOS"));
        h->addWidget(time);
        h->addWidget(minutes);
        h->addWidget(new QLabel(t("F_Sensor_T_Values", "The Values can be :") + QLatin1Char('\n')
                                    + t("F_Sensor_T_Instant", "0  and no value : Instant ") + QLatin1Char('\n')
                                    + t("F_Sensor_T_Delay", "1..255                : Delay (default in seconds)"),
                                box),
                     1);
        v->addWidget(box);
        bind(time, QStringLiteral("TIEMPO"));
        bind(minutes, QStringLiteral("MINUTOS"));
    } else {
        auto *row = new QHBoxLayout;
        auto *time = new QLineEdit(form());
        time->setObjectName(QStringLiteral("E_TIEMPO"));
        time->setValidator(new QIntValidator(0, 999, time));
        auto *minutes = new QCheckBox(t("F_Sensor_T_Minutes", "minutes"), form());
        minutes->setObjectName(QStringLiteral("CB_MINUTOS"));
        row->addWidget(new QLabel(t("F_Sensor_T5_Time", "Time"), form()));
        row->addWidget(time);
        row->addWidget(minutes);
        row->addStretch();
        v->addLayout(row);
        bind(time, QStringLiteral("TIEMPO"));
        bind(minutes, QStringLiteral("MINUTOS"));
    }
    v->addStretch();

    setRules(std::make_unique<SensorRules>(context(), type));
    connect(table(), &Table::currentChanged, this, &TF_Sensor_T::showRecord);
    connect(table(), &Table::stateChanged, this, &TF_Sensor_T::showRecord);
    // The group number is the row's key in this form. It can be chosen only while a new row is
    // being inserted; in edit or browse it stays disabled.
    connect(table(), &Table::stateChanged, this, [group, this] {
        group->setEnabled(table()->state() == Table::State::Insert);
    });
    group->setEnabled(false);
}

// If the type has no guard box or no radio is checked, the result is No.
TF_Sensor_T::Guard TF_Sensor_T::guard() const
{
    if (!m_guard || !m_guard->checkedButton())
        return Guard::No;
    return Guard(m_guard->checkedId());
}

// Returns true when the row can take new values. A browsed row is switched to edit. A row already
// in insert or edit is left as it is. An empty table in browse gives false, because there is no
// row to edit. An Abort from edit gives false without a message, and an engine error is reported
// first.
bool TF_Sensor_T::startEdit()
{
    Table *tbl = table();
    try {
        if (tbl->state() == Table::State::Browse) {
            if (tbl->isEmpty())
                return false;
            tbl->edit();
        }
    } catch (const Abort &) {
        return false;
    } catch (const EngineError &e) {
        FormKit::reportError(e);
        return false;
    }
    return true;
}

void TF_Sensor_T::chooseGuard(Guard choice)
{
    if (!m_guard)
        return;
    // If edit cannot start, the field is left unchanged. The showRecord below then re-checks the
    // radio that matches the stored N1, which undoes the click.
    if (startEdit()) {
        Table *tbl = table();
        const QString n1 = tbl->text(QStringLiteral("N1"));
        switch (choice) {
        case Guard::Main:
            tbl->setText(QStringLiteral("N1"), QStringLiteral("0"));
            break;
        case Guard::Panic:
            tbl->setText(QStringLiteral("N1"), QStringLiteral("A"));
            break;
        case Guard::Additional:
            // An existing digit is kept. Empty, "0" or "A" would read back as No, Main or Panic,
            // so N1 is set to "1" for the row to show Additional again.
            if (n1.isEmpty() || n1 == QLatin1String("0") || n1 == QLatin1String("A"))
                tbl->setText(QStringLiteral("N1"), QStringLiteral("1"));
            break;
        case Guard::No:
            // N3 is cleared as well, because showRecord disables the message choice whenever No is
            // shown.
            tbl->setNull(QStringLiteral("N1"));
            tbl->setNull(QStringLiteral("N3"));
            break;
        }
    }
    showFields();
    showRecord();
}

void TF_Sensor_T::writePicked(const QString &field, const std::optional<QString> &picked)
{
    // "Cancel" in the picking window changes nothing, not even the row's state.
    if (!picked || !startEdit())
        return;
    table()->setText(field, *picked);
    showFields();
    showRecord();
}

void TF_Sensor_T::editMessages()
{
    // The picker starts on the stored value. When the table is closed, it starts with an empty
    // string.
    const QString current = table()->isOpen() ? table()->text(QStringLiteral("N3")) : QString();
    writePicked(QStringLiteral("N3"), TF_Mes::pick(state(), installation(), block(), current, this));
}

void TF_Sensor_T::selectPhones()
{
    const QString current = table()->isOpen() ? table()->text(QStringLiteral("N1")) : QString();
    writePicked(QStringLiteral("N1"), TF_Phone::pick(state(), installation(), block(), current, this));
}

void TF_Sensor_T::viewGuardUnits()
{
    TF_Conserje units(state(), installation(), block(), this);
    if (units.openGrid())
        units.exec();
}

void TF_Sensor_T::showRecord()
{
    Table *tbl = table();
    if (!tbl || !tbl->isOpen())
        return;
    // The row can be shown when it is being inserted or edited, or when the browsed table has at
    // least one row.
    const bool any = tbl->state() != Table::State::Browse || !tbl->isEmpty();
    if (m_guard) {
        const QString n1 = any ? tbl->text(QStringLiteral("N1")) : QString();
        // Maps N1 to a choice. Empty gives No, "0" gives Main, "A" or "a" gives Panic, and
        // anything else, such as "3", gives Additional.
        const Guard shown = n1.isEmpty() ? Guard::No
            : n1 == QLatin1String("0")   ? Guard::Main
            : n1.compare(QLatin1String("A"), Qt::CaseInsensitive) == 0 ? Guard::Panic
                                                                       : Guard::Additional;
        if (QAbstractButton *b = m_guard->button(int(shown)))
            b->setChecked(true);
        // m_additional is made in the same guard box as m_guard, so it exists whenever this branch
        // runs.
        m_additional->setEnabled(shown == Guard::Additional);
        // The message combo and button are locals of the constructor, so they are found by object
        // name. For a type that lacks them, findChildren returns none.
        for (const QString &name : {QStringLiteral("CB_N3"), QStringLiteral("B_MESSAGES")})
            for (QWidget *w : form()->findChildren<QWidget *>(name))
                w->setEnabled(shown != Guard::No);
    }
    showRelayStatus();
    showPhones();
}

void TF_Sensor_T::showRelayStatus()
{
    // m_status[0] is null when the type has no relay box, so nothing is shown.
    if (!m_status[0])
        return;
    // The labels are cleared first so that an empty table or a closed table does not keep the
    // previous row's status and colours.
    for (QLabel *label : m_status) {
        label->clear();
        label->setStyleSheet(QString());
    }
    Table *tbl = table();
    if (!tbl->isOpen() || (tbl->state() == Table::State::Browse && tbl->isEmpty()))
        return;
    const RelayStatus status =
        RelayStatus::of(state().workFolder, TableFamilies::blockPrefix(installation(), block()), tbl->text(QStringLiteral("N2")),
                        tbl->text(QStringLiteral("GRUPO")), SensorRules::kUsageKind);
    const QStringList lines = status.lines();
    // lines.value(i) returns an empty string when fewer than four lines come back, so the extra
    // labels stay blank.
    for (int i = 0; i < 4; ++i)
        m_status[i]->setText(lines.value(i));
    if (status.used)
        m_status[1]->setStyleSheet(QStringLiteral("color:#c00000;"));
    m_status[3]->setStyleSheet(status.group == RelayStatus::Group::Active ? QStringLiteral("color:#0000c0;")
                                                                          : QStringLiteral("color:#c00000;"));
}

void TF_Sensor_T::showPhones()
{
    if (!m_phones)
        return;
    m_phones->clear();
    Table *tbl = table();
    if (!tbl->isOpen() || (tbl->state() == Table::State::Browse && tbl->isEmpty()))
        return;
    const QString number = tbl->text(QStringLiteral("N1"));
    try {
        // The telephone table is opened again on each call, so numbers edited elsewhere show up
        // the next time the row or N1 changes.
        Table phones(state().workFolder, TableFamilies::blockPrefix(installation(), block()) + QStringLiteral("_Phones.db"));
        phones.open();
        // An empty N1, or a number missing from NUMERO, leaves the label blank. A match joins
        // PHONE1 to PHONE3 with three spaces, including any empty ones.
        if (!number.isEmpty() && phones.locate({QStringLiteral("NUMERO")}, {number}))
            m_phones->setText(QStringList{phones.text(QStringLiteral("PHONE1")), phones.text(QStringLiteral("PHONE2")),
                                          phones.text(QStringLiteral("PHONE3"))}
                                  .join(QStringLiteral("   ")));
    } catch (const EngineError &) {
        // The numbers are only shown beside the choice; a block without its
        // telephone table shows none.
    }
}

QString TF_Sensor_T::statusText(int line) const
{
    // Returns an empty string for lines outside 0..3 or for types without the relay box.
    return line >= 0 && line < 4 && m_status[line] ? m_status[line]->text() : QString();
}

// Leaving N2 reads the relay status again, and leaving N1 reads the telephone numbers again.
// Leaving other fields causes no refresh.
void TF_Sensor_T::fieldLeft(const QString &field)
{
    if (field == QLatin1String("N2"))
        showRelayStatus();
    else if (field == QLatin1String("N1"))
        showPhones();
}
