#pragma once

#include "control_panel/ui/PanelWindow.h"

class QDateEdit;
class QTimeEdit;
class QSpinBox;
class QProgressBar;
class QLabel;
class QTreeWidget;

// Date and time: the pickers' date and time to every CU of the tree.
class TF_CP_DT : public TF_CP_Window {
    Q_OBJECT
public:
    explicit TF_CP_DT(QWidget *parent = nullptr);
    void send();

protected:
    void resetControls() override;

private:
    QDateEdit *m_date;
    QTimeEdit *m_time;
};

// Summer/winter change: the two change points, read from the selected CU
// and written to every CU of the tree. An empty spin edit is an empty field.
class TF_CP_CAMBIO_H : public TF_CP_Window {
    Q_OBJECT
public:
    explicit TF_CP_CAMBIO_H(QWidget *parent = nullptr);
    void getFromSelected();
    void send();

protected:
    void resetControls() override;

private:
    QSpinBox *spin(const char *name, int low, int high);
    QSpinBox *m_fields[8];
};

// Versions of the selected CU or of every CU.
class TF_CP_Ver : public TF_CP_Window {
    Q_OBJECT
public:
    explicit TF_CP_Ver(QWidget *parent = nullptr);
    void connectCus();
};

// Audio timing of the selected CU: minimum and conversation time.
class TF_CP_AUDIO_T : public TF_CP_Window {
    Q_OBJECT
public:
    explicit TF_CP_AUDIO_T(QWidget *parent = nullptr);
    void getFromSelected();
    void send();

protected:
    void resetControls() override;

private:
    QSpinBox *m_minimum;
    QSpinBox *m_conversation;
};

// Resets: codes, messages, restart, user list and configuration.
class TF_CP_RESET : public TF_CP_Window {
    Q_OBJECT
public:
    explicit TF_CP_RESET(QWidget *parent = nullptr);

protected:
    void resetControls() override;
};

// Statistics: gauges counted from the selected block's tables.
class TF_CP_STAD : public TF_CP_Window {
    Q_OBJECT
public:
    TF_CP_STAD(const QString &workFolder, QWidget *parent = nullptr);
    void setWorkFolder(const QString &folder) { m_workFolder = folder; }
    void showSelected();

protected:
    void resetControls() override;

private:
    QString m_workFolder;
    QLabel *m_block;
    QList<QProgressBar *> m_gauges;
    QList<QLabel *> m_captions;
};
