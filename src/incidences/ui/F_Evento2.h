#pragma once

#include <QDialog>

#include <memory>

class FieldBinding;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class Table;
class TableNavigator;
struct ProgramState;

// "Special Warnings": the warning rules of an installation. The "Summary"
// page lists the rules (an e-mail icon on those that send one); the "Edit"
// page edits the current rule with the navigator: message, the three
// filters (the event chosen from the list of event texts), the date/time
// note, the e-mail and the warning kind (from the installation's kind
// table, which is only read). Below, the warning sound and its length,
// written to the settings when the window closes.
class TF_Evento2 : public QDialog {
    Q_OBJECT
public:
    TF_Evento2(ProgramState &state, const QString &workFolder, const QString &installation, QWidget *parent = nullptr);
    ~TF_Evento2() override;

    Table *rules() const { return m_rules.get(); }
    TableNavigator *navigator() const { return m_navigator; }
    QTreeWidget *summary() const { return m_summary; }
    QTabWidget *pages() const { return m_pages; }
    QComboBox *kind() const { return m_kind; }
    QCheckBox *soundBox() const { return m_sound; }
    QComboBox *soundLength() const { return m_soundLength; }

    // Reads the rules into the summary list.
    void refreshSummary();
    // "Event :": the event chosen from the list goes into the current rule.
    void chooseEvent();
    // Puts `event` into EVENT of the current rule (editing it).
    void setEvent(const QString &event);
    // "C&lose": the sound settings written, the window closed.
    void B_CLOSEClick();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void showKind();
    void writeKind(int index);
    bool settle();

    ProgramState &m_state;
    std::unique_ptr<Table> m_rules;
    QList<QPair<int, QString>> m_kinds; // NR, DESC
    QTabWidget *m_pages = nullptr;
    QTreeWidget *m_summary = nullptr;
    TableNavigator *m_navigator = nullptr;
    QLineEdit *m_event = nullptr;
    QComboBox *m_kind = nullptr;
    QCheckBox *m_sound = nullptr;
    QComboBox *m_soundLength = nullptr;
    bool m_showingKind = false;
    bool m_closing = false;
};
