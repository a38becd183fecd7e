/*
 * Edits an installation's warning rule table through a Table that is bound field by field to the
 * edit page's widgets, and lists all rules on the summary page. The warning-kind combo box is
 * filled once from the kind table. writeKind writes the chosen kind to TYPE_EVENT, and showKind
 * sets the combo box from the current record whenever the table moves; m_showingKind keeps
 * showKind's own changes from being written back. settle saves a rule that is still being edited
 * before the window may close, and B_CLOSEClick stores the sound options in the settings before
 * closing.
 */
#include "incidences/ui/F_Evento2.h"

#include "common/ui/Icons.h"
#include "frame/Lang.h"
#include "frame/ProgramState.h"
#include "incidences/IncidenceTexts.h"
#include "incidences/WarningRules.h"
#include "incidences/ui/F_Event2_INFO_EVENT.h"
#include "platform/Dialogs.h"
#include "store/engine/EngineError.h"
#include "store/engine/Table.h"
#include "store/ui/FieldBinding.h"
#include "store/ui/TableNavigator.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
QString T(const char *key) { return Lang::text(QLatin1String(key)); }
} // namespace

TF_Evento2::TF_Evento2(ProgramState &state, const QString &workFolder, const QString &installation, QWidget *parent)
    : QDialog(parent), m_state(state)
{
    setObjectName(QStringLiteral("F_Evento2"));
    setWindowTitle(T("F_Evento2_Caption"));
    setWindowIcon(Icons::icon(QStringLiteral("message")));

    // The table object exists even when open fails; the later methods check isOpen() instead.
    m_rules = std::make_unique<Table>(workFolder, WarningRules::tableName(installation));
    try {
        m_rules->open();
    } catch (const EngineError &e) {
        Dialogs::instance().warning(e.text());
    }
    // The kinds are only read.
    try {
        // Kinds are copied into m_kinds, and this Table goes out of scope at the end of the block.
        // A failure leaves the list, and so the combo box, empty.
        Table kinds(workFolder, WarningRules::kindTableName(installation));
        kinds.open();
        for (kinds.first(); !kinds.eof(); kinds.next())
            m_kinds.append({int(kinds.integer(QStringLiteral("NR"))), kinds.text(QStringLiteral("DESC"))});
    } catch (const EngineError &e) {
        Dialogs::instance().warning(e.text());
    }

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));

    // Summary
    m_summary = new QTreeWidget(m_pages);
    m_summary->setObjectName(QStringLiteral("Lista"));
    m_summary->setRootIsDecorated(false);
    m_summary->setHeaderLabels({T("F_Evento2_Lista_COL0"), T("F_Evento2_Lista_COL1"), T("F_Evento2_Lista_COL2"),
                                T("F_Evento2_Lista_COL3")});
    m_summary->header()->resizeSection(0, 220);
    // Clicking a row rebuilds the list; it does not move the edit page to that rule.
    connect(m_summary, &QTreeWidget::itemClicked, this, &TF_Evento2::refreshSummary);
    m_pages->addTab(m_summary, T("F_Evento2_TabSheet1_Caption"));

    // Edit
    auto *edit = new QWidget(m_pages);
    m_navigator = new TableNavigator(m_rules.get(), edit);
    m_navigator->setConfirmDelete(true, T("F_Evento2_MENSA00"));
    auto line = [edit](const char *name) {
        auto *e = new QLineEdit(edit);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    QLineEdit *message = line("E_NOMBRE");
    m_event = line("E_EVENT");
    QLineEdit *info = line("E_INFO");
    QLineEdit *desc = line("E_DESC");
    QLineEdit *dateTime = line("E_DATETIME");
    QLineEdit *address = line("E_EMAIL_ADR");
    auto *email = new QCheckBox(edit);
    email->setObjectName(QStringLiteral("C_EMAIL"));
    Table *t = m_rules.get();
    // The bindings are parented to the dialog. TYPE_EVENT has no binding and goes through showKind
    // and writeKind instead.
    new FieldBinding(t, QStringLiteral("Nombre"), message, this);
    new FieldBinding(t, QStringLiteral("EVENT"), m_event, this);
    new FieldBinding(t, QStringLiteral("INFO"), info, this);
    new FieldBinding(t, QStringLiteral("DESC"), desc, this);
    new FieldBinding(t, QStringLiteral("DATETIME"), dateTime, this);
    new FieldBinding(t, QStringLiteral("EMAIL"), email, this);
    new FieldBinding(t, QStringLiteral("EMAIL_ADR"), address, this);
    m_kind = new QComboBox(edit);
    m_kind->setObjectName(QStringLiteral("C_TYPE_EVENT"));
    // Each item's data is the kind's NR, which showKind looks up with findData.
    for (const auto &[nr, text] : std::as_const(m_kinds))
        m_kind->addItem(text, nr);
    connect(m_kind, &QComboBox::currentIndexChanged, this, &TF_Evento2::writeKind);
    connect(t, &Table::currentChanged, this, &TF_Evento2::showKind);

    auto *eventButton = new QPushButton(T("F_Evento2_B_EVENT_Caption"), edit);
    eventButton->setObjectName(QStringLiteral("B_EVENT"));
    eventButton->setFlat(true);
    eventButton->setCursor(Qt::PointingHandCursor);
    connect(eventButton, &QPushButton::clicked, this, &TF_Evento2::chooseEvent);

    auto *form = new QFormLayout;
    form->addRow(T("F_Evento2_Label1_Caption"), message);
    auto *filter = new QGroupBox(T("F_Evento2_GroupBox1_Caption"), edit);
    filter->setObjectName(QStringLiteral("GroupBox1"));
    auto *filterForm = new QFormLayout(filter);
    filterForm->addRow(eventButton, m_event);
    filterForm->addRow(T("F_Evento2_Label3_Caption"), info);
    filterForm->addRow(T("F_Evento2_Label4_Caption"), desc);
    auto *more = new QFormLayout;
    more->addRow(T("F_Evento2_Label5_Caption"), dateTime);
    more->addRow(T("F_Evento2_Label6_Caption"), email);
    more->addRow(T("F_Evento2_Label7_Caption"), address);
    more->addRow(T("F_Evento2_Label8_Caption"), m_kind);
    auto *ev = new QVBoxLayout(edit);
    ev->addWidget(m_navigator);
    ev->addLayout(form);
    ev->addWidget(filter);
    ev->addLayout(more);
    ev->addStretch(1);
    m_pages->addTab(edit, T("F_Evento2_TabSheet2_Caption"));
    // Coming back to the summary page rebuilds it, so rules changed on the edit page appear.
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 0)
            refreshSummary();
    });

    // The warning sound.
    m_sound = new QCheckBox(T("F_Evento2_C_SOUND_Caption"), this);
    m_sound->setObjectName(QStringLiteral("C_SOUND"));
    m_soundLength = new QComboBox(this);
    m_soundLength->setObjectName(QStringLiteral("C_SOUND_TYPE"));
    m_soundLength->addItems({T("F_Evento2_SOUND0"), T("F_Evento2_SOUND1"), T("F_Evento2_SOUND2")});
    m_soundLength->setEditable(false);
    // Turning the sound off disables the length and sets it back to the first choice.
    connect(m_sound, &QCheckBox::toggled, this, [this](bool on) {
        m_soundLength->setEnabled(on);
        if (!on)
            m_soundLength->setCurrentIndex(0);
    });
    m_sound->setChecked(m_state.settings.riSpecialEventSounded);
    // A stored length outside 0..2 shows the first choice. So does text that is not a number,
    // because toInt gives 0.
    const int length = m_state.settings.riSpecialEventSoundedType.toInt();
    m_soundLength->setCurrentIndex(length >= 0 && length <= 2 ? length : 0);
    m_soundLength->setEnabled(m_sound->isChecked());
    auto *close = new QPushButton(T("F_Evento2_B_CLOSE_Caption"), this);
    close->setObjectName(QStringLiteral("B_CLOSE"));
    // Not auto-default, so Enter in a field does not press Close.
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &TF_Evento2::B_CLOSEClick);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_sound);
    bottom->addWidget(m_soundLength);
    bottom->addStretch(1);
    bottom->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addLayout(bottom);
    resize(620, 480);
    // Runs after all widgets exist: the summary is filled and the combo box is set to the current
    // rule's kind.
    refreshSummary();
    showKind();
}

TF_Evento2::~TF_Evento2() = default;

void TF_Evento2::refreshSummary()
{
    m_summary->clear();
    if (!m_rules->isOpen())
        return;
    try {
        // A record in browse state is refreshed before the list is read; a record being edited is
        // left as it is.
        if (m_rules->state() == Table::State::Browse)
            m_rules->refresh();
        // A second Table on the same file walks the rules, so the edit page's current record does
        // not move.
        Table walk(m_rules->folder(), m_rules->fileName());
        walk.open();
        for (walk.first(); !walk.eof(); walk.next()) {
            auto *item = new QTreeWidgetItem(m_summary, {walk.text(QStringLiteral("Nombre")), walk.text(QStringLiteral("INFO")),
                                                         walk.text(QStringLiteral("DESC")), walk.text(QStringLiteral("EVENT"))});
            // Rules that send e-mail get the message icon; the others get the status icon.
            item->setIcon(0, Icons::icon(walk.boolean(QStringLiteral("EMAIL")) ? QStringLiteral("message") : QStringLiteral("status")));
        }
    } catch (const EngineError &e) {
        Dialogs::instance().warning(e.text());
    }
}

void TF_Evento2::chooseEvent()
{
    if (!m_rules->isOpen())
        return;
    // The list offers the event texts of the current language. Only an accepted choice that has
    // text goes into the rule.
    TF_Event2_INFO_EVENT list(IncidenceTexts::current().types, this);
    if (list.exec() == QDialog::Accepted && !list.selected().isEmpty())
        setEvent(list.selected());
}

void TF_Evento2::setEvent(const QString &event)
{
    try {
        // In browse state the record is put into editing first. An empty table gets a new record
        // instead, so choosing an event on an empty table starts a rule.
        if (m_rules->state() == Table::State::Browse) {
            if (m_rules->isEmpty())
                m_rules->append();
            else
                m_rules->edit();
        }
        m_rules->setText(QStringLiteral("EVENT"), event);
        m_event->setText(event);
    } catch (const EngineError &e) {
        Dialogs::instance().warning(e.text());
    }
}

void TF_Evento2::showKind()
{
    m_showingKind = true;
    // -1 leaves the combo box with no selection: on a closed or empty table, or when the record's
    // kind has no entry in the kind table.
    int at = -1;
    if (m_rules->isOpen() && !m_rules->isEmpty()) {
        // A NULL TYPE_EVENT reads as kind 0, as it does when the rules are checked.
        const int kind = m_rules->isNull(QStringLiteral("TYPE_EVENT")) ? 0 : int(m_rules->integer(QStringLiteral("TYPE_EVENT")));
        at = m_kind->findData(kind);
    }
    m_kind->setCurrentIndex(at);
    m_showingKind = false;
}

void TF_Evento2::writeKind(int index)
{
    // Ignores changes made by showKind and the -1 index of an empty selection.
    if (m_showingKind || index < 0 || !m_rules->isOpen())
        return;
    try {
        if (m_rules->state() == Table::State::Browse) {
            // On an empty table a kind alone creates no record. The choice stays shown but is not
            // stored.
            if (m_rules->isEmpty())
                return;
            m_rules->edit();
        }
        m_rules->setInteger(QStringLiteral("TYPE_EVENT"), m_kind->itemData(index).toInt());
    } catch (const EngineError &e) {
        Dialogs::instance().warning(e.text());
        // After a failure the combo box goes back to the record's stored kind.
        showKind();
    }
}

bool TF_Evento2::settle()
{
    // There is nothing to save when the table is closed or in browse state. Otherwise the
    // navigator's Save decides, and false keeps the window open.
    if (!m_rules->isOpen() || m_rules->state() == Table::State::Browse)
        return true;
    return m_navigator->trigger(TableNavigator::Save);
}

void TF_Evento2::B_CLOSEClick()
{
    if (!settle())
        return;
    // The length is stored as text. With the sound off it is "0", and qMax turns a current index
    // of -1 into 0.
    m_state.settings.riSpecialEventSounded = m_sound->isChecked();
    m_state.settings.riSpecialEventSoundedType =
        m_sound->isChecked() ? QString::number(qMax(0, m_soundLength->currentIndex())) : QStringLiteral("0");
    QString error;
    // The program state is put into the settings before they are saved. A failed save is only
    // reported, and the window still closes.
    m_state.putIntoSettings();
    if (!m_state.settings.save(Settings::filePath(), &error))
        Dialogs::instance().warning(error);
    // m_closing tells closeEvent that settle has already run, so it is not called again.
    m_closing = true;
    close();
}

void TF_Evento2::closeEvent(QCloseEvent *event)
{
    // Any other close goes through settle, and the close is refused when saving fails.
    if (!m_closing && !settle()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
