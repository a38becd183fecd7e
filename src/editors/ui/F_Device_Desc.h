#pragma once

#include <QDialog>

class QRadioButton;

// "Device description": asks whether every used relay or sensor is to be
// given the description of its use, keeping the existing descriptions
// (the default) or assigning them all anew.
class TF_Device_Desc : public QDialog {
    Q_OBJECT
public:
    explicit TF_Device_Desc(QWidget *parent = nullptr);
    bool keepExisting() const;

    // Shows the dialog; true on "Yes" with *keepExisting set.
    static bool ask(QWidget *parent, bool *keepExisting);

private:
    QRadioButton *m_keep = nullptr;
};
