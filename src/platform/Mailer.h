#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

// Where warning e-mails leave from: the [Mail] section of the settings.
struct MailSettings {
    QString server;                        // host name; empty: no mail is sent
    int port = 25;
    QString from;                          // sender address
    QString user;                          // login; empty: no authentication
    QString password;
    QString security = QStringLiteral("none"); // none, starttls, tls
};

// Sends e-mail over SMTP (libcurl) on a worker thread of its own, so that
// whoever asks for a mail never waits for the server. Mails leave one at a
// time in the order asked; each ends in sent() or failed() (with the
// server's or the connection's reason), delivered on the thread that owns
// the Mailer.
class Mailer : public QObject {
    Q_OBJECT
public:
    explicit Mailer(QObject *parent = nullptr);
    // Waits for the mail being sent (bounded by the time-outs); mails still
    // queued are dropped.
    ~Mailer() override;

    void setSettings(const MailSettings &settings);
    MailSettings settings() const;

    // Queues one mail to one recipient.
    void send(const QString &recipient, const QString &subject, const QString &body);
    // Mails asked for and not yet ended in sent() or failed().
    int pending() const { return m_pending; }
    // Keeps the event loop running until no mail is pending or `ms` passed;
    // true when none is pending.
    bool waitUntilIdle(int ms);

    // Sends one mail now, on the calling thread. Empty on success, else why not.
    static QString sendNow(const MailSettings &settings, const QString &recipient, const QString &subject,
                           const QString &body);
    // The message as it travels: headers, blank line, body with CR LF line ends.
    static QByteArray message(const MailSettings &settings, const QString &recipient, const QString &subject,
                              const QString &body, const QDateTime &when = QDateTime::currentDateTime());

signals:
    void sent(const QString &recipient, const QString &subject);
    void failed(const QString &recipient, const QString &subject, const QString &error);

private:
    struct Job {
        MailSettings settings;
        QString recipient, subject, body;
    };
    void run();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    MailSettings m_settings;
    bool m_stop = false;
    int m_pending = 0;
    std::thread m_worker;
};
