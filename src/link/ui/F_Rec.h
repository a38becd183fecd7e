#pragma once

#include <QDialog>

class Link;
class QLabel;
class QPlainTextEdit;
struct ProgramState;

// The modem log window: one line per modem command sent ("Send") or chunk
// received ("Receiv"), as the link logs them. "Clear" empties it; "Save"
// writes the lines to rec_modem_Veltrona.txt in the work folder.
class TF_Rec : public QDialog {
    Q_OBJECT
public:
    TF_Rec(ProgramState &state, Link &link, QWidget *parent = nullptr);

    static QString fileName() { return QStringLiteral("rec_modem_Veltrona.txt"); }
    QStringList lines() const;

    void B_CLEARClick();
    // False with a message shown when the file cannot be written.
    bool B_SAVEClick();

private:
    ProgramState &m_state;
    Link &m_link;
    QPlainTextEdit *m_memo;
    QLabel *m_status;
};
