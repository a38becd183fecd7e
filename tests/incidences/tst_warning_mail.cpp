/*
 * Tests of Mailer sending warning mails through an SMTP server that the test starts on the
 * loopback address, and of how it reports failures. send() queues the mail and returns at once.
 * waitUntilIdle() then waits for the sent or failed signal, which the QSignalSpy objects record.
 * sendNow() returns the error text directly, and message() builds the raw header and body text
 * with a fixed date so it can be compared.
 */
#include "incidences/WarningRules.h"
#include "platform/Mailer.h"
#include "support/SmtpServer.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

// Warning e-mails against a real SMTP server started by the test.
class TestWarningMail : public QObject {
    Q_OBJECT
private:
    // The settings have no user or password, so no login is tried unless a test sets them.
    static MailSettings settingsFor(quint16 port)
    {
        MailSettings s;
        s.server = QStringLiteral("127.0.0.1");
        s.port = port;
        s.from = QStringLiteral("veltrona@tower.example");
        return s;
    }

    static Warning aWarning()
    {
        Warning w;
        w.message = QStringLiteral("Door forced at the garage");
        w.line = QStringLiteral("08/06/26 14:05 Door forced 01/02");
        w.email = true;
        w.recipient = QStringLiteral("guard@tower.example");
        return w;
    }

private slots:
    // The message arrives for the recipient with the subject and the body
    // of the warning, without the sender waiting for it.
    void warningMailArrives()
    {
        SmtpServer server;
        QVERIFY2(server.isReady(), qPrintable(server.output()));
        Mailer mailer;
        mailer.setSettings(settingsFor(server.port()));
        QSignalSpy sent(&mailer, &Mailer::sent);
        QSignalSpy failed(&mailer, &Mailer::failed);
        const Warning w = aWarning();
        mailer.send(w.recipient, Warning::mailSubject(), w.mailBody());
        // One mail is pending right after send(), which shows that the caller does not wait for
        // delivery.
        QCOMPARE(mailer.pending(), 1);
        QVERIFY(mailer.waitUntilIdle(20000));
        // The failed signal's third argument is the reason, shown if the test fails.
        QVERIFY2(failed.isEmpty(), failed.isEmpty() ? "" : qPrintable(failed.first().at(2).toString()));
        QCOMPARE(sent.count(), 1);
        const QStringList messages = server.messages();
        QCOMPARE(messages.size(), 1);
        const QString m = messages.first();
        // The test server stores the envelope recipient and sender as X-RcptTo and X-MailFrom
        // lines in each message it keeps.
        QVERIFY2(m.contains(QStringLiteral("X-RcptTo: guard@tower.example")), qPrintable(m));
        QVERIFY(m.contains(QStringLiteral("X-MailFrom: veltrona@tower.example")));
        QVERIFY(m.contains(QStringLiteral("Subject: AXO Incidences Registering WARNING Message")));
        // The "\r" between message and line in mailBody() arrives as a line break.
        QVERIFY(m.contains(QStringLiteral("Door forced at the garage\n08/06/26 14:05 Door forced 01/02")));
    }

    // A server that is not there: the failure comes back with its reason.
    void serverDownFails()
    {
        quint16 port = 0;
        {
            SmtpServer gone;
            QVERIFY(gone.isReady());
            port = gone.port();
        }
        Mailer mailer;
        mailer.setSettings(settingsFor(port));
        QSignalSpy failed(&mailer, &Mailer::failed);
        mailer.send(QStringLiteral("guard@tower.example"), Warning::mailSubject(), QStringLiteral("body"));
        QVERIFY(mailer.waitUntilIdle(30000));
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.first().at(0).toString(), QStringLiteral("guard@tower.example"));
        QVERIFY(failed.first().at(2).toString().contains(QStringLiteral("127.0.0.1")));
    }

    // A server that refuses the login: the mail fails with the reason.
    void refusedLoginFails()
    {
        SmtpServer server(SmtpServer::RefuseLogin);
        QVERIFY2(server.isReady(), qPrintable(server.output()));
        MailSettings s = settingsFor(server.port());
        s.user = QStringLiteral("guard");
        s.password = QStringLiteral("secret");
        const QString error = Mailer::sendNow(s, QStringLiteral("guard@tower.example"), Warning::mailSubject(), QStringLiteral("x"));
        // Either the server's text or SMTP code 535 is accepted as the refusal.
        QVERIFY2(error.contains(QStringLiteral("Login denied"), Qt::CaseInsensitive) || error.contains(QStringLiteral("535")),
                 qPrintable(error));
    }

    void noServerSet()
    {
        // Default settings have no server, and the error mentions the "[Mail]" section.
        const QString error = Mailer::sendNow(MailSettings(), QStringLiteral("a@b"), QStringLiteral("s"), QStringLiteral("b"));
        QVERIFY(error.contains(QStringLiteral("[Mail]")));
    }

    void messageText()
    {
        // The date has a +2 h offset so the Date header is fixed. The non-ASCII subject must
        // become a UTF-8 base64 encoded-word, and each "\r" or "\n" in the body becomes CRLF after
        // the blank line that ends the headers.
        const QByteArray m = Mailer::message(settingsFor(25), QStringLiteral("guard@tower.example"), QStringLiteral("Aviso: relé"),
                                             QStringLiteral("one\rtwo\nthree"),
                                             QDateTime(QDate(2026, 6, 8), QTime(14, 5), QTimeZone(7200)));
        QVERIFY(m.startsWith("Date: Mon, 08 Jun 2026 14:05:00 +0200\r\n"));
        QVERIFY(m.contains("\r\nTo: guard@tower.example\r\n"));
        QVERIFY(m.contains("\r\nSubject: =?UTF-8?B?"));
        QVERIFY(m.endsWith("\r\n\r\none\r\ntwo\r\nthree\r\n"));
    }
};

QTEST_GUILESS_MAIN(TestWarningMail)
#include "tst_warning_mail.moc"
