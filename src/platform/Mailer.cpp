/*
 * Builds plain-text mail messages and sends them over SMTP with libcurl. Each send call queues a
 * Job under m_mutex, copying the settings in force at that moment. A worker thread started in the
 * constructor takes the jobs in order and runs sendNow outside the lock. It posts each result back
 * as a queued call that decrements m_pending and emits sent or failed on the Mailer's thread. The
 * destructor raises m_stop, drops the queued jobs and joins the worker.
 */
#include "platform/Mailer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLocale>
#include <QTimer>

#include <curl/curl.h>

#include <cstring>

namespace {

// Seconds. CURLOPT_TIMEOUT bounds the whole transfer including the connection, so one mail holds
// the worker for about a minute at most.
constexpr long kConnectTimeoutS = 10;
constexpr long kTransferTimeoutS = 60;

// sendNow is static and can run without any Mailer, so both paths call this. call_once makes
// curl_global_init run once per process.
void initCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A header value: as it is when plain ASCII, else encoded (RFC 2047).
QByteArray headerText(const QString &text)
{
    bool ascii = true;
    // Any character outside printable ASCII, control characters included, makes the whole value
    // encoded. For example, "Alarm" stays as it is, but a subject holding an accented letter goes
    // out as base64 UTF-8.
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            ascii = false;
    if (ascii)
        return text.toLatin1();
    return "=?UTF-8?B?" + text.toUtf8().toBase64() + "?=";
}

// Line ends of every kind become CR LF.
QByteArray crlf(const QString &text)
{
    QString t = text;
    // The order matters. Skipping this step would turn "\r\n" into "\n\n" below and then into a
    // doubled "\r\n\r\n".
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return t.toUtf8();
}

// The message and how far libcurl has already read from it.
struct Upload {
    QByteArray data;
    qsizetype at = 0;
};

// Copies as much as fits into libcurl's buffer, and returning 0 tells libcurl the upload has
// ended. For example, a 100-byte message read through a 64-byte buffer gives 64, then 36, then 0.
size_t readUpload(char *buffer, size_t size, size_t count, void *user)
{
    auto *u = static_cast<Upload *>(user);
    const size_t room = size * count;
    const size_t left = size_t(u->data.size() - u->at);
    const size_t n = std::min(room, left);
    std::memcpy(buffer, u->data.constData() + u->at, n);
    u->at += qsizetype(n);
    return n;
}

QString senderOf(const MailSettings &s)
{
    // The sender is the configured address, else a login that contains '@', else a fixed local
    // address.
    if (!s.from.isEmpty())
        return s.from;
    if (s.user.contains(QLatin1Char('@')))
        return s.user;
    return QStringLiteral("veltrona@localhost");
}

} // namespace

Mailer::Mailer(QObject *parent) : QObject(parent)
{
    initCurl();
    m_worker = std::thread([this] { run(); });
}

Mailer::~Mailer()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Queued jobs are dropped without a sent or failed signal, and m_pending is not lowered
        // for them. A mail already inside sendNow finishes before run sees the flag.
        m_stop = true;
        m_jobs.clear();
    }
    m_wake.notify_all();
    if (m_worker.joinable())
        m_worker.join();
}

void Mailer::setSettings(const MailSettings &settings)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // This only affects later send calls, because each Job keeps its own copy.
    m_settings = settings;
}

MailSettings Mailer::settings() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_settings;
}

void Mailer::send(const QString &recipient, const QString &subject, const QString &body)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_jobs.push_back(Job{m_settings, recipient, subject, body});
    }
    // This is decremented only by the queued call posted from run.
    ++m_pending;
    m_wake.notify_one();
}

bool Mailer::waitUntilIdle(int ms)
{
    QElapsedTimer clock;
    clock.start();
    // The loop runs in 20 ms slices so that the worker's queued completions are delivered. Without
    // an event loop running, m_pending would never fall.
    while (m_pending > 0 && clock.elapsed() < ms) {
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return m_pending == 0;
}

void Mailer::run()
{
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // The predicate guards against spurious wake-ups. The stop check comes first, so
            // remaining jobs are never sent once stopping.
            m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
            if (m_stop)
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // This runs without the lock, so send and settings do not wait for the SMTP dialogue.
        const QString error = sendNow(job.settings, job.recipient, job.subject, job.body);
        // The job and the error are copied into the call, which Qt runs on the thread that owns
        // this Mailer.
        QMetaObject::invokeMethod(this, [this, job, error] {
            --m_pending;
            if (error.isEmpty())
                emit sent(job.recipient, job.subject);
            else
                emit failed(job.recipient, job.subject, error);
        }, Qt::QueuedConnection);
    }
}

QByteArray Mailer::message(const MailSettings &settings, const QString &recipient, const QString &subject,
                           const QString &body, const QDateTime &when)
{
    QByteArray m;
    // The offset is in minutes. For example, UTC+1:30 gives 90 and "+0130", and UTC−5 gives −300
    // and "-0500".
    const int offset = when.offsetFromUtc() / 60;
    const QByteArray zone = QStringLiteral("%1%2%3")
                                .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                                .arg(std::abs(offset) / 60, 2, 10, QLatin1Char('0'))
                                .arg(std::abs(offset) % 60, 2, 10, QLatin1Char('0'))
                                .toLatin1();
    // The C locale gives English day and month abbreviations whatever the user's locale.
    m += "Date: " + QLocale::c().toString(when, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss ")).toLatin1() + zone + "\r\n";
    m += "From: " + senderOf(settings).toUtf8() + "\r\n";
    m += "To: " + recipient.toUtf8() + "\r\n";
    m += "Subject: " + headerText(subject) + "\r\n";
    m += "MIME-Version: 1.0\r\n";
    m += "Content-Type: text/plain; charset=UTF-8\r\n";
    m += "Content-Transfer-Encoding: 8bit\r\n";
    m += "\r\n";
    m += crlf(body);
    // The body always ends with a line end.
    if (!m.endsWith("\r\n"))
        m += "\r\n";
    return m;
}

QString Mailer::sendNow(const MailSettings &settings, const QString &recipient, const QString &subject,
                        const QString &body)
{
    // These checks come before any network use, and their text becomes the failure reason.
    if (settings.server.trimmed().isEmpty())
        return QStringLiteral("No mail server is set ([Mail] Server in the settings).");
    if (recipient.trimmed().isEmpty())
        return QStringLiteral("The warning has no e-mail address.");
    initCurl();
    CURL *curl = curl_easy_init();
    if (!curl)
        return QStringLiteral("The mail library could not start.");

    const QString security = settings.security.trimmed().toLower();
    // Comparison ignores case and surrounding spaces. "tls" uses smtps from the start, "starttls"
    // upgrades a plain connection and requires it, and any other value sends without TLS.
    const bool tls = security == QLatin1String("tls");
    const QByteArray url = QStringLiteral("%1://%2:%3")
                               .arg(tls ? QStringLiteral("smtps") : QStringLiteral("smtp"), settings.server.trimmed())
                               .arg(settings.port)
                               .toUtf8();
    // SMTP envelope addresses go inside angle brackets.
    const QByteArray from = QStringLiteral("<%1>").arg(senderOf(settings)).toUtf8();
    const QByteArray to = QStringLiteral("<%1>").arg(recipient.trimmed()).toUtf8();
    const QByteArray user = settings.user.toUtf8();
    const QByteArray password = settings.password.toUtf8();
    Upload upload{message(settings, recipient.trimmed(), subject, body), 0};
    char errorText[CURL_ERROR_SIZE] = {};

    // A list with this one recipient, freed right after the transfer.
    curl_slist *recipients = curl_slist_append(nullptr, to.constData());
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readUpload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    // This keeps libcurl's time-outs from using signals, which matters because this runs on a
    // worker thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutS);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, kTransferTimeoutS);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    // The SMTP dialogue on stderr, for setting up a server.
    if (qEnvironmentVariableIsSet("VELTRONA_MAIL_TRACE"))
        curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    if (security == QLatin1String("starttls"))
        curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    // Without a login name, no authentication is attempted.
    if (!user.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    }
    const CURLcode rc = curl_easy_perform(curl);
    curl_slist_free_all(recipients);
    curl_easy_cleanup(curl);
    if (rc == CURLE_OK)
        return QString();
    // libcurl's detailed error buffer is preferred, and its generic text for the code is used only
    // when the buffer is empty.
    const QString detail = QString::fromUtf8(errorText).trimmed();
    return QStringLiteral("Mail to %1 through %2 failed: %3")
        .arg(recipient, QString::fromUtf8(url), detail.isEmpty() ? QString::fromUtf8(curl_easy_strerror(rc)) : detail);
}
