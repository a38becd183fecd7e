/*
 * Shows the link's modem log and lets it be cleared or saved to a text file. The memo is seeded
 * from the log the link already keeps, then follows it through modemLogAdded, so lines logged
 * while the window exists appear at once. Clearing empties both the memo and the link's log;
 * saving writes the memo's lines to the work folder.
 */
#include "link/ui/F_Rec.h"

#include "common/ui/Icons.h"
#include "frame/Lang.h"
#include "frame/ProgramState.h"
#include "link/Link.h"
#include "platform/Dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

namespace {
QString T(const char *key) { return Lang::text(QLatin1String(key)); }
} // namespace

TF_Rec::TF_Rec(ProgramState &state, Link &link, QWidget *parent) : QDialog(parent), m_state(state), m_link(link)
{
    setObjectName(QStringLiteral("F_Rec"));
    setWindowTitle(T("F_Rec_Caption"));
    setModal(false);

    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("Memo1"));
    m_memo->setReadOnly(true);
    m_memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_memo->setFont(QFont(QStringLiteral("monospace")));
    for (const QString &line : m_link.modemLog())
        m_memo->appendPlainText(line);
    // The connection is tied to the memo as receiver, so it ends when the memo is destroyed.
    connect(&m_link, &Link::modemLogAdded, m_memo, &QPlainTextEdit::appendPlainText);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("L_STATUS"));
    auto *clear = new QPushButton(Icons::icon(QStringLiteral("nav_delete")), T("F_Rec_B_CLEAR_Caption"), this);
    clear->setObjectName(QStringLiteral("B_CLEAR"));
    auto *save = new QPushButton(Icons::icon(QStringLiteral("nav_save")), T("F_Rec_B_SAVE_Caption"), this);
    save->setObjectName(QStringLiteral("B_SAVE"));
    auto *close = new QPushButton(Icons::icon(QStringLiteral("close")), Lang::message(QStringLiteral("STAN_CLOSE")), this);
    close->setObjectName(QStringLiteral("B_CLOSE"));
    connect(clear, &QPushButton::clicked, this, &TF_Rec::B_CLEARClick);
    connect(save, &QPushButton::clicked, this, &TF_Rec::B_SAVEClick);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_status, 1);
    buttons->addWidget(clear);
    buttons->addWidget(save);
    buttons->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_memo, 1);
    layout->addLayout(buttons);
    resize(620, 360);
}

QStringList TF_Rec::lines() const
{
    const QString text = m_memo->toPlainText();
    // An empty memo gives an empty list rather than one empty line, so saving it then writes an
    // empty file.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

void TF_Rec::B_CLEARClick()
{
    m_memo->clear();
    // The link's log is cleared too; otherwise a new window would be seeded with the old lines
    // again.
    m_link.clearModemLog();
    m_status->clear();
}

bool TF_Rec::B_SAVEClick()
{
    // workFolder is joined with no separator, so it must end with one.
    const QString path = m_state.workFolder + fileName();
    // QSaveFile replaces the file only on a successful commit, so a failed write leaves any
    // earlier file intact.
    QSaveFile file(path);
    bool ok = file.open(QIODevice::WriteOnly | QIODevice::Text);
    if (ok) {
        for (const QString &line : lines()) {
            file.write(line.toLatin1());
            file.write("\n");
        }
        ok = file.commit();
    }
    if (!ok) {
        Dialogs::instance().warning(T("F_Rec_MENSA00") + QLatin1Char(' ') + path + QStringLiteral(": ") + file.errorString());
        return false;
    }
    // On success the status label shows MENSA01 with the full path.
    m_status->setText(T("F_Rec_MENSA01") + QLatin1Char(' ') + path);
    return true;
}
