/*
 * Holds the shared frame of the tree windows. The constructor takes the caption and icon from the
 * form's texts. makeTree gives a tree without a header, and fillBlocks rebuilds that tree with one
 * node per block with users, filled by the caller's function. layOut stacks the content and the
 * stretched widget above a bottom row that ends in Close, so a subclass makes its trees, lays them
 * out and then fills them.
 */
#include "users/ui/UserTreeWindow.h"

#include "common/ui/FormKit.h"
#include "common/ui/Icons.h"
#include "frame/Lang.h"
#include "users/ui/UserToolKit.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

UserTreeWindow::UserTreeWindow(const UserWindowContext &context, const QString &form, const QString &icon,
                               QWidget *parent)
    : QDialog(parent), m_context(context), m_form(form)
{
    setObjectName(form);
    // Deleted when closed, so each opening builds a new window and no owner has to free it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(Lang::text(form + QStringLiteral("_Caption")));
    setWindowIcon(Icons::icon(icon));
}

QTreeWidget *UserTreeWindow::makeTree(const QString &objectName, QWidget *parent)
{
    auto *tree = new QTreeWidget(parent);
    tree->setObjectName(objectName);
    tree->setHeaderHidden(true);
    return tree;
}

void UserTreeWindow::fillBlocks(QTreeWidget *tree,
                                const std::function<void(QTreeWidgetItem *, const QString &)> &fill) const
{
    FormKit::WaitCursor wait;
    tree->clear();
    for (const QString &block : UserToolKit::userBlocks(m_context)) {
        QTreeWidgetItem *node = UserToolKit::addBlock(tree, block);
        const QString prefix = UserToolKit::prefixOf(m_context, block);
        UserToolKit::fillBlock(node, [&] { fill(node, prefix); });
    }
}

void UserTreeWindow::layOut(const QList<QWidget *> &content, QWidget *stretched, const QList<QWidget *> &bottom)
{
    auto *close = new QPushButton(Icons::icon(QStringLiteral("close")), Lang::text(m_form + QStringLiteral("_B_CLOSE")),
                                  this);
    close->setObjectName(QStringLiteral("B_CLOSE"));
    connect(close, &QPushButton::clicked, this, &QDialog::close);

    auto *row = new QHBoxLayout;
    for (QWidget *w : bottom)
        row->addWidget(w, w == bottom.value(0) ? 1 : 0);
    // With no bottom widgets a stretch pushes Close to the right edge; otherwise a 12-pixel gap
    // separates the last widget from Close.
    if (bottom.isEmpty())
        row->addStretch(1);
    else
        row->addSpacing(12);
    row->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    for (QWidget *w : content)
        layout->addWidget(w);
    layout->addWidget(stretched, 1);
    layout->addLayout(row);
}
