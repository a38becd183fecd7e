/*
 * Implements the access editor on the block's _Access table. It has four tab pages of controls
 * bound to the record's fields, a heading with the access number, two relay status panels and a
 * test list. The constructor sets the send kind and AccessRules from the mode, builds the pages,
 * applies the texts and shapes them for the block type. start() must then fill and bind the
 * timetable list, open the table and position on a number. Current-record and state changes of the
 * table drive refreshView, which redraws the number, the reader, the type picture, the delete
 * question and the relay status. The modal variant runs its own prompt and send wizard on close.
 */
#include "editors/ui/F_Accesos.h"

#include "common/ui/FormKit.h"
#include "common/ui/Icons.h"
#include "editors/AccessRules.h"
#include "editors/ui/AccessEditors.h"
#include "frame/Lang.h"
#include "frame/ProgramState.h"
#include "platform/Dialogs.h"
#include "store/StoreTexts.h"
#include "store/engine/EngineError.h"
#include "store/engine/Table.h"
#include "store/ui/TableNavigator.h"
#include "transfer/UpdatePrompt.h"
#include "transfer/ui/SendWizard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// T turns a literal key into its language-file text.
QString T(const char *key) { return Lang::text(QLatin1String(key)); }

const QString kForm = QStringLiteral("F_Accesos");

// Captions get no text here; applyTexts() fills them later by object name, so the name is what
// matters.
QLabel *caption(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    return label;
}

template <typename W> W *named(const QString &name, QWidget *parent)
{
    auto *w = new W(parent);
    w->setObjectName(name);
    return w;
}

// A list that can only be picked from: the keys typed into it are dropped,
// so no value can be typed in.
class PickOnly : public QObject {
public:
    using QObject::QObject;
    // Every key press except Tab, Backtab and Escape is consumed, so focus can still move and the
    // dialog can still be escaped; picking with the mouse is untouched.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key != Qt::Key_Tab && key != Qt::Key_Backtab && key != Qt::Key_Escape)
                return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

// The picture of an access type family, drawn at twice the icon size: a
// panel with the signs of what it carries.
QPixmap typePicture(int family, int height)
{
    // The panel is twice the icon width by twice the given height. y is where the next sign
    // starts, and each sign moves it down by its own height. For example, family 0 draws the
    // speaker lines at y 6, 10 and 14, then the key at y 22.
    const int w = 2 * AccessTypes::kIconWidth;
    const int h = 2 * height;
    QPixmap pixmap(w, h);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 60, 60), 1.5));
    p.setBrush(QColor(210, 214, 220));
    p.drawRoundedRect(QRectF(1, 1, w - 2, h - 2), 5, 5);
    p.setBrush(QColor(70, 70, 70));
    int y = 6;
    const auto speaker = [&] {
        for (int i = 0; i < 3; ++i)
            p.drawLine(12, y + 4 * i, w - 12, y + 4 * i);
        y += 16;
    };
    const auto camera = [&] {
        p.drawEllipse(QPointF(w / 2.0, y + 8), 7, 7);
        y += 20;
    };
    const auto keypad = [&] {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                p.drawRect(12 + 9 * c, y + 7 * r, 5, 4);
        y += 22;
    };
    const auto card = [&] {
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(10, y, w - 20, 14), 3, 3);
        p.setBrush(QColor(70, 70, 70));
        y += 18;
    };
    const auto key = [&] {
        p.drawEllipse(QPointF(16, y + 7), 5, 5);
        p.drawLine(20, y + 7, w - 10, y + 7);
        y += 16;
    };
    const auto radio = [&] {
        p.setBrush(Qt::NoBrush);
        for (int r = 4; r <= 12; r += 4)
            p.drawArc(QRectF(w / 2.0 - r, y + 12 - r, 2 * r, 2 * r), 30 * 16, 120 * 16);
        y += 16;
    };
    // Families outside 0 to 6 get the empty panel only.
    switch (family) {
    case 0:
        speaker();
        key();
        break;
    case 1:
        camera();
        speaker();
        break;
    case 2:
        key();
        break;
    case 3:
        card();
        break;
    case 4:
        keypad();
        break;
    case 5:
        radio();
        break;
    case 6:
        keypad();
        card();
        break;
    default:
        break;
    }
    return pixmap;
}

} // namespace

// Only Main mode gets the ACC send kind, so the other modes skip the base update prompt in
// finishEditing.
TF_Accesos::TF_Accesos(ProgramState &state, const QString &installation, const QString &block, Mode mode,
                       QWidget *parent)
    : EditorWindow(state, installation, block,
                   Setup{kForm, QStringLiteral("_Access"), mode == Mode::Main ? QStringLiteral("ACC") : QString()},
                   parent),
      m_mode(mode)
{
    // The modal variant only changes its object name; applyTexts reads the setup's form, so texts
    // are still looked up under F_Accesos.
    if (mode == Mode::Modal)
        setObjectName(QStringLiteral("F_Accesos_MOD"));
    auto rules = std::make_unique<AccessRules>(context());
    // Only the main editor asks the rules to refresh zones.
    rules->setRefreshZones(mode == Mode::Main);
    setRules(std::move(rules));
    // The question stays empty until refreshView builds one for the current record.
    navigator()->setConfirmDelete(true, QString());

    auto *v = new QVBoxLayout(form());
    v->setContentsMargins(0, 0, 0, 0);
    auto *top = new QHBoxLayout;
    m_heading = caption(QStringLiteral("L_HEADING"), form());
    QFont bold = m_heading->font();
    bold.setBold(true);
    m_heading->setFont(bold);
    top->addWidget(m_heading, 1);
    top->addWidget(caption(QStringLiteral("L_ACCESO"), form()));
    m_number = caption(QStringLiteral("L_NUMBER"), form());
    m_number->setFont(bold);
    top->addWidget(m_number);
    v->addLayout(top);

    m_pages = named<QTabWidget>(QStringLiteral("PageControl1"), form());
    // The tab order fixes the indexes used later: 0 general, 1 options, 2 control, 3 settings.
    m_pages->addTab(buildGeneral(), T("F_Accesos_TS_GENERAL_caption"));
    m_pages->addTab(buildOptions(), T("F_Accesos_TS_OPTIONS_caption"));
    m_pages->addTab(buildControl(), T("F_Accesos_TS_CONTROL_caption"));
    m_pages->addTab(buildSettings(), T("F_Accesos_TS_SETTINGS_caption"));
    v->addWidget(m_pages, 1);

    if (mode == Mode::Modal) {
        QDialogButtonBox *buttons = FormKit::okCancel(this, QStringLiteral("B_OK"), QStringLiteral("B_CANCEL"));
        v->addWidget(buttons);
    }

    // Texts are applied first, so the modal retitle of GB_TEST overrides the language file's
    // caption for it.
    applyTexts();
    if (mode == Mode::Modal)
        findChild<QGroupBox *>(QStringLiteral("GB_TEST"))->setTitle(T("F_Accesos_GB_USED_BY_ZONE_caption"));
    // This runs after applyTexts, so for block types 1 to 3 the block-type text replaces the
    // heading's language caption.
    shapeForBlockType();

    connect(table(), &Table::currentChanged, this, &TF_Accesos::refreshView);
    connect(table(), &Table::stateChanged, this, &TF_Accesos::refreshView);
    // Read-only mode disables every page and opens on the control page.
    if (mode == Mode::ReadOnly) {
        setReadOnly(true);
        for (int i = 0; i < m_pages->count(); ++i)
            m_pages->widget(i)->setEnabled(false);
        m_pages->setCurrentIndex(2);
    }
}

QWidget *TF_Accesos::buildGeneral()
{
    auto *page = named<QWidget>(QStringLiteral("TS_GENERAL"), this);
    auto *h = new QHBoxLayout(page);
    auto *f = new QFormLayout;
    m_numberList = named<QComboBox>(QStringLiteral("CB_NUMERO"), page);
    // Items 0 to 31 are shown with two digits (7 shows as 07), and the integer is kept as item
    // data.
    for (int n = 0; n < 32; ++n)
        m_numberList->addItem(QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')), n);
    // The filter is parented to the combo and is deleted with it.
    m_numberList->installEventFilter(new PickOnly(m_numberList));
    bindLookup(m_numberList, QStringLiteral("NUMERO"));
    auto *numberRow = new QHBoxLayout;
    numberRow->addWidget(m_numberList);
    numberRow->addWidget(caption(QStringLiteral("L_NUMERO_NOTE"), page), 1);
    f->addRow(caption(QStringLiteral("L_NUMERO"), page), numberRow);

    auto *description = named<QLineEdit>(QStringLiteral("E_DESCRIPCION"), page);
    bind(description, QStringLiteral("DESCRIPCION"));
    f->addRow(caption(QStringLiteral("L_DESCRIPCION"), page), description);

    m_typeList = named<QComboBox>(QStringLiteral("CB_TIPO"), page);
    m_typeList->installEventFilter(new PickOnly(m_typeList));
    // TIPO is not bound here because the offered items depend on the block type; shapeForBlockType
    // fills the list and binds it.
    f->addRow(caption(QStringLiteral("L_TIPO"), page), m_typeList);

    m_reader = named<QLineEdit>(QStringLiteral("E_LECTOR_SECUNDARIO"), page);
    // The reader is display only; refreshView sets its text from LECTOR_SECUNDARIO.
    m_reader->setReadOnly(true);
    m_reader->setFocusPolicy(Qt::NoFocus);
    m_readerLabel = caption(QStringLiteral("L_LECTOR_SECUNDARIO"), page);
    f->addRow(m_readerLabel, m_reader);
    h->addLayout(f, 1);

    m_picture = named<QLabel>(QStringLiteral("IMG_TIPO"), page);
    m_picture->setMinimumSize(2 * AccessTypes::kIconWidth + 4, 2 * 62 + 4);
    m_picture->setAlignment(Qt::AlignCenter);
    h->addWidget(m_picture);
    return page;
}

QWidget *TF_Accesos::buildOptions()
{
    auto *page = named<QWidget>(QStringLiteral("TS_OPTIONS"), this);
    auto *grid = new QGridLayout(page);

    // which 0 builds the door-lock box, with the lock-kind choice on top; which 1 builds the
    // door-alarm box. Object names and caption names are chosen per which. m_relayLines[which] and
    // m_relayPicture[which] are the slots that showRelayStatus fills.
    auto relayBox = [&](int which, const QString &box, const QString &relayField, const QString &timeField) {
        auto *group = named<QGroupBox>(box, page);
        auto *g = new QGridLayout(group);
        int row = 0;
        if (which == 0) {
            m_lockKind = named<QComboBox>(QStringLiteral("CB_ABREPUERTAS"), group);
            m_lockKind->addItems({QStringLiteral("Panel"), QStringLiteral("Relay")});
            m_lockKind->installEventFilter(new PickOnly(m_lockKind));
            bind(m_lockKind, QStringLiteral("ABREPUERTAS"));
            g->addWidget(caption(QStringLiteral("L_ABREPUERTAS"), group), row, 0);
            g->addWidget(m_lockKind, row++, 1);
        }
        // A click on the relay caption opens the relay descriptions.
        auto *relayCaption =
            named<QPushButton>(which == 0 ? QStringLiteral("B_REL_LOCK") : QStringLiteral("B_REL_ALARM"), group);
        relayCaption->setFlat(true);
        // The caption is enabled only when an opener for relay descriptions is registered.
        relayCaption->setEnabled(AccessEditors::hasOpener(AccessEditors::Link::RelayDescriptions));
        connect(relayCaption, &QPushButton::clicked, this,
                [this] { openLink(int(AccessEditors::Link::RelayDescriptions)); });
        auto *relay = named<QLineEdit>(
            which == 0 ? QStringLiteral("E_ABREPUERTAS_R_NUM") : QStringLiteral("E_SENSOR_PUERTA_ABIERTA_REL"), group);
        bind(relay, relayField);
        g->addWidget(relayCaption, row, 0);
        g->addWidget(relay, row++, 1);
        auto *time = named<QSpinBox>(
            which == 0 ? QStringLiteral("SE_ABREPUERTAS_R_TEMP") : QStringLiteral("SE_SENSOR_PUERTA_ABIERTA_T"), group);
        // Times run from 0 to 999, with a seconds caption beside them.
        time->setRange(0, 999);
        bind(time, timeField);
        auto *timeRow = new QHBoxLayout;
        timeRow->addWidget(time);
        timeRow->addWidget(caption(which == 0 ? QStringLiteral("L_SECONDS1") : QStringLiteral("L_SECONDS2"), group));
        g->addWidget(caption(which == 0 ? QStringLiteral("L_TIME1") : QStringLiteral("L_TIME2"), group), row, 0);
        g->addLayout(timeRow, row++, 1);
        auto *lines = new QVBoxLayout;
        for (int i = 0; i < 4; ++i) {
            m_relayLines[which][i] = named<QLabel>(QStringLiteral("L_REL%1_%2").arg(which + 1).arg(i + 1), group);
            lines->addWidget(m_relayLines[which][i]);
        }
        m_relayPicture[which] = named<QLabel>(QStringLiteral("IMG_REL%1").arg(which + 1), group);
        auto *status = new QHBoxLayout;
        status->addLayout(lines, 1);
        status->addWidget(m_relayPicture[which]);
        // The status column starts at row 0 and spans every row built above, so it sits beside all
        // of them.
        g->addLayout(status, 0, 2, row, 1);
        return group;
    };
    grid->addWidget(relayBox(0, QStringLiteral("GB_DOOR_LOCK"), QStringLiteral("ABREPUERTAS_R_NUM"),
                             QStringLiteral("ABREPUERTAS_R_TEMP")),
                    0, 0);
    grid->addWidget(relayBox(1, QStringLiteral("GB_DOOR_ALARM"), QStringLiteral("SENSOR_PUERTA_ABIERTA_REL"),
                             QStringLiteral("SENSOR_PUERTA_ABIERTA_T")),
                    1, 0);

    auto *extra = named<QGroupBox>(QStringLiteral("GB_ADITIONAL"), page);
    auto *e = new QVBoxLayout(extra);
    auto *exitButton = named<QCheckBox>(QStringLiteral("CK_BOTON_SALIDA"), extra);
    bind(exitButton, QStringLiteral("BOTON_SALIDA"));
    auto *openApartment = named<QCheckBox>(QStringLiteral("CK_APERTURA_PUERTA_VIVIENDA"), extra);
    bind(openApartment, QStringLiteral("APERTURA_PUERTA_VIVIENDA"));
    e->addWidget(exitButton);
    e->addWidget(openApartment);
    grid->addWidget(extra, 2, 0);

    auto *relays = named<QPushButton>(QStringLiteral("B_RELAYS"), page);
    relays->setEnabled(AccessEditors::hasOpener(AccessEditors::Link::Relays));
    connect(relays, &QPushButton::clicked, this, [this] { openLink(int(AccessEditors::Link::Relays)); });
    grid->addWidget(relays, 3, 0, Qt::AlignLeft);
    return page;
}

QWidget *TF_Accesos::buildControl()
{
    auto *page = named<QWidget>(QStringLiteral("TS_CONTROL"), this);
    auto *v = new QVBoxLayout(page);

    auto *sr = new QHBoxLayout;
    auto *srCaption = named<QPushButton>(QStringLiteral("B_INFO_SR"), page);
    srCaption->setFlat(true);
    connect(srCaption, &QPushButton::clicked, this, [] {
        Dialogs::instance().information(
            Lang::lines(QStringLiteral("F_Accesos_INFO_SR"), 1, 3).replace(QLatin1Char('\r'), QLatin1Char('\n')));
    });
    auto *srBox = named<QCheckBox>(QStringLiteral("CK_HABILITACION_SENSOR_RELE"), page);
    bind(srBox, QStringLiteral("HABILITACION_SENSOR_RELE"));
    sr->addWidget(srCaption);
    sr->addWidget(srBox);
    sr->addStretch(1);
    v->addLayout(sr);

    auto period = [&](const QString &box, const QString &startField, const QString &endField, int n) {
        auto *group = named<QGroupBox>(box, page);
        auto *h = new QHBoxLayout(group);
        auto *start = named<QLineEdit>(QStringLiteral("E_") + startField, group);
        bindTime(start, startField);
        auto *end = named<QLineEdit>(QStringLiteral("E_") + endField, group);
        bindTime(end, endField);
        h->addWidget(caption(QStringLiteral("L_START%1").arg(n), group));
        h->addWidget(start);
        h->addWidget(caption(QStringLiteral("L_END%1").arg(n), group));
        h->addWidget(end);
        h->addStretch(1);
        return group;
    };
    v->addWidget(
        period(QStringLiteral("GB_PIN"), QStringLiteral("CODIGO_PIN_DE"), QStringLiteral("CODIGO_PIN_HASTA"), 1));
    v->addWidget(period(QStringLiteral("GB_TRADES"), QStringLiteral("TRADE_START"), QStringLiteral("TRADE_END"), 2));

    auto *timetableBox = named<QGroupBox>(QStringLiteral("GB_HORARIO"), page);
    auto *th = new QHBoxLayout(timetableBox);
    m_timetable = named<QComboBox>(QStringLiteral("CB_HORARIO"), timetableBox);
    th->addWidget(m_timetable, 1);
    auto *timetables = named<QPushButton>(QStringLiteral("B_HORARIOS"), timetableBox);
    timetables->setEnabled(AccessEditors::hasOpener(AccessEditors::Link::Timetables));
    connect(timetables, &QPushButton::clicked, this, [this] { openLink(int(AccessEditors::Link::Timetables)); });
    th->addWidget(timetables);
    auto *clear = named<QPushButton>(QStringLiteral("B_NO_HORARIO"), timetableBox);
    connect(clear, &QPushButton::clicked, this, [this] {
        // Nothing happens when read-only, when the table is closed, or on an empty table with no
        // insert pending. Otherwise the record goes into edit so HORARIO can be nulled, and the
        // fields are shown again even after an error.
        if (isReadOnly() || !table()->isOpen() || (table()->isEmpty() && table()->state() == Table::State::Browse))
            return;
        try {
            if (table()->state() == Table::State::Browse)
                table()->edit();
            table()->setNull(QStringLiteral("HORARIO"));
        } catch (const EngineError &e) {
            FormKit::reportError(e);
        }
        showFields();
    });
    th->addWidget(clear);
    v->addWidget(timetableBox);
    v->addWidget(caption(QStringLiteral("L_NOTE_SUPERUSERS"), page));
    v->addStretch(1);
    return page;
}

QWidget *TF_Accesos::buildSettings()
{
    auto *page = named<QWidget>(QStringLiteral("TS_SETTINGS"), this);
    auto *v = new QVBoxLayout(page);
    auto *group = named<QGroupBox>(QStringLiteral("GB_TEST"), page);
    auto *h = new QHBoxLayout(group);
    auto *start = named<QPushButton>(QStringLiteral("B_TEST"), group);
    m_selected = named<QRadioButton>(QStringLiteral("RB_SELECTED"), group);
    // Selected is the default, so the test covers only the current access unless All is picked.
    m_selected->setChecked(true);
    auto *all = named<QRadioButton>(QStringLiteral("RB_ALL"), group);
    h->addWidget(start);
    h->addWidget(m_selected);
    h->addWidget(all);
    h->addStretch(1);
    v->addWidget(group);
    m_testList = named<QListWidget>(QStringLiteral("LB_TEST"), page);
    m_testList->setFont(QFont(QStringLiteral("Monospace")));
    v->addWidget(m_testList, 1);
    // The test receives all=true exactly when Selected is not checked.
    connect(start, &QPushButton::clicked, this, [this] { runTest(!m_selected->isChecked()); });
    return page;
}

void TF_Accesos::shapeForBlockType()
{
    // Block types 1 to 3 set the heading. Type 2 hides the secondary reader, and type 3 hides the
    // control and settings tabs.
    const int type = accessRules()->blockType();
    if (type >= 1 && type <= 3)
        m_heading->setText(StoreTexts::blockTypeText(type));
    m_typeList->clear();
    for (int index : AccessTypes::offered(type))
        m_typeList->addItem(AccessTypes::text(index));
    // TIPO is bound only after the list holds the types offered for this block type.
    bind(m_typeList, QStringLiteral("TIPO"));
    if (type == 2) {
        m_reader->hide();
        m_readerLabel->hide();
    } else if (type == 3) {
        m_pages->setTabVisible(2, false);
        m_pages->setTabVisible(3, false);
    }
}

void TF_Accesos::fillTimetables()
{
    m_timetable->clear();
    try {
        // A temporary table on the timetables file: each record adds its NOMBRE with NUMERO as
        // item data. An error leaves the items read so far.
        Table t(state().workFolder, context().tableFile(QStringLiteral("_Timetables")));
        t.open();
        for (t.first(); !t.eof(); t.next())
            m_timetable->addItem(t.text(QStringLiteral("NOMBRE")), t.integer(QStringLiteral("NUMERO")));
    } catch (const EngineError &e) {
        FormKit::reportError(e);
    }
}

bool TF_Accesos::start(std::optional<int> number)
{
    // The list must hold the timetables before HORARIO is bound to it, so this binding is made
    // here rather than in buildControl.
    fillTimetables();
    bindLookup(m_timetable, QStringLiteral("HORARIO"));
    if (isReadOnly())
        setReadOnly(true); // the binding made last follows too
    if (!openTable())
        return false;
    // If the number is not found, the cursor stays on the first record; the result is not checked.
    if (number)
        positionOn({QStringLiteral("NUMERO")}, {*number});
    showFields();
    refreshView();
    return true;
}

TF_Accesos *TF_Accesos::openReadOnly(ProgramState &state, const QString &installation, const QString &block, int number,
                                     QWidget *parent)
{
    auto *editor = new TF_Accesos(state, installation, block, Mode::ReadOnly, parent);
    // The editor deletes itself on close. If start() fails it is deleted at once and null is
    // returned.
    editor->setAttribute(Qt::WA_DeleteOnClose);
    if (!editor->start(number)) {
        delete editor;
        return nullptr;
    }
    editor->show();
    return editor;
}

AccessRules *TF_Accesos::accessRules() const { return static_cast<AccessRules *>(rules()); }

void TF_Accesos::refreshView()
{
    Table *t = table();
    const bool open = t && t->isOpen();
    // The number can be picked only while a new record is being inserted.
    const bool inserting = open && t->state() == Table::State::Insert;
    m_numberList->setEnabled(inserting && !isReadOnly());
    if (!open)
        return;
    // A record exists while one is in edit or insert, or when the table is not empty. The number
    // is shown with two digits, so 5 shows as 05.
    const bool hasRow = t->state() != Table::State::Browse || !t->isEmpty();
    const QString number = hasRow && !t->isNull(QStringLiteral("NUMERO"))
                               ? QStringLiteral("%1").arg(t->integer(QStringLiteral("NUMERO")), 2, 10, QLatin1Char('0'))
                               : QString();
    m_number->setText(number);
    m_reader->setText(hasRow ? t->text(QStringLiteral("LECTOR_SECUNDARIO")) : QString());
    // A TIPO text not found among the types gives -1, which clears the picture.
    const int index = hasRow ? AccessTypes::indexOf(t->text(QStringLiteral("TIPO"))) : -1;
    if (index < 0)
        m_picture->clear();
    else
        m_picture->setPixmap(typePicture(AccessTypes::family(index), AccessTypes::iconHeight(index)));
    // The delete question is refreshed only in Browse, naming the current number and description.
    if (hasRow && t->state() == Table::State::Browse)
        navigator()->setConfirmDelete(true, AccessRules::deleteQuestion(int(t->integer(QStringLiteral("NUMERO"))),
                                                                        t->text(QStringLiteral("DESCRIPCION"))));
    showRelayStatus();
}

void TF_Accesos::showRelayStatus()
{
    Table *t = table();
    const bool hasRow = t->isOpen() && (t->state() != Table::State::Browse || !t->isEmpty());
    const QString who = hasRow && !t->isNull(QStringLiteral("NUMERO"))
                            ? QString::number(t->integer(QStringLiteral("NUMERO")))
                            : QString();
    // Slot 0 is the lock relay, passed as "1"; slot 1 is the alarm relay, passed as "2".
    const QString fields[2] = {QStringLiteral("ABREPUERTAS_R_NUM"), QStringLiteral("SENSOR_PUERTA_ABIERTA_REL")};
    for (int which = 0; which < 2; ++which) {
        const QString device = hasRow ? t->text(fields[which]) : QString();
        const RelayStatus status =
            AccessRules::relayStatus(context(), device, who, which == 0 ? QStringLiteral("1") : QStringLiteral("2"));
        const QStringList lines = status.lines();
        // Lines the status does not give come back empty from value(). Styles are reset each time,
        // then the second label is always red and the fourth is blue when active, red otherwise.
        for (int i = 0; i < 4; ++i) {
            m_relayLines[which][i]->setText(lines.value(i));
            m_relayLines[which][i]->setStyleSheet(QString());
        }
        m_relayLines[which][1]->setStyleSheet(QStringLiteral("QLabel{color:red;}"));
        const bool active = status.group == RelayStatus::Group::Active;
        m_relayLines[which][3]->setStyleSheet(active ? QStringLiteral("QLabel{color:blue;}")
                                                     : QStringLiteral("QLabel{color:red;}"));
        QString icon;
        switch (status.group) {
        case RelayStatus::Group::Active:
            icon = QStringLiteral("ok");
            break;
        case RelayStatus::Group::NotActive:
            icon = QStringLiteral("failure");
            break;
        case RelayStatus::Group::Undeterminate:
            icon = QStringLiteral("unavailable");
            break;
        // Any other group clears the relay picture.
        default:
            break;
        }
        if (icon.isEmpty())
            m_relayPicture[which]->clear();
        else
            m_relayPicture[which]->setPixmap(Icons::pixmap(icon, 24));
    }
}

// Returns the texts of the four status labels of relay 0 (lock) or 1 (alarm).
QStringList TF_Accesos::relayLines(int relay) const
{
    QStringList lines;
    for (QLabel *label : m_relayLines[relay])
        lines << label->text();
    return lines;
}

// Leaving any field refreshes the whole view.
void TF_Accesos::fieldLeft(const QString &field)
{
    Q_UNUSED(field);
    refreshView();
}

QStringList TF_Accesos::runTest(bool all)
{
    m_testList->clear();
    std::optional<int> access;
    // For the selected access, a closed table or a null NUMERO leaves the list cleared and returns
    // nothing.
    if (!all) {
        Table *t = table();
        if (!t->isOpen() || t->isNull(QStringLiteral("NUMERO")))
            return {};
        access = int(t->integer(QStringLiteral("NUMERO")));
    }
    QStringList lines;
    try {
        // The last argument is true in every mode except Modal. An engine error is reported and
        // leaves the list empty.
        lines = AccessRules::testLines(context(), access, m_mode != Mode::Modal);
    } catch (const EngineError &e) {
        FormKit::reportError(e);
    }
    m_testList->addItems(lines);
    return lines;
}

void TF_Accesos::openLink(int link)
{
    QVariant position;
    // Only the timetable link is positioned, on the record's HORARIO when it is set; other links
    // get a null position.
    if (link == int(AccessEditors::Link::Timetables) && table()->isOpen() &&
        !table()->isNull(QStringLiteral("HORARIO")))
        position = table()->integer(QStringLiteral("HORARIO"));
    AccessEditors::open(AccessEditors::Link(link), state(), installation(), block(), position, this);
}

// --- the modal variant ------------------------------------------------------

TF_Accesos_MOD::TF_Accesos_MOD(ProgramState &state, const QString &installation, const QString &block, QWidget *parent)
    : TF_Accesos(state, installation, block, Mode::Modal, parent)
{
    // The base prompt is turned off because this variant runs its own in closeRules.
    setModal(true);
    setUpdatePromptShown(false);
}

int TF_Accesos_MOD::run(ProgramState &state, const QString &installation, const QString &block,
                        std::optional<int> number, QWidget *parent)
{
    // A dialog on the stack: the result is 1 only when accepted, and 0 when start fails or the
    // dialog is cancelled.
    TF_Accesos_MOD editor(state, installation, block, parent);
    if (!editor.start(number))
        return 0;
    return editor.exec() == QDialog::Accepted ? 1 : 0;
}

void TF_Accesos_MOD::closeRules()
{
    // Declining the prompt ends here. While registering is active, a message is shown instead of
    // the wizard; otherwise the ACC_ZON send wizard opens modally.
    if (!UpdatePrompt::ask(state()))
        return;
    if (state().registeringActive) {
        Dialogs::instance().messageWindow(T("F_INCID_ENA00"), T("F_INCID_ENA01"));
        return;
    }
    SendWizard::open(state(), installation(), block(), QStringLiteral("ACC_ZON"), SendWizard::Show::Modal, this);
}
