// The two frame parsers of the line under a bounded fuzz loop: the program's
// receive state machine (FrameReceiver) and the simulator's decoder
// (SimFrameDecoder), fed random bytes and valid frames mutated by flips,
// insertions, deletions and cuts. Neither may accept a frame whose checksum
// is wrong or whose data does not fit the buffers, and both must be back in
// step by the end of the next whole frame, whatever came before it.
//
// The seed and the number of rounds can be changed for a longer run:
// VELTRONA_FUZZ_SEED, VELTRONA_FUZZ_ROUNDS.

#include "link/FrameCodec.h"
#include "link/FrameReceiver.h"
#include "sim/SimFrame.h"

#include <QRandomGenerator>
#include <QTest>

using namespace FrameCodec;

namespace {

struct Frame {
    uint8_t destination = 0;
    uint8_t source = 0;
    QByteArray data; // code and parameters, no checksum
    bool operator==(const Frame &o) const { return destination == o.destination && source == o.source && data == o.data; }
};

int envNumber(const char *name, int fallback)
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue(name, &ok);
    return ok && n > 0 ? n : fallback;
}

class Fuzzer {
public:
    explicit Fuzzer(quint32 seed) : m_random(seed) {}

    int below(int n) { return int(m_random.bounded(quint32(n))); }
    uint8_t byte()
    {
        // DLE, STX, ETX and the PC's address come often: they drive the states.
        static const uint8_t special[] = {DLE, STX, ETX, kPcAddress, kAllCus, 0x00, 0xFF};
        return below(4) == 0 ? special[below(int(sizeof special))] : uint8_t(below(256));
    }
    QByteArray bytes(int n)
    {
        QByteArray b;
        for (int i = 0; i < n; ++i)
            b.append(char(byte()));
        return b;
    }
    // A frame to the PC with 1 to `maxData` data bytes.
    Frame frame(int maxData = 40)
    {
        Frame f;
        f.destination = kPcAddress;
        do
            f.source = uint8_t(below(256));
        while (f.source == DLE); // an address byte is never doubled: a source 0x10 cannot be framed
        f.data = bytes(1 + below(maxData));
        return f;
    }
    static QByteArray wire(const Frame &f, bool secondEtx) { return encode(f.destination, f.source, f.data, secondEtx); }

    // One mutation of `bytes`: a flipped bit, a byte put in, one taken out,
    // a piece repeated, or the tail cut off.
    QByteArray mutate(QByteArray bytes)
    {
        if (bytes.isEmpty())
            return this->bytes(1 + below(8));
        const int at = below(int(bytes.size()));
        switch (below(5)) {
        case 0: bytes[at] = char(uint8_t(bytes[at]) ^ (1 << below(8))); break;
        case 1: bytes.insert(at, char(byte())); break;
        case 2: bytes.remove(at, 1); break;
        case 3: bytes.insert(at, bytes.mid(at, 1 + below(6))); break;
        default: bytes.truncate(at); break;
        }
        return bytes;
    }

private:
    QRandomGenerator m_random;
};

// The program's receiver over a stream: the frames it accepts. Every
// accepted frame is checked against the layout as it is accepted.
QList<Frame> receive(FrameReceiver &r, const QByteArray &stream)
{
    QList<Frame> frames;
    for (char c : stream) {
        if (r.feed(uint8_t(c)) != FrameReceiver::Event::Accepted)
            continue;
        const QByteArray &data = r.data(); // code, parameters, checksum
        if (data.size() < 2 || data.size() > kReceiveCapacity)
            QTest::qFail(qPrintable(QStringLiteral("accepted %1 data bytes").arg(data.size())), __FILE__, __LINE__);
        const QByteArray body = data.left(data.size() - 1);
        if (checksum(kPcAddress, r.source(), body) != uint8_t(data.back()))
            QTest::qFail("accepted a frame with a wrong checksum", __FILE__, __LINE__);
        frames << Frame{kPcAddress, r.source(), body};
    }
    return frames;
}

// The simulator's decoder over a stream: the frames it decodes, to any address.
QList<Frame> decode(SimFrameDecoder &d, const QByteArray &stream)
{
    QList<Frame> frames;
    for (const SimFrame &f : d.feed(stream)) {
        if (f.data.size() + 1 > SimFrameCodec::kMaxData)
            QTest::qFail("decoded a frame larger than the line allows", __FILE__, __LINE__);
        frames << Frame{f.destination, f.source, f.data};
    }
    return frames;
}

} // namespace

class TestFrameFuzz : public QObject {
    Q_OBJECT

    quint32 m_seed = 0;
    int m_rounds = 0;

private slots:
    void initTestCase()
    {
        m_seed = quint32(envNumber("VELTRONA_FUZZ_SEED", 20240611));
        m_rounds = envNumber("VELTRONA_FUZZ_ROUNDS", 40000);
        qInfo("seed %u, %d rounds", m_seed, m_rounds);
    }

    // Whatever garbage or mutated frame comes first, a whole frame that
    // follows a whole frame is received exactly, by both parsers, and
    // nothing accepted breaks the layout.
    void garbageThenFramesResynchronise()
    {
        Fuzzer fz(m_seed);
        FrameReceiver receiver;
        SimFrameDecoder decoder;
        for (int round = 0; round < m_rounds; ++round) {
            const Frame first = fz.frame();
            const Frame second = fz.frame();
            const bool secondEtx = fz.below(2) == 0;
            QByteArray prefix;
            switch (fz.below(3)) {
            case 0: prefix = fz.bytes(fz.below(64)); break;
            case 1: prefix = fz.mutate(Fuzzer::wire(fz.frame(), secondEtx)); break;
            default: prefix = fz.mutate(fz.mutate(Fuzzer::wire(fz.frame(600), secondEtx))); break;
            }
            const QByteArray stream = prefix + Fuzzer::wire(first, secondEtx) + Fuzzer::wire(second, secondEtx);

            const QList<Frame> got = receive(receiver, stream);
            if (QTest::currentTestFailed())
                return;
            QVERIFY2(!got.isEmpty() && got.last() == second,
                     qPrintable(QStringLiteral("round %1, receiver: %2").arg(round).arg(QString::fromLatin1(stream.toHex(' ')))));
            const QList<Frame> decoded = decode(decoder, stream);
            if (QTest::currentTestFailed())
                return;
            QVERIFY2(!decoded.isEmpty() && decoded.last() == second,
                     qPrintable(QStringLiteral("round %1, decoder: %2").arg(round).arg(QString::fromLatin1(stream.toHex(' ')))));
        }
    }

    // Random bytes and mutated frames alone: nothing accepted breaks the
    // layout, a frame larger than the buffers is never accepted, and both
    // parsers agree on every frame to the PC they take from a clean stream.
    void mutatedStreams()
    {
        Fuzzer fz(m_seed ^ 0x9E3779B9u);
        FrameReceiver receiver;
        SimFrameDecoder decoder;
        for (int round = 0; round < m_rounds; ++round) {
            QByteArray stream;
            const int pieces = 1 + fz.below(4);
            for (int p = 0; p < pieces; ++p) {
                const int what = fz.below(4);
                if (what == 0)
                    stream += fz.bytes(fz.below(200));
                else if (what == 1)
                    stream += Fuzzer::wire(fz.frame(kReceiveCapacity + 8), true); // around the buffer's size
                else
                    stream += fz.mutate(Fuzzer::wire(fz.frame(), fz.below(2) == 0));
            }
            receive(receiver, stream);
            decode(decoder, stream);
            if (QTest::currentTestFailed())
                return;
            receiver.reset();
            decoder.reset();
        }

        // A clean stream of whole frames to the PC, with noise that holds no
        // DLE between them: both take exactly those frames.
        for (int round = 0; round < m_rounds / 4; ++round) {
            QList<Frame> sent;
            QByteArray stream;
            for (int n = 1 + fz.below(5); n > 0; --n) {
                QByteArray noise = fz.bytes(fz.below(6));
                noise.replace(char(DLE), "");
                stream += noise;
                sent << fz.frame(120);
                stream += Fuzzer::wire(sent.last(), fz.below(2) == 0);
            }
            QCOMPARE(receive(receiver, stream), sent);
            QCOMPARE(decode(decoder, stream), sent);
            receiver.reset();
            decoder.reset();
        }
    }
};

QTEST_GUILESS_MAIN(TestFrameFuzz)
#include "tst_frame_fuzz.moc"
