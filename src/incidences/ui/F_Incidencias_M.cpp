/*
 * Shows one fired warning in its own non-modal window that deletes itself when closed, and lets
 * the guard type up to kMemoLimit characters about it. The constructor builds the widgets from the
 * Warning and, when sounding is on, starts m_timer, which calls playSound on each tick until
 * m_ticks passes m_limit. showEvent brings the window forward each time it is shown. BitBtn1Click
 * writes the memo into the warning's log row through WarningRules::acknowledge, then closes the
 * window; the destructor stops the timer if it is still running.
 */
#include "incidences/ui/F_Incidencias_M.h"

#include "frame/Lang.h"
#include "frame/ProgramLog.h"
#include "platform/WarningSound.h"
#include "store/engine/EngineError.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {
QString T(const char *key) { return Lang::text(QLatin1String(key)); }
constexpr int kMostTicks = 44;
} // namespace

// "1" gives 18 ticks and "2" gives 38; "0", an empty string and any other value give 8.
int TF_Incidencias_M::soundLimit(const QString &soundType)
{
    if (soundType == QLatin1String("1"))
        return 18;
    if (soundType == QLatin1String("2"))
        return 38;
    return 8;
}

// Falls back to the application beep only when WarningSound::play reports failure.
void TF_Incidencias_M::playSound()
{
    if (!WarningSound::play())
        QApplication::beep();
}

// m_warning holds its own copy of the Warning, so BitBtn1Click can read the log table and row
// after the caller's value is gone.
TF_Incidencias_M::TF_Incidencias_M(const Warning &warning, bool sounded, const QString &soundType, QWidget *parent)
    : QDialog(parent), m_warning(warning)
{
    setObjectName(QStringLiteral("F_Incidencias_M"));
    setWindowTitle(T("F_Incidencias_M_Caption"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);

    QStyle::StandardPixmap kind = QStyle::SP_MessageBoxInformation;
    // Kind 1 gets the warning icon and kind 2 the critical one; every other kind keeps the
    // information icon.
    if (warning.kind == 1)
        kind = QStyle::SP_MessageBoxWarning;
    else if (warning.kind == 2)
        kind = QStyle::SP_MessageBoxCritical;
    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(style()->standardIcon(kind).pixmap(48, 48));

    m_message = new QLabel(warning.message, this);
    m_message->setObjectName(QStringLiteral("Label1"));
    QFont big = m_message->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.3);
    m_message->setFont(big);
    m_message->setWordWrap(true);
    m_line = new QLabel(warning.line, this);
    m_line->setObjectName(QStringLiteral("Label2"));
    m_line->setWordWrap(true);
    // The incidence line can be selected with the mouse so it can be copied, but not edited.
    m_line->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *guard = new QLabel(T("F_Incidencias_M_Label3_Caption"), this);
    guard->setObjectName(QStringLiteral("Label3"));
    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("MEMORIA"));
    m_memo->setTabChangesFocus(true);
    // At most 255 characters, as the log row keeps.
    connect(m_memo, &QPlainTextEdit::textChanged, this, [this] {
        // setPlainText fires textChanged again, but the text is then within the limit, so the
        // lambda stops after one more pass. The cursor goes back to where it was, moved to the end
        // of the cut text when it was past it: typing at 300 leaves it at 255.
        const QString text = m_memo->toPlainText();
        if (text.size() > kMemoLimit) {
            QTextCursor cursor = m_memo->textCursor();
            const int at = cursor.position();
            m_memo->setPlainText(text.left(kMemoLimit));
            cursor = m_memo->textCursor();
            cursor.setPosition(qMin(at, kMemoLimit));
            m_memo->setTextCursor(cursor);
        }
    });

    auto *ok = new QPushButton(T("F_Incidencias_M_BitBtn1_Caption"), this);
    ok->setObjectName(QStringLiteral("BitBtn1"));
    connect(ok, &QPushButton::clicked, this, &TF_Incidencias_M::BitBtn1Click);

    auto *top = new QHBoxLayout;
    top->addWidget(picture, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->addWidget(m_message);
    texts->addWidget(m_line);
    top->addLayout(texts, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(guard);
    layout->addWidget(m_memo, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(ok);
    layout->addLayout(bottom);
    resize(480, 300);

    // m_limit is capped at kMostTicks (44), whatever soundLimit returns.
    if (sounded) {
        m_limit = qMin(soundLimit(soundType), kMostTicks);
        m_timer.setInterval(kTickMs);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            playSound();
            // The count goes up after the sound plays, so the timer stops on the tick that takes
            // m_ticks past m_limit.
            if (++m_ticks > m_limit)
                m_timer.stop();
        });
        m_timer.start();
    }
}

// Stops the timer on destruction, so no tick can fire while the dialog is being torn down.
TF_Incidencias_M::~TF_Incidencias_M() { m_timer.stop(); }

void TF_Incidencias_M::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Runs after the base class has shown the window: it is raised, given focus, and alert flags
    // it on the desktop.
    raise();
    activateWindow();
    QApplication::alert(this);
}

void TF_Incidencias_M::BitBtn1Click()
{
    // Lines of the memo as the log row keeps them, CR LF between them.
    QString memo = m_memo->toPlainText();
    // The CR LF change comes before the cut to kMemoLimit, so each newline costs two characters:
    // 255 characters with two line breaks grow to 257 and lose their last two.
    memo.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    // A row number of zero or less, or an empty table name, means there is no log row, so nothing
    // is stored.
    if (m_warning.logRow > 0 && !m_warning.logTable.isEmpty()) {
        try {
            // A row that is no longer there is left alone.
            WarningRules::acknowledge(m_warning.logTable, m_warning.logRow, memo.left(kMemoLimit));
        } catch (const EngineError &e) {
            // A failed store is only logged; the window still closes below.
            ProgramLog::write(QStringLiteral("The acknowledgement of a warning could not be stored in %1: %2")
                                  .arg(m_warning.logTable, e.text()));
        }
    }
    // close() destroys the window because of WA_DeleteOnClose.
    close();
}
