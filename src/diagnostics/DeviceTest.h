#pragma once

#include "common/TextTree.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

// The rules of the installation device test: the tree of devices to test,
// what each leaf sends to its central unit, how its answer reads, and what
// the test answers to the frames the central units send to its address.
namespace DeviceTest {

// The link address of the device test.
inline constexpr uint8_t kAddress = 0x83;

// The category captions of the trees, in the current language.
struct Words {
    QString acc, apa, ind, rel, sen, gua;
    static Words current();
};

// "C.U. Code :" as typed: a figure stays, any other key becomes '0'.
QChar typedCodeKey(QChar key);
// The code left-padded with '0' to two figures; empty when it is not one or
// two figures.
QString cuCode(const QString &typed);

// The node "New C.U." adds for a code of two figures: "NN Block" with the
// ACC category (leaves 00..31), the APA category (0xxx > 00xx > 000x > 0000
// .. 9999) and the IND, REL and SEN categories (0xx > 00x > 000 .. 999).
TextTree cuNode(const QString &code, const Words &words);
// The caption of that node.
QString cuCaption(const QString &code);

enum class Category {
    None,
    Decoder,     // a device on the decoder bus: command '(' 'p' 0x01 and its two code
                 // bytes
    AccessPoint, // an access point or guard unit: command '*' with its number
};
// The category of a category caption, compared without regard to case.
Category categoryOf(const QString &caption, const Words &words);

// The request for one leaf: its CU (from the CU node's caption), and the
// payload. Nothing when the leaf does not start with a figure, the CU node
// does not start with a CU number of two figures, or the leaf has not the
// figures its category needs.
struct LeafRequest {
    int cu = 0;
    Category category = Category::None;
    QByteArray payload;
};
std::optional<LeafRequest> leafRequest(const QString &cuCaption, const QString &categoryCaption, const QString &leaf,
                                       const Words &words);

// How an answer reads: a success ("Ok") or a failure ("No", "No CU").
struct Outcome {
    bool success = false;
    QString result;
};
Outcome judge(Category category, bool answered, uint8_t answerCode);

// One result row: result, category caption, leaf caption, CU node caption.
struct Row {
    bool success = false;
    QString result;
    QString type;
    QString object;
    QString cu;
};

// The test's answer to a frame a CU sends to its address, by the frame's
// code (1, 10, 34, 35, 85: 0x06; 8: 18 07 00; 9: 17 06 00; 17: 21 00);
// nothing for any other code.
std::optional<QByteArray> autoAnswer(uint8_t code);

// A defined tree as a plain text file: one node a line, one tab per level
// (the layout of the installation tree files). Loading refuses a file whose
// first level holds a node that does not start with a CU number of two
// figures.
QByteArray saveText(const TextTree &root);
std::optional<TextTree> loadText(const QByteArray &bytes, QString *error);

} // namespace DeviceTest
