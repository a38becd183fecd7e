/*
 * Runs the device test over a serial port of its own. open() connects readyRead to onBytes, which
 * collects frames sent to the test's address. While an exchange waits, those frames are queued for
 * it; otherwise an automatic reply is scheduled through answerOnItsOwn. walk() resolves a path
 * into the tree, and walkNode() recurses to the leaves, putting each usable leaf through a
 * blocking exchange() whose outcome becomes a result row.
 */
#include "diagnostics/DeviceTester.h"

#include "link/FrameCodec.h"
#include "link/Link.h"
#include "link/TestPort.h"
#include "platform/SerialPort.h"

#include <QTimer>

using namespace FrameCodec;

namespace {
// The wait of a frame that expects no answer, and its attempts.
constexpr int kNoAnswerWaitMs = 10;
constexpr int kNoAnswerAttempts = 2;
constexpr int kAttempts = 3;
} // namespace

DeviceTester::DeviceTester(Link &link, QObject *parent) : QObject(parent), m_link(link) {}

DeviceTester::~DeviceTester() { close(); }

bool DeviceTester::open(QString *error)
{
    // Closing first lets open() be called on an already open tester. Clearing the collector and
    // queue keeps old bytes from completing a frame.
    close();
    m_port = openTestPort(m_link, error);
    if (!m_port)
        return false;
    m_collector.clear();
    m_frames.clear();
    m_stop = false;
    connect(m_port.get(), &SerialPort::readyRead, this, &DeviceTester::onBytes);
    return true;
}

void DeviceTester::close()
{
    if (!m_port)
        return;
    m_port->disconnect(this);
    m_port->close();
    // deleteLater leaves destruction to the event loop, so a port whose signal is still being
    // handled is not destroyed beneath it.
    m_port.release()->deleteLater();
}

bool DeviceTester::sendFrame(uint8_t cu, const QByteArray &payload)
{
    if (!m_port)
        return false;
    const QByteArray bytes = encodeTest(cu, DeviceTest::kAddress, payload);
    if (!m_port->write(bytes))
        return false;
    m_link.addFramesSent();
    // The first payload byte is traced as the frame's code, so the payload must not be empty.
    m_link.trace().record(LinkTrace::Direction::Sent, cu, DeviceTest::kAddress, uint8_t(payload.at(0)), bytes);
    return true;
}

void DeviceTester::onBytes()
{
    if (!m_port)
        return;
    while (m_port->bytesAvailable() > 0) {
        // Reads chunks of up to 256 bytes until the port is drained; feed yields the frames each
        // chunk completes.
        for (const TestFrameCollector::Frame &f : m_collector.feed(m_port->read(256))) {
            if (f.destination != DeviceTest::kAddress)
                continue; // frames to all CUs are kept out of the answers
            ++m_accepted;
            m_link.addFramesReceived();
            m_link.trace().record(LinkTrace::Direction::Received, f.destination, f.source, f.code, f.raw);
            // During exchange() frames are only queued, so no automatic reply goes out while an
            // answer is awaited.
            if (m_waiting) {
                m_frames.append(f);
                continue;
            }
            // Nothing is awaited: the unit gets the test's answer to its code.
            if (const std::optional<QByteArray> answer = DeviceTest::autoAnswer(f.code)) {
                const quint64 seen = m_accepted;
                const uint8_t cu = f.source;
                const QByteArray payload = *answer;
                // Sent after this notification returns, never from inside it.
                QTimer::singleShot(0, this, [this, cu, payload, seen] { answerOnItsOwn(cu, payload, seen, 0); });
            }
        }
    }
    m_link.wake();
}

void DeviceTester::answerOnItsOwn(uint8_t cu, const QByteArray &payload, quint64 seenBefore, int attempt)
{
    // A frame accepted since the first attempt ends the exchange.
    if (!m_port || attempt >= kNoAnswerAttempts || m_accepted != seenBefore)
        return;
    if (!sendFrame(cu, payload))
        return;
    ++m_autoSent;
    QTimer::singleShot(kNoAnswerWaitMs, this,
                       [this, cu, payload, seenBefore, attempt] { answerOnItsOwn(cu, payload, seenBefore, attempt + 1); });
}

DeviceTester::Answer DeviceTester::exchange(int cu, const QByteArray &payload)
{
    Answer a;
    if (!m_port)
        return a;
    m_waiting = true;
    for (int attempt = 0; attempt < kAttempts && !a.answered; ++attempt) {
        // Each attempt starts from an empty queue, so an earlier attempt's frame is not read as
        // this one's answer. Frames from other CUs are ignored.
        m_frames.clear();
        if (!sendFrame(uint8_t(cu), payload))
            break;
        auto fromCu = [&] {
            for (const TestFrameCollector::Frame &f : std::as_const(m_frames))
                if (f.source == uint8_t(cu))
                    return true;
            return false;
        };
        m_link.waitUntil(fromCu, m_link.settings().cuTestAttemptMs);
        for (const TestFrameCollector::Frame &f : std::as_const(m_frames)) {
            if (f.source == uint8_t(cu)) {
                a.answered = true;
                a.code = f.code;
                break;
            }
        }
    }
    m_frames.clear();
    m_waiting = false;
    return a;
}

int DeviceTester::walk(const TextTree &root, const QList<int> &path, const DeviceTest::Words &words, const WalkHooks &hooks)
{
    // Resetting m_stop here discards a stop() made before walk() began.
    m_stop = false;
    const TextTree *node = &root;
    QString parent;
    QString cu;
    QString category;
    for (qsizetype level = 0; level < path.size(); ++level) {
        const int i = path[level];
        // A bad index ends the walk with 0 tested and no hook called. Example: path {2, 0} selects
        // the first category of the third CU, so cu and category are both known before walkNode
        // starts at level 2.
        if (i < 0 || i >= node->children.size())
            return 0;
        parent = node->caption;
        node = &node->children[i];
        if (level == 0)
            cu = node->caption;
        else if (level == 1)
            category = node->caption;
    }
    int tested = 0;
    walkNode(*node, int(path.size()), parent, cu, category, words, hooks, tested);
    return tested;
}

void DeviceTester::walkNode(const TextTree &node, int level, const QString &parent, QString cu, QString category,
                            const DeviceTest::Words &words, const WalkHooks &hooks, int &tested)
{
    if (m_stop)
        return;
    // Levels count from the root at 0: level 1 nodes are CUs and level 2 nodes are categories. cu
    // and category pass down by value, so each branch keeps its own.
    if (level == 1)
        cu = node.caption;
    else if (level == 2)
        category = node.caption;
    if (hooks.visiting)
        hooks.visiting(node.caption, parent);
    if (node.children.isEmpty()) {
        // A childless root or CU node is not tested. Leaves without a request are skipped too and
        // are not counted.
        if (level < 2)
            return;
        const std::optional<DeviceTest::LeafRequest> request = DeviceTest::leafRequest(cu, category, node.caption, words);
        if (!request)
            return;
        // exchange() blocks for up to three attempts per leaf, so a stop() takes effect only
        // between leaves.
        const Answer a = exchange(request->cu, request->payload);
        const DeviceTest::Outcome o = DeviceTest::judge(request->category, a.answered, a.code);
        ++tested;
        if (hooks.result)
            hooks.result({o.success, o.result, category, node.caption, cu});
        return;
    }
    for (const TextTree &child : node.children) {
        if (m_stop)
            return;
        walkNode(child, level + 1, node.caption, cu, category, words, hooks, tested);
    }
}
