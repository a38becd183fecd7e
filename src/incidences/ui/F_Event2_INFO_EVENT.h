#pragma once

#include <QDialog>

class QLabel;
class QListWidget;

// The list of the 24 event texts from which a warning rule's event filter
// is chosen: "Select" with an item chosen gives its text; "Cancel" nothing.
class TF_Event2_INFO_EVENT : public QDialog {
    Q_OBJECT
public:
    explicit TF_Event2_INFO_EVENT(const QStringList &events, QWidget *parent = nullptr);

    QListWidget *list() const { return m_list; }
    // The text chosen by Select; empty after Cancel or without a choice.
    QString selected() const { return m_selected; }

    void B_SELECTClick();

private:
    QListWidget *m_list;
    QLabel *m_current;
    QString m_selected;
};
