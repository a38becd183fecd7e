/*
 * Starts a Python SMTP server as a child process on a loopback port that was free a moment before.
 * It then polls with plain TCP connects until the server answers or 10 s pass, and isReady()
 * reports the outcome. In Accept mode the aiosmtpd command line stores each message in a maildir
 * under a private temporary folder, which messages() reads back. In RefuseLogin mode an inline
 * script demands a login and fails every attempt. The destructor kills the process in either mode.
 */
#pragma once

// A real SMTP server for the tests: aiosmtpd on a free loopback port,
// storing every message it accepts in a maildir; or, with RefuseLogin, a
// server that asks for a login and refuses every one.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

class SmtpServer {
public:
    enum Mode { Accept, RefuseLogin };

    explicit SmtpServer(Mode mode = Accept)
    {
        m_port = freePort();
        // With no free port the process is never started, and isReady() stays false.
        if (m_port == 0)
            return;
        m_process.setProgram(QStringLiteral("/usr/bin/python3"));
        if (mode == Accept) {
            // -n keeps the server from changing user, -l sets the listen address, and -c names the
            // Mailbox handler, with the box path as its argument.
            m_process.setArguments({QStringLiteral("-m"), QStringLiteral("aiosmtpd"), QStringLiteral("-n"), QStringLiteral("-l"),
                                    QStringLiteral("127.0.0.1:%1").arg(m_port), QStringLiteral("-c"),
                                    QStringLiteral("aiosmtpd.handlers.Mailbox"), m_dir.path() + QStringLiteral("/box")});
        } else {
            // The controller serves on its own thread, so signal.pause() keeps the process alive.
            // Because of auth_required, every mail transaction needs a login, and the
            // authenticator fails every one.
            static const char script[] = R"py(
import sys, signal
from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult
class Handler:
    async def handle_DATA(self, server, session, envelope):
        return '250 OK'
def refuse(server, session, envelope, mechanism, auth_data):
    return AuthResult(success=False, handled=False)
Controller(Handler(), hostname='127.0.0.1', port=int(sys.argv[1]), authenticator=refuse,
           auth_required=True, auth_require_tls=False).start()
signal.pause()
)py";
            m_process.setArguments({QStringLiteral("-c"), QString::fromLatin1(script), QString::number(m_port)});
        }
        // Merged channels let output() return stdout and stderr together, for looking into a
        // failed start.
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start();
        if (!m_process.waitForStarted(5000))
            return;
        // Ready once it accepts a connection.
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 10000) {
            if (accepts(m_port)) {
                m_ready = true;
                return;
            }
            QThread::msleep(50);
        }
    }
    ~SmtpServer()
    {
        m_process.kill();
        m_process.waitForFinished(3000);
    }

    bool isReady() const { return m_ready; }
    quint16 port() const { return m_port; }
    QString output() { return QString::fromUtf8(m_process.readAll()); }

    // The messages received so far, each as its text.
    QStringList messages() const
    {
        QStringList all;
        const QDir box(m_dir.path() + QStringLiteral("/box/new"));
        // Time order reversed lists the oldest file first, so the messages come back in the order
        // they arrived.
        for (const QString &name : box.entryList(QDir::Files, QDir::Time | QDir::Reversed)) {
            QFile f(box.filePath(name));
            if (f.open(QIODevice::ReadOnly))
                all << QString::fromUtf8(f.readAll());
        }
        return all;
    }

private:
    static sockaddr_in loopback(quint16 port)
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return a;
    }
    // A loopback port that is free now.
    static quint16 freePort()
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a = loopback(0);
        socklen_t len = sizeof a;
        // Binding to port 0 lets the system pick a free port, which getsockname reads back. The
        // socket is then closed so the server can bind that port. Any failure leaves 0.
        quint16 port = 0;
        if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0
            && ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len) == 0)
            port = ntohs(a.sin_port);
        if (fd >= 0)
            ::close(fd);
        return port;
    }
    static bool accepts(quint16 port)
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        const sockaddr_in a = loopback(port);
        const bool ok = fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr *>(&a), sizeof a) == 0;
        // QUIT ends the probe's SMTP session; the result of the write is ignored.
        if (ok)
            (void)!::write(fd, "QUIT\r\n", 6);
        if (fd >= 0)
            ::close(fd);
        return ok;
    }

    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
    bool m_ready = false;
};
