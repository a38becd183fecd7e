#pragma once

#include "diagnostics/DeviceTest.h"
#include "link/CuTest.h"

#include <QObject>

#include <functional>
#include <memory>

class Link;
class SerialPort;

// The installation device test on the line: a port of its own on the system
// port name (9600 baud, 2 stop bits, the parity of the setting) with the
// link address 0x83, the leaves of a tree tested one by one, and the
// answers to what the central units send to that address while no answer is
// awaited.
class DeviceTester : public QObject {
    Q_OBJECT
public:
    explicit DeviceTester(Link &link, QObject *parent = nullptr);
    ~DeviceTester() override;

    bool open(QString *error = nullptr);
    void close();
    bool isOpen() const { return bool(m_port); }

    struct Answer {
        bool answered = false;
        uint8_t code = 0;
    };
    // Sends `payload` to `cu` and waits for its frame: three attempts of the
    // test's attempt time.
    Answer exchange(int cu, const QByteArray &payload);

    struct WalkHooks {
        std::function<void(const QString &node, const QString &parent)> visiting;
        std::function<void(const DeviceTest::Row &row)> result;
    };
    // Walks the subtree of the node at `path` of `root` and tests each leaf
    // that has a request; ends before the next leaf once stop() was called.
    // Returns the number of leaves tested.
    int walk(const TextTree &root, const QList<int> &path, const DeviceTest::Words &words, const WalkHooks &hooks);
    void stop() { m_stop = true; }
    bool stopRequested() const { return m_stop; }

    // Frames answered on their own (auto answers sent, each attempt counted
    // once).
    int autoAnswersSent() const { return m_autoSent; }

private:
    void onBytes();
    void answerOnItsOwn(uint8_t cu, const QByteArray &payload, quint64 seenBefore, int attempt);
    void walkNode(const TextTree &node, int level, const QString &parent, QString cu, QString category,
                  const DeviceTest::Words &words, const WalkHooks &hooks, int &tested);
    bool sendFrame(uint8_t cu, const QByteArray &payload);

    Link &m_link;
    std::unique_ptr<SerialPort> m_port;
    TestFrameCollector m_collector{DeviceTest::kAddress};
    QList<TestFrameCollector::Frame> m_frames;
    bool m_waiting = false;
    bool m_stop = false;
    quint64 m_accepted = 0; // frames to the test's address so far
    int m_autoSent = 0;
};
