/*
 * Keeps one control and one Table field in step in both directions. Each public constructor or
 * factory connects the control's change signal to writeValue() and to left(), then calls init(),
 * which hooks the Table's currentChanged and stateChanged so that show() repaints the control and
 * onStateChanged() sets its read-only or enabled state. Two flags keep the directions from feeding
 * each other: m_showing makes the control's handlers ignore changes that show() makes, and
 * m_writing makes show() skip while a write is under way. A write the Table refuses is undone by
 * showing the field again.
 */
#include "store/ui/FieldBinding.h"

#include "platform/Dialogs.h"
#include "store/engine/EngineError.h"
#include "store/engine/Table.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QSpinBox>

namespace {

// "0830" <-> "08:30"; a text of another length is shown as it is.
QString withSeparator(const QString &stored, QChar separator)
{
    // Only a four-character text is split: "0830" with ':' gives "08:30", while "830" or an empty
    // text comes back unchanged.
    return stored.size() == 4 ? stored.left(2) + separator + stored.mid(2) : stored;
}

QString withoutSeparator(const QString &shown, QChar separator)
{
    QString text = shown;
    text.remove(separator);
    // "08:30" becomes "0830"; a text that is blank once the separator is gone gives a null
    // QString, so clearing the control writes null rather than spaces.
    return text.trimmed().isEmpty() ? QString() : text;
}

} // namespace

// Only stores the members; every public route connects the control's signals first and then calls
// init().
FieldBinding::FieldBinding(Table *table, const QString &field, QWidget *widget, Kind kind, QObject *parent)
    : QObject(parent), m_table(table), m_field(field), m_kind(kind), m_widget(widget)
{
}

FieldBinding::FieldBinding(Table *table, const QString &field, QLineEdit *edit, QObject *parent)
    : FieldBinding(table, field, edit, Kind::Line, parent)
{
    connectLine(edit);
    init();
}

void FieldBinding::connectLine(QLineEdit *edit)
{
    // textEdited fires only for the operator's typing, not for setText() in show(), so no
    // m_showing check is needed here. Time and Date strip their separator so the field holds
    // "0830", not "08:30".
    connect(edit, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_kind == Kind::Line)
            writeValue(text);
        else
            writeValue(withoutSeparator(text, m_kind == Kind::Time ? QLatin1Char(':') : QLatin1Char('/')));
    });
    // left() fires only when the operator changed the text since the last finish; clearing the
    // modified flag keeps a second Return or focus loss from firing it again.
    connect(edit, &QLineEdit::editingFinished, this, [this] {
        if (!m_readOnly && m_widget && static_cast<QLineEdit *>(m_widget.data())->isModified()) {
            static_cast<QLineEdit *>(m_widget.data())->setModified(false);
            emit left(m_field);
        }
    });
}

FieldBinding *FieldBinding::time(Table *table, const QString &field, QLineEdit *edit, QObject *parent)
{
    auto *binding = new FieldBinding(table, field, edit, Kind::Time, parent);
    edit->setInputMask(QStringLiteral("99:99"));
    binding->connectLine(edit);
    binding->init();
    return binding;
}

FieldBinding *FieldBinding::date(Table *table, const QString &field, QLineEdit *edit, QObject *parent)
{
    auto *binding = new FieldBinding(table, field, edit, Kind::Date, parent);
    edit->setInputMask(QStringLiteral("99/99"));
    binding->connectLine(edit);
    binding->init();
    return binding;
}

FieldBinding::FieldBinding(Table *table, const QString &field, QSpinBox *spin, QObject *parent)
    : FieldBinding(table, field, spin, Kind::Spin, parent)
{
    // valueChanged also fires for show()'s setValue(), which m_showing filters out. A spin box has
    // no separate leave moment, so each operator change writes and emits left() at once.
    connect(spin, &QSpinBox::valueChanged, this, [this](int value) {
        if (m_showing)
            return;
        writeValue(value);
        emit left(m_field);
    });
    init();
}

FieldBinding *FieldBinding::lookup(Table *table, const QString &field, QComboBox *combo, QObject *parent)
{
    auto *binding = new FieldBinding(table, field, combo, Kind::Lookup, parent);
    // Index -1, which show() sets for a value without an item, writes null; otherwise the item's
    // data is stored, not its text.
    connect(combo, &QComboBox::currentIndexChanged, binding, [binding, combo](int index) {
        if (binding->m_showing)
            return;
        binding->writeValue(index < 0 ? QVariant() : combo->itemData(index));
        emit binding->left(binding->m_field);
    });
    binding->init();
    return binding;
}

FieldBinding::FieldBinding(Table *table, const QString &field, QCheckBox *box, QObject *parent)
    : FieldBinding(table, field, box, Kind::Check, parent)
{
    connect(box, &QCheckBox::toggled, this, [this](bool on) {
        if (m_showing)
            return;
        writeValue(on);
        emit left(m_field);
    });
    init();
}

FieldBinding::FieldBinding(Table *table, const QString &field, QComboBox *combo, QObject *parent)
    : FieldBinding(table, field, combo, Kind::Combo, parent)
{
    // Every text change is written, including typing into an editable combo, but left() comes only
    // on activated, when an item is chosen.
    connect(combo, &QComboBox::currentTextChanged, this, [this](const QString &text) {
        if (!m_showing)
            writeValue(text);
    });
    connect(combo, &QComboBox::activated, this, [this] { emit left(m_field); });
    init();
}

void FieldBinding::init()
{
    if (m_table) {
        connect(m_table, &Table::currentChanged, this, &FieldBinding::show);
        connect(m_table, &Table::stateChanged, this, &FieldBinding::onStateChanged);
    }
    // Runs even without a Table, so the control starts disabled or read-only and empty.
    onStateChanged();
}

void FieldBinding::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    onStateChanged();
}

void FieldBinding::onStateChanged()
{
    if (!m_widget)
        return;
    const bool open = m_table && m_table->isOpen();
    const bool line = m_kind == Kind::Line || m_kind == Kind::Time || m_kind == Kind::Date;
    // Line-like kinds are made read-only and the others disabled, whether the binding is read-only
    // or the Table is closed.
    if (line)
        static_cast<QLineEdit *>(m_widget.data())->setReadOnly(m_readOnly || !open);
    else
        m_widget->setEnabled(!m_readOnly && open);
    // Only a plain Line gets a length limit, and only for a Text field with a positive width:
    // width 30 allows 30 characters.
    if (m_kind == Kind::Line && open) {
        const int index = m_table->definition().fieldIndex(m_field);
        if (index >= 0) {
            const FieldDef &def = m_table->definition().fields.at(index);
            if (def.kind == FieldKind::Text && def.width > 0)
                static_cast<QLineEdit *>(m_widget.data())->setMaxLength(def.width);
        }
    }
    show();
}

void FieldBinding::show()
{
    // While the control's own change is being written, the control already
    // shows the new value: putting the old one back would lose the keystroke.
    if (!m_widget || m_writing)
        return;
    m_showing = true;
    QVariant value;
    // The field is read in Edit or Insert state; while browsing it is read unless both bof and eof
    // are set, which is taken as no record.
    const bool has = m_table && m_table->isOpen() && (m_table->state() != Table::State::Browse || !m_table->eof() || !m_table->bof());
    if (has) {
        try {
            value = m_table->value(m_field);
        } catch (const EngineError &) {
            value = QVariant(); // no current record
        }
    }
    switch (m_kind) {
    case Kind::Line: {
        auto *edit = static_cast<QLineEdit *>(m_widget.data());
        const QString text = value.isNull() ? QString() : value.toString();
        if (edit->text() != text)
            edit->setText(text);
        break;
    }
    case Kind::Time:
    case Kind::Date: {
        auto *edit = static_cast<QLineEdit *>(m_widget.data());
        const QString text = withSeparator(value.isNull() ? QString() : value.toString(),
                                           m_kind == Kind::Time ? QLatin1Char(':') : QLatin1Char('/'));
        // Comparing without separators leaves "08:30" alone when the field holds "0830", so the
        // text and cursor are not reset.
        if (withoutSeparator(edit->text(), QLatin1Char(m_kind == Kind::Time ? ':' : '/')) !=
            withoutSeparator(text, QLatin1Char(m_kind == Kind::Time ? ':' : '/')))
            edit->setText(text);
        break;
    }
    case Kind::Check:
        static_cast<QCheckBox *>(m_widget.data())->setChecked(!value.isNull() && value.toBool());
        break;
    case Kind::Spin:
        static_cast<QSpinBox *>(m_widget.data())->setValue(value.isNull() ? 0 : value.toInt());
        break;
    case Kind::Lookup: {
        auto *combo = static_cast<QComboBox *>(m_widget.data());
        // Data and value are compared as strings, so a stored "3" matches an item whose data is
        // the integer 3.
        int found = -1;
        if (!value.isNull())
            for (int i = 0; i < combo->count() && found < 0; ++i)
                if (combo->itemData(i).toString() == value.toString())
                    found = i;
        combo->setCurrentIndex(found);
        break;
    }
    case Kind::Combo: {
        auto *combo = static_cast<QComboBox *>(m_widget.data());
        const QString text = value.isNull() ? QString() : value.toString();
        const int i = combo->findText(text);
        if (i >= 0)
            combo->setCurrentIndex(i);
        else if (combo->isEditable())
            combo->setEditText(text);
        else
            combo->setCurrentIndex(-1);
        break;
    }
    }
    m_showing = false;
}

void FieldBinding::writeValue(const QVariant &value)
{
    if (!m_table || m_readOnly)
        return;
    // edit() and setValue() may emit currentChanged or stateChanged; m_writing keeps the resulting
    // show() from putting the old value back.
    m_writing = true;
    try {
        if (m_table->state() == Table::State::Browse)
            m_table->edit();
        m_table->setValue(m_field, value);
        m_writing = false;
    } catch (const EngineError &e) {
        // m_writing is cleared before show(), which would otherwise return at once and leave the
        // refused value on screen.
        m_writing = false;
        Dialogs::instance().warning(e.text());
        show();
    } catch (const Abort &) {
        m_writing = false;
        // An Abort restores the field without a warning.
        show();
    }
}
