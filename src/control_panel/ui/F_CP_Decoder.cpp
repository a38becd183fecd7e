/*
 * Reads, tests and writes the four decoder device codes of the selected control unit. Get fills
 * four labels from the unit, and Test sends each non-empty code to the unit while the bus drawing
 * highlights that device and an ok or failure icon records the answer. Save writes the labels'
 * codes back after asking for a code. Change opens a single selection dialog whose catalogue tree
 * is built on its first show. Dragging one leaf of that tree carries its text, in the tree's own
 * MIME format, into one of four read-only device fields, whose texts replace the labels when the
 * dialog is accepted.
 */
#include "control_panel/ui/F_CP_Decoder.h"

#include "common/ui/Icons.h"
#include "frame/Lang.h"
#include "link/CuCommands.h"
#include "link/Link.h"

#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace PanelDecoderBus;

namespace {

QString T(const char *key, const char *fallback) { return Lang::text(QLatin1String(key), QLatin1String(fallback)); }

QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

PanelCommands::CodeOf fixed(const QString &code)
{
    return [code](const PanelTarget &) { return code; };
}

// Item data role that holds the device kind of each catalogue node, which dropText() reads back.
constexpr int kKindRole = Qt::UserRole + 1;

} // namespace

// --- drawing
// ---------------------------------------------------------------------------------

DecoderBusDrawing::DecoderBusDrawing(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Bus"));
    setMinimumSize(220, 120);
}

// -1 matches no branch, so it clears the highlight. update() schedules the repaint.
void DecoderBusDrawing::setActive(int device)
{
    m_active = device;
    update();
}

// Draws the unit box on the left and a bus with four branches at y = h/5, 2h/5, 3h/5 and 4h/5. For
// example, h = 120 gives branches at 24, 48, 72 and 96. The active branch is drawn blue and 3
// pixels wide, and each branch ends in a box labelled A to D.
void DecoderBusDrawing::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const int w = width(), h = height();
    const QRect cu(8, h / 2 - 22, 90, 44);
    p.drawRect(cu);
    p.drawText(cu, Qt::AlignCenter,
               T("F_CP_Decod_Bus_CU", "Central Unit") + QLatin1Char('\n') + T("F_CP_Decod_Bus_CODE", "CODE"));
    const int busX = cu.right() + 20;
    p.drawLine(cu.right(), cu.center().y(), busX, cu.center().y());
    for (int i = 0; i < 4; ++i) {
        const int y = (i + 1) * h / 5;
        const bool on = i == m_active;
        p.setPen(on ? QPen(Qt::blue, 3) : QPen(palette().windowText().color(), 1));
        p.drawLine(busX, cu.center().y(), busX, y);
        p.drawLine(busX, y, w - 30, y);
        p.drawRect(w - 30, y - 8, 22, 16);
        p.drawText(QRect(w - 30, y - 8, 22, 16), Qt::AlignCenter, QString(QLatin1Char(char('A' + i))));
    }
}

// --- the decoder bus window
// -----------------------------------------------------------------

TF_CP_Decod_Bus::TF_CP_Decod_Bus(QWidget *parent)
    : TF_CP_Window(QStringLiteral("F_CP_Decod_Bus"), T("F_CP_Decod_Bus_Caption", "Decoder bus"), false, parent)
{
    body()->addWidget(
        new QLabel(T("F_CP_Decod_Bus_Title", "Test 4 decoder codes to verify properly running of decoder bus"), this));
    m_drawing = new DecoderBusDrawing(this);
    body()->addWidget(m_drawing);
    auto *grid = new QGridLayout;
    // Each row holds the device letter, its code label (L_A…L_D) and a 20×20 picture (I_A…I_D) for
    // the test outcome.
    for (int i = 0; i < 4; ++i) {
        auto *name = new QLabel(QString(QLatin1Char(char('A' + i))) + QStringLiteral(" :"), this);
        m_labels[size_t(i)] = new QLabel(this);
        m_labels[size_t(i)]->setObjectName(QStringLiteral("L_%1").arg(QLatin1Char(char('A' + i))));
        m_labels[size_t(i)]->setMinimumWidth(160);
        m_labels[size_t(i)]->setFrameShape(QFrame::StyledPanel);
        m_pictures[size_t(i)] = new QLabel(this);
        m_pictures[size_t(i)]->setObjectName(QStringLiteral("I_%1").arg(QLatin1Char(char('A' + i))));
        m_pictures[size_t(i)]->setFixedSize(20, 20);
        grid->addWidget(name, i, 0);
        grid->addWidget(m_labels[size_t(i)], i, 1);
        grid->addWidget(m_pictures[size_t(i)], i, 2);
    }
    body()->addLayout(grid);
    QPushButton *get = button(this, "B_CONECT", T("F_CP_Decod_Bus_B_CONECT", "Get values from CU"));
    QPushButton *test = button(this, "B_TEST", T("F_CP_Decod_Bus_B_TEST", "Test values"));
    QPushButton *save = button(this, "B_SALVAR", T("F_CP_Decod_Bus_B_SALVAR", "Save values (CU)"));
    QPushButton *change = button(this, "B_CAMBIAR", T("F_CP_Decod_Bus_B_CAMBIAR", "Choose/Change values"));
    QPushButton *close = button(this, "B_CLOSE", T("F_CP_B_CLOSE", "Close"));
    for (QPushButton *b : {get, test, save, change, close})
        body()->addWidget(b);
    body()->addStretch();
    connect(get, &QPushButton::clicked, this, &TF_CP_Decod_Bus::getClick);
    connect(test, &QPushButton::clicked, this, &TF_CP_Decod_Bus::testClick);
    connect(save, &QPushButton::clicked, this, &TF_CP_Decod_Bus::saveClick);
    connect(change, &QPushButton::clicked, this, &TF_CP_Decod_Bus::changeClick);
    connect(close, &QPushButton::clicked, this, &TF_CP_Decod_Bus::reject);
}

// Clears the test icons and outcomes and empties the four code labels.
void TF_CP_Decod_Bus::resetControls()
{
    hidePictures();
    for (QLabel *l : m_labels)
        l->clear();
}

// An outcome of -1 means not tested. testClick() sets 1 for an answer and 0 for none.
void TF_CP_Decod_Bus::hidePictures()
{
    for (size_t i = 0; i < 4; ++i) {
        m_pictures[i]->clear();
        m_outcome[i] = -1;
    }
}

QString TF_CP_Decod_Bus::deviceText(int i) const { return m_labels[size_t(i)]->text(); }

void TF_CP_Decod_Bus::setDeviceText(int i, const QString &text) { m_labels[size_t(i)]->setText(text); }

// Turns each label's display text back into a code with codeFromDisplay(), the reverse of the
// displayText() used in getClick().
Devices TF_CP_Decod_Bus::devices() const
{
    Devices d;
    for (size_t i = 0; i < 4; ++i)
        d[i] = codeFromDisplay(m_labels[i]->text());
    return d;
}

void TF_CP_Decod_Bus::getClick()
{
    const std::optional<PanelTarget> cu = selectedCu();
    if (!cu)
        return;
    resetControls();
    Devices read;
    // The labels are filled only when the single unit's read succeeded. Otherwise they stay empty
    // after the reset.
    const QList<PanelResult> r = runWork({*cu}, readDevices(&read));
    if (r.isEmpty() || !r.first().ok)
        return;
    for (size_t i = 0; i < 4; ++i)
        m_labels[i]->setText(displayText(read[i]));
}

void TF_CP_Decod_Bus::testClick()
{
    const std::optional<PanelTarget> cu = selectedCu();
    if (!cu)
        return;
    hidePictures();
    const Devices d = devices();
    // Each device in turn: its path drawn while the unit tests it.
    runWork({*cu}, [this, d](CuCommands &c, PanelResult &r) {
        r.ok = true;
        for (int i = 0; i < 4; ++i) {
            // An empty device is skipped and keeps its outcome of -1.
            if (d[size_t(i)].isEmpty())
                continue;
            m_drawing->setActive(i);
            const QByteArray bytes = codeBytes(d[size_t(i)]);
            // The first two bytes of the code's byte form are what the unit is asked to test.
            const bool answered = c.testDecoderDevice(uint8_t(bytes[0]), uint8_t(bytes[1]));
            m_outcome[size_t(i)] = answered ? 1 : 0;
            m_pictures[size_t(i)]->setPixmap(
                Icons::icon(answered ? QStringLiteral("ok") : QStringLiteral("failure")).pixmap(20, 20));
            // The result is ok only if every non-empty device answered. With all four empty it
            // stays ok.
            r.ok = r.ok && answered;
            m_drawing->setActive(-1);
        }
    });
}

void TF_CP_Decod_Bus::saveClick()
{
    const std::optional<PanelTarget> cu = selectedCu();
    if (!cu)
        return;
    const Devices d = devices();
    // Devices are taken from the labels before the code is asked, and a cancel leaves the previous
    // results shown.
    const std::optional<QString> code = askCode();
    if (!code)
        return;
    clearResults();
    runWork({*cu}, writeDevices(fixed(*code), d));
}

void TF_CP_Decod_Bus::changeClick()
{
    TF_CP_DECBUS_SEL *select = selection();
    // The dialog starts from the current label texts and the installation name. Only OK copies its
    // four fields back, and any of them may be empty after a clear button.
    select->setTexts({deviceText(0), deviceText(1), deviceText(2), deviceText(3)}, installation());
    if (select->exec() != QDialog::Accepted)
        return;
    const std::array<QString, 4> texts = select->texts();
    for (int i = 0; i < 4; ++i)
        setDeviceText(i, texts[size_t(i)]);
}

// The dialog is created once, owned by this window, and reused.
TF_CP_DECBUS_SEL *TF_CP_Decod_Bus::selection()
{
    // One selection window: its catalogue is built once.
    if (!m_select)
        m_select = new TF_CP_DECBUS_SEL(this);
    return m_select;
}

// --- the catalogue
// ------------------------------------------------------------------------------

DecoderCatalogueTree::DecoderCatalogueTree(QWidget *parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("Arbol_TOTAL"));
    setHeaderHidden(true);
    setDragEnabled(true);
    // The tree is a drag source only and never accepts drops.
    setDragDropMode(QAbstractItemView::DragOnly);
    setUniformRowHeights(true);
}

namespace {

// The nodes under `prefix` down to full codes of `digits` figures.
void addLevels(QTreeWidgetItem *parent, const QString &prefix, int digits, int kind)
{
    // Adds ten children, for digits 0 to 9, under each node until the code reaches `digits`
    // figures. For example, digits = 2 gives "0"…"9", each with the leaves "00"…"99". Every node
    // carries the branch's kind.
    QList<QTreeWidgetItem *> children;
    children.reserve(10);
    for (int d = 0; d < 10; ++d) {
        const QString next = prefix + QChar(QLatin1Char(char('0' + d)));
        auto *item = new QTreeWidgetItem(QStringList{nodeLabel(next, digits)});
        item->setData(0, kKindRole, kind);
        if (next.size() < digits)
            addLevels(item, next, digits, kind);
        children << item;
    }
    parent->addChildren(children);
}

} // namespace

int DecoderCatalogueTree::build()
{
    // Later calls return 0 without rebuilding.
    if (m_built)
        return 0;
    auto *root = new QTreeWidgetItem(QStringList{T("F_CP_DECBUS_SEL_Root", "Devices")});
    int nodes = 1;
    for (const CatalogueBranch &b : catalogueBranches()) {
        auto *branch = new QTreeWidgetItem(root, QStringList{kindText(b.kind)});
        branch->setData(0, kKindRole, int(b.kind));
        addLevels(branch, QString(), b.digits, int(b.kind));
        // Counts the branch node plus 10 + 100 + … nodes per level, matching what addLevels()
        // creates. For example, digits = 3 gives 1 + 10 + 100 + 1000 = 1111.
        int count = 1;
        for (int level = 1, width = 10; level <= b.digits; ++level, width *= 10)
            count += width;
        nodes += count;
    }
    addTopLevelItem(root);
    root->setExpanded(true);
    m_built = true;
    return nodes;
}

QString DecoderCatalogueTree::dropText(const QTreeWidgetItem *item)
{
    // Only leaves below the root with a kind other than None give text, so the root, branches and
    // inner nodes cannot be dropped.
    if (!item || item->childCount() > 0 || !item->parent())
        return QString();
    const auto kind = Kind(item->data(0, kKindRole).toInt());
    if (kind == Kind::None)
        return QString();
    return leafText(kind, item->text(0));
}

QMimeData *DecoderCatalogueTree::mimeData(const QList<QTreeWidgetItem *> &items) const
{
    // A MIME object is always returned, but it carries data only for exactly one droppable leaf.
    // Otherwise the device fields reject the drop.
    auto *mime = new QMimeData;
    if (items.size() == 1) {
        const QString text = dropText(items.first());
        if (!text.isEmpty())
            mime->setData(QLatin1String(kMime), text.toUtf8());
    }
    return mime;
}

DecoderDeviceField::DecoderDeviceField(QWidget *parent) : QLineEdit(parent)
{
    setReadOnly(true);
    setAcceptDrops(true);
}

bool DecoderDeviceField::takeDrop(const QMimeData *mime)
{
    // A drop without the tree's format or with empty text leaves the field unchanged. setText()
    // still works on a read-only field.
    if (!mime || !mime->hasFormat(QLatin1String(DecoderCatalogueTree::kMime)))
        return false;
    const QString text = QString::fromUtf8(mime->data(QLatin1String(DecoderCatalogueTree::kMime)));
    if (text.isEmpty())
        return false;
    setText(text);
    return true;
}

void DecoderDeviceField::dragEnterEvent(QDragEnterEvent *event)
{
    // Only drags that carry the catalogue's format are accepted at entry.
    if (event->mimeData()->hasFormat(QLatin1String(DecoderCatalogueTree::kMime)))
        event->acceptProposedAction();
    else
        event->ignore();
}

// Qt delivers move events only after the enter event was accepted, so only catalogue drags reach
// this point.
void DecoderDeviceField::dragMoveEvent(QDragMoveEvent *event) { event->acceptProposedAction(); }

void DecoderDeviceField::dropEvent(QDropEvent *event)
{
    if (takeDrop(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

TF_CP_DECBUS_SEL::TF_CP_DECBUS_SEL(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_CP_DECBUS_SEL"));
    setWindowTitle(T("F_CP_DECBUS_SEL_Caption", "Code selection"));
    m_tree = new DecoderCatalogueTree(this);
    m_installation = new QLabel(this);
    m_installation->setObjectName(QStringLiteral("L_Install"));
    auto *form = new QFormLayout;
    // The translation key and English fallback for each device row's label.
    const char *keys[4] = {"F_CP_DECBUS_SEL_A", "F_CP_DECBUS_SEL_B", "F_CP_DECBUS_SEL_C", "F_CP_DECBUS_SEL_D"};
    const char *texts[4] = {"Device A :", "Device B :", "Device C :", "Device D :"};
    for (int i = 0; i < 4; ++i) {
        auto *field = new DecoderDeviceField(this);
        field->setObjectName(QStringLiteral("E_%1").arg(QLatin1Char(char('A' + i))));
        auto *clear = new QToolButton(this);
        clear->setObjectName(QStringLiteral("B_CLEAR_%1").arg(QLatin1Char(char('A' + i))));
        clear->setIcon(Icons::icon(QStringLiteral("nav_delete")));
        // Each clear button empties its own field, which is the only way to blank a read-only
        // field.
        connect(clear, &QToolButton::clicked, field, &QLineEdit::clear);
        auto *row = new QHBoxLayout;
        row->addWidget(field, 1);
        row->addWidget(clear);
        form->addRow(T(keys[i], texts[i]), row);
        m_fields[size_t(i)] = field;
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("B_OK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("B_CANCEL"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *right = new QVBoxLayout;
    right->addWidget(new QLabel(T("F_CP_DECBUS_SEL_Title", "Select device (drag and drop)"), this));
    right->addWidget(m_installation);
    right->addLayout(form);
    right->addStretch();
    right->addWidget(buttons);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_tree, 1);
    layout->addLayout(right);
    resize(640, 460);
}

void TF_CP_DECBUS_SEL::setTexts(const std::array<QString, 4> &texts, const QString &installation)
{
    // Shows the installation name and loads the four current device texts into the fields.
    m_installation->setText(installation);
    for (size_t i = 0; i < 4; ++i)
        m_fields[i]->setText(texts[i]);
}

std::array<QString, 4> TF_CP_DECBUS_SEL::texts() const
{
    return {m_fields[0]->text(), m_fields[1]->text(), m_fields[2]->text(), m_fields[3]->text()};
}

void TF_CP_DECBUS_SEL::showEvent(QShowEvent *event)
{
    // Built the first time the window is shown.
    m_tree->build();
    // Later shows call build() again, which returns at once because the tree is already built.
    QDialog::showEvent(event);
}
