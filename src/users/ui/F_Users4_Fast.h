#pragma once

#include "users/ui/UserWindowParts.h"

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLabel;
class QTreeWidget;

// "Fast view": every user of one block, or of all the blocks (the block
// choice's last entry, the installation), with the user's access data.
class TF_Users4_Fast : public QDialog {
    Q_OBJECT
public:
    explicit TF_Users4_Fast(const UserWindowContext &context, QWidget *parent = nullptr);

    // The blocks offered: those with access control, in the tree's order.
    QStringList blocks() const { return m_blocks; }
    // Lists the users of the choice's entry `index` (the last: all blocks).
    void showChoice(int index);

    QComboBox *blockChoice() const { return m_choice; }
    QTreeWidget *list() const { return m_list; }
    QLabel *total() const { return m_total; }

private:
    UserWindowContext m_context;
    QStringList m_blocks;
    QComboBox *m_choice = nullptr;
    QTreeWidget *m_list = nullptr;
    QLabel *m_total = nullptr;
};
