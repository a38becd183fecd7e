/*
 * Implements the rules of the device test, with no port or timing involved: the category captions,
 * the check of a typed CU code, the full tree a new CU node gets, the request each leaf sends, how
 * its answer is judged, the replies to unsolicited frames, and saving and loading a tree.
 * leafRequest resolves the category through categoryOf, and judge reads the answer by that same
 * category.
 */
#include "diagnostics/DeviceTest.h"

#include "frame/Lang.h"
#include "store/InstallationTree.h"

namespace DeviceTest {

Words Words::current()
{
    // Each caption is looked up in the language table under its fixed key, so the words follow the
    // language in force at the moment of the call.
    auto w = [](const char *key) { return Lang::word(QLatin1String(key)); };
    return Words{w("ACC"), w("APA"), w("IND"), w("REL"), w("SEN"), w("GUA")};
}

// isDigit also holds for digits of other scripts, so the code-point test keeps only '0'..'9'. For
// example, "7" stays, while "a" or a non-Latin digit becomes '0'.
QChar typedCodeKey(QChar key) { return key.isDigit() && key.unicode() < 128 ? key : QLatin1Char('0'); }

QString cuCode(const QString &typed)
{
    // Example: " 5" trims to "5" and pads to "05"; "123", "" and "5a" give an empty string.
    const QString t = typed.trimmed();
    if (t.isEmpty() || t.size() > 2)
        return QString();
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return QString();
    return t.rightJustified(2, QLatin1Char('0'));
}

QString cuCaption(const QString &code) { return code + QStringLiteral(" Block"); }

namespace {

QString digits(int value, int width) { return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0')); }

// Ten nodes per level down to the leaves: "0xx" > "00x" > "000" for three
// figures, "0xxx" > ... > "0000" for four.
QList<TextTree> decade(const QString &stem, int width)
{
    QList<TextTree> nodes;
    nodes.reserve(10);
    for (int d = 0; d < 10; ++d) {
        // The next figure is appended to the stem. Once the head has width figures it is a leaf;
        // otherwise the rest is filled with 'x' and the next level recurses. Example, width 3 and
        // an empty stem: "1xx" holds "10x".."19x", and "10x" holds "100".."109", giving 1000
        // leaves in all.
        const QString head = stem + QChar(QLatin1Char('0' + d));
        if (head.size() == width) {
            nodes.append(TextTree(head));
        } else {
            TextTree node(head + QString(width - head.size(), QLatin1Char('x')));
            node.children = decade(head, width);
            nodes.append(std::move(node));
        }
    }
    return nodes;
}

int hexValue(QChar c)
{
    // Uses the same ASCII-only digit test as typedCodeKey; letters count in either case, so 'b'
    // and 'B' both give 11.
    const int d = c.isDigit() && c.unicode() < 128 ? c.unicode() - '0' : -1;
    if (d >= 0)
        return d;
    const QChar u = c.toUpper();
    return u >= QLatin1Char('A') && u <= QLatin1Char('F') ? u.unicode() - 'A' + 10 : -1;
}

bool isFigure(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Two hexadecimal characters as one byte; -1 when they are not.
int hexPair(QChar high, QChar low)
{
    const int h = hexValue(high);
    const int l = hexValue(low);
    // Example: ('A','3') gives 10 << 4 | 3 = 0xA3; ('G','3') gives -1.
    return h < 0 || l < 0 ? -1 : h << 4 | l;
}

bool same(const QString &a, const QString &b) { return !b.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0; }

} // namespace

TextTree cuNode(const QString &code, const Words &words)
{
    TextTree node(cuCaption(code));
    TextTree acc(words.acc);
    acc.children.reserve(32);
    for (int n = 0; n < 32; ++n)
        acc.children.append(TextTree(digits(n, 2)));
    TextTree apa(words.apa);
    apa.children = decade(QString(), 4);
    node.children = {acc, apa};
    for (const QString &caption : {words.ind, words.rel, words.sen}) {
        TextTree category(caption);
        category.children = decade(QString(), 3);
        node.children.append(std::move(category));
    }
    return node;
}

Category categoryOf(const QString &caption, const Words &words)
{
    const QString c = caption.trimmed();
    // A caption equal to the bare key is accepted as well as the current-language word. GUA is
    // tested together with ACC, so it also falls into AccessPoint.
    for (const QString &w : {words.apa, words.rel, words.sen, words.ind})
        if (same(c, w))
            return Category::Decoder;
    for (const char *key : {"APA", "REL", "SEN", "IND"})
        if (same(c, QLatin1String(key)))
            return Category::Decoder;
    if (same(c, words.acc) || same(c, words.gua) || same(c, QStringLiteral("ACC")) || same(c, QStringLiteral("GUA")))
        return Category::AccessPoint;
    return Category::None;
}

std::optional<LeafRequest> leafRequest(const QString &cuCaption, const QString &categoryCaption, const QString &leaf,
                                       const Words &words)
{
    // Both the leaf and the CU caption must start with figures. The CU is the caption's first two
    // figures: "05 North" gives 5, and "64 X" is refused as above 63.
    if (leaf.isEmpty() || !isFigure(leaf.at(0)))
        return std::nullopt;
    if (cuCaption.size() < 2 || !isFigure(cuCaption.at(0)) || !isFigure(cuCaption.at(1)))
        return std::nullopt;
    const int cu = cuCaption.left(2).toInt();
    if (cu > 63)
        return std::nullopt;
    LeafRequest r;
    r.cu = cu;
    r.category = categoryOf(categoryCaption, words);
    const QString c = categoryCaption.trimmed();
    switch (r.category) {
    case Category::None: return std::nullopt;
    case Category::AccessPoint: {
        if (leaf.size() < 2 || !isFigure(leaf.at(1)))
            return std::nullopt;
        // Example: leaf "07 Main door" under ACC or GUA gives '*', 7, 0x01, 0x01. A leaf "7" is
        // refused because its second character is missing.
        r.payload = QByteArray(1, '*');
        r.payload.append(char(leaf.left(2).toInt()));
        r.payload.append(char(0x01));
        r.payload.append(char(0x01));
        return r;
    }
    case Category::Decoder: {
        // An apartment's four figures are two hexadecimal pairs; a relay,
        // sensor or indoor device is its letter and first figure, then its
        // second and third figures.
        int high = -1;
        int low = -1;
        if (same(c, words.apa) || same(c, QStringLiteral("APA"))) {
            if (leaf.size() >= 4) {
                high = hexPair(leaf.at(0), leaf.at(1));
                low = hexPair(leaf.at(2), leaf.at(3));
            }
        } else if (leaf.size() >= 3 && isFigure(leaf.at(1)) && isFigure(leaf.at(2))) {
            // Any decoder caption that is neither REL nor SEN (that is, IND) takes 'D'. Example:
            // REL leaf "123" gives 0xB1 and 0x23; APA leaf "0102" gives 0x01 and 0x02, and "12AB"
            // is accepted too.
            const QChar letter = same(c, words.rel) || same(c, QStringLiteral("REL")) ? QLatin1Char('B')
                : same(c, words.sen) || same(c, QStringLiteral("SEN"))                ? QLatin1Char('A')
                                                                                      : QLatin1Char('D');
            high = hexPair(letter, leaf.at(0));
            low = hexPair(leaf.at(1), leaf.at(2));
        }
        // A leaf shorter than its category needs, or holding a non-hex character, leaves high or
        // low at -1 and gets no request.
        if (high < 0 || low < 0)
            return std::nullopt;
        r.payload = QByteArray("(p");
        r.payload.append(char(0x01));
        r.payload.append(char(high));
        r.payload.append(char(low));
        return r;
    }
    }
    return std::nullopt;
}

Outcome judge(Category category, bool answered, uint8_t answerCode)
{
    const QString ok = Lang::text(QStringLiteral("F_Test_RESULT_OK"), QStringLiteral("Ok"));
    const QString no = Lang::text(QStringLiteral("F_Test_RESULT_NO"), QStringLiteral("No"));
    // For ACC and GUA leaves, silence reads "No CU", answer code 0x16 reads "No" and any other
    // code reads "Ok". For decoder leaves, any answer is "Ok" and silence is "No".
    if (category == Category::AccessPoint) {
        if (!answered)
            return {false, Lang::text(QStringLiteral("F_Test_RESULT_NOCU"), QStringLiteral("No CU"))};
        if (answerCode == 0x16)
            return {false, no};
        return {true, ok};
    }
    return answered ? Outcome{true, ok} : Outcome{false, no};
}

std::optional<QByteArray> autoAnswer(uint8_t code)
{
    switch (code) {
    case 1:
    case 10:
    case 34:
    case 35:
    case 85: return QByteArray(1, char(0x06));
    case 8: return QByteArray("\x18\x07\x00", 3);
    case 9: return QByteArray("\x17\x06\x00", 3);
    case 17: return QByteArray("\x21\x00", 2);
    default: return std::nullopt;
    }
}

QByteArray saveText(const TextTree &root) { return InstallationTree::format(root); }

std::optional<TextTree> loadText(const QByteArray &bytes, QString *error)
{
    const TextTree root = InstallationTree::parse(bytes);
    auto fail = [&](const QString &text) -> std::optional<TextTree> {
        if (error)
            *error = text;
        return std::nullopt;
    };
    // An empty root caption is taken as a file that parsed to nothing.
    if (root.caption.isEmpty())
        return fail(QStringLiteral("the file holds no tree"));
    // Only the first level is checked; deeper nodes are kept as written, and leafRequest later
    // skips any leaf it cannot use.
    for (const TextTree &cu : root.children) {
        if (cu.caption.size() < 2 || !isFigure(cu.caption.at(0)) || !isFigure(cu.caption.at(1))
            || cu.caption.left(2).toInt() > 63)
            return fail(QStringLiteral("\"%1\" does not start with a central unit number of two figures").arg(cu.caption));
    }
    return root;
}

} // namespace DeviceTest
