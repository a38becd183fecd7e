#pragma once

#include "incidences/WarningRules.h"

#include <QDialog>
#include <QTimer>

class QLabel;
class QPlainTextEdit;

// "Incidence Message": the window of one warning. It shows the kind's
// picture, the rule's message and the incidence's line; the guard writes
// what was done in "Guard  Action" and OK stores it (GUARD_TEXT, when
// written) and the mark "X" (SPECIAL_MESSAGE) in the incidence's log row.
// It comes to the front and asks for attention when it opens, is not modal
// (several may be open) and is destroyed when closed. No window of the
// program stays above all others: one that did would cover a modal window
// and could then be neither moved nor closed.
//
// With the warning sound on, the sound plays every 200 ms, 8, 18 or 38
// times for the short, medium or long kind (44 at most).
class TF_Incidencias_M : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMemoLimit = 255;
    static constexpr int kTickMs = 200;

    // `soundType` "0" short, "1" medium, "2" long; no sound when !sounded.
    TF_Incidencias_M(const Warning &warning, bool sounded, const QString &soundType, QWidget *parent = nullptr);
    ~TF_Incidencias_M() override;

    // The ticks after which the sound stops.
    static int soundLimit(const QString &soundType);
    // Plays one warning sound: the desktop's, or the display's bell.
    static void playSound();

    const Warning &warning() const { return m_warning; }
    QPlainTextEdit *memo() const { return m_memo; }
    QLabel *messageLabel() const { return m_message; }
    QLabel *lineLabel() const { return m_line; }
    bool sounding() const { return m_timer.isActive(); }
    int ticks() const { return m_ticks; }

    void BitBtn1Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    Warning m_warning;
    QLabel *m_message;
    QLabel *m_line;
    QPlainTextEdit *m_memo;
    QTimer m_timer;
    int m_ticks = 0;
    int m_limit = 0;
};
