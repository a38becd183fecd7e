#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QTreeWidget;

// The send wizard's warning window: the kinds the last send could not
// write, by the caption they were sent under, with the installation and
// block. Shown without waiting; its list is kept until the next confirm.
class TF_Assit01_WARNING : public QDialog {
    Q_OBJECT
public:
    explicit TF_Assit01_WARNING(QWidget *parent = nullptr);

    void clearList();
    void addTable(const QString &caption);
    void setPlace(const QString &installation, const QString &block);
    QStringList tables() const;

private:
    QLabel *m_installation;
    QLabel *m_block;
    QTreeWidget *m_list;
};
