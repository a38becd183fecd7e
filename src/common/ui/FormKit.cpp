/*
 * Builds the shared pieces of the windows: button boxes and wizard rows whose buttons carry fixed
 * object names and captions from Lang, a bold heading label, a link-styled button, and captions
 * set by object name. The widgets are created with the given dialog or parent, so Qt's parent
 * ownership deletes them. WaitCursor pushes an override cursor when it is built and pops it when
 * it is destroyed. errorText and reportError prefer the engine's or the store's own message to the
 * exception's what().
 */
#include "common/ui/FormKit.h"

#include "frame/Lang.h"
#include "platform/Dialogs.h"
#include "store/StoreError.h"
#include "store/engine/EngineError.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QGroupBox>

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

namespace FormKit {

QDialogButtonBox *okCancel(QDialog *dialog, const QString &okName, const QString &cancelName, const QString &cancelKey,
                           bool wire)
{
    auto *box = new QDialogButtonBox(dialog);
    QPushButton *ok = box->addButton(Lang::message(QStringLiteral("VALOR_ACEP")), QDialogButtonBox::AcceptRole);
    ok->setObjectName(okName);
    // As the default button, OK is the one Enter presses in the dialog.
    ok->setDefault(true);
    QPushButton *cancel = box->addButton(Lang::message(cancelKey), QDialogButtonBox::RejectRole);
    cancel->setObjectName(cancelName);
    // With wire false the caller connects accepted() and rejected() itself, for example to check
    // the input before closing.
    if (wire) {
        QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
        QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    }
    return box;
}

QPushButton *okButton(QDialogButtonBox *box)
{
    // Returns the first button in the AcceptRole, or nullptr when there is none or it is not a
    // QPushButton.
    for (QAbstractButton *b : box->buttons())
        if (box->buttonRole(b) == QDialogButtonBox::AcceptRole)
            return qobject_cast<QPushButton *>(b);
    return nullptr;
}

QPushButton *cancelButton(QDialogButtonBox *box)
{
    // Same search as okButton, for the RejectRole.
    for (QAbstractButton *b : box->buttons())
        if (box->buttonRole(b) == QDialogButtonBox::RejectRole)
            return qobject_cast<QPushButton *>(b);
    return nullptr;
}

QWidget *heading(const QString &objectName, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(objectName);
    QFont f = label->font();
    f.setBold(true);
    // Scales whatever size the label inherits, so a 10-point font becomes 11.5 points.
    f.setPointSizeF(f.pointSizeF() * 1.15);
    label->setFont(f);
    label->setWordWrap(true);
    return label;
}

QPushButton *linkButton(const QString &objectName, const QIcon &icon, const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(icon, text, parent);
    button->setObjectName(objectName);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("font-weight: bold; color: #1a4f9c; text-decoration: underline;"));
    return button;
}

WizardButtons wizardButtons(QDialog *dialog, const QString &backText, const QString &nextText)
{
    WizardButtons b;
    b.back = new QPushButton(backText, dialog);
    b.back->setObjectName(QStringLiteral("B_BACK"));
    b.next = new QPushButton(nextText, dialog);
    b.next->setObjectName(QStringLiteral("B_NEXT"));
    b.cancel = new QPushButton(Lang::text(QStringLiteral("STAN_CANC")), dialog);
    b.cancel->setObjectName(QStringLiteral("B_CANCEL"));
    QObject::connect(b.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    // The layout is created without a parent; the caller must add it to a layout of the dialog,
    // which then takes ownership.
    b.row = new QHBoxLayout;
    b.row->addStretch();
    b.row->addWidget(b.back);
    b.row->addWidget(b.next);
    b.row->addSpacing(16);
    b.row->addWidget(b.cancel);
    return b;
}

namespace {

// The order of the casts matters: a label, button or group box that is also a window gets its text
// rather than a window title. An object of any other kind that is not a window is left unchanged.
void applyCaption(QObject *object, const QString &text)
{
    if (auto *label = qobject_cast<QLabel *>(object))
        label->setText(text);
    else if (auto *button = qobject_cast<QAbstractButton *>(object))
        button->setText(text);
    else if (auto *group = qobject_cast<QGroupBox *>(object))
        group->setTitle(text);
    else if (auto *action = qobject_cast<QAction *>(object))
        action->setText(text);
    else if (auto *widget = qobject_cast<QWidget *>(object); widget && widget->isWindow())
        widget->setWindowTitle(text);
}

} // namespace

void applyTexts(QWidget *root, const QString &form)
{
    // root is put first so that its own name can give the window title; findChildren searches the
    // whole subtree, not only direct children.
    QList<QObject *> objects{root};
    objects += root->findChildren<QObject *>();
    for (QObject *object : std::as_const(objects)) {
        const QString name = object->objectName();
        if (name.isEmpty())
            continue;
        // For form "Setup" and object "L_NAME" the key is "Setup_L_NAME_caption". The empty
        // default lets a missing text be told apart and skipped.
        const QString text = Lang::text(form + QLatin1Char('_') + name + QStringLiteral("_caption"), QString());
        if (!text.isEmpty())
            applyCaption(object, text);
    }
}

// Override cursors stack, so nested WaitCursors each push one and restore in reverse order.
WaitCursor::WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
WaitCursor::~WaitCursor() { QApplication::restoreOverrideCursor(); }

QString errorText(const std::exception &error)
{
    // The first cast that matches wins, so an EngineError is reported by its own text before the
    // StoreError check is tried.
    if (const auto *engine = dynamic_cast<const EngineError *>(&error))
        return engine->text();
    if (const auto *store = dynamic_cast<const StoreError *>(&error))
        return store->text();
    // what() is narrow text, decoded here with the local 8-bit encoding.
    return QString::fromLocal8Bit(error.what());
}

void reportError(const std::exception &error) { Dialogs::instance().warning(errorText(error)); }

} // namespace FormKit
