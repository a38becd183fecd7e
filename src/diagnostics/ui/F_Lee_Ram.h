#pragma once

#include <QDialog>

class CuCommands;
class Link;
class QLineEdit;
class QListWidget;

// "F_LEE_RAM": reads one byte of a central unit's memory ('3' with the
// address and 0x02) on the system port and lists it as "$" and two
// hexadecimal digits.
class TF_Lee_Ram : public QDialog {
    Q_OBJECT
public:
    TF_Lee_Ram(Link &link, CuCommands &commands, QWidget *parent = nullptr);

    void B_ENVIARClick();
    void B_BORRARClick();

    QLineEdit *addressField() const { return m_address; }
    QLineEdit *cuField() const { return m_cu; }
    QListWidget *list() const { return m_list; }

private:
    Link &m_link;
    CuCommands &m_commands;
    QLineEdit *m_address = nullptr;
    QLineEdit *m_cu = nullptr;
    QListWidget *m_list = nullptr;
};
