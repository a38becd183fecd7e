#pragma once

#include "transfer/Compile.h"
#include "transfer/RecordKind.h"

#include <QList>
#include <QString>
#include <QStringList>

// The kinds of data a block sends to its central unit, in one table read by
// the compile, the send, the send wizard, the command line and the tests: a
// kind is described here and nowhere else. Each kind has its vocabulary key
// (whose word, in the current language, is the caption it is sent and
// listed under), the compiles that make its image tables from the
// installation tables, and the records it writes.
namespace SendKinds {

// One compile: installation tables into image tables (Compile::run).
struct Compiled {
    Compile::Kind kind;
    QString name;               // for messages: "profiles", "lift codes"
    QStringList installation;   // installation table suffixes; the first is compiled row by row
    QStringList image;          // image table suffixes; the first is the kind's own
};

// The records written from one table, each encoded as `record`. The lift
// times (RecordKind::LiftTimes) are no memory record: they go in the
// set-lift-times request after the page is closed.
struct Records {
    QString table;              // "_AXOPRO"; phones and messages straight from "_Phones", "_Msgs"
    RecordKind record;
};

// "Reset now?" after a kind sent on its own.
enum class Reset { No, Always, WhenWritten };

struct Kind {
    QString key;                    // vocabulary key ("PRO"); its word is the caption
    QList<Compile::Kind> compiles;  // in order; none when written straight from installation tables
    QList<Records> writes;          // the configuration records in the order written; none for the users
    bool userList = false;          // the users: erased and written as the user list (pages 2 and 3)
    Reset reset = Reset::No;        // sent on its own; a full send asks after a WhenWritten kind was written
};

// Every kind: the user list first, then the configuration kinds in the
// order of a full configuration send (its last kind closes page 1).
const QList<Kind> &kinds();
// The kind of a key; nullptr when there is none.
const Kind *find(const QString &key);
// The configuration kinds of a full send, in order.
QList<const Kind *> configuration();

// Every compile, in the order of Compile::Kind.
const QList<Compiled> &compiles();
const Compiled &compile(Compile::Kind kind);

// The send kinds: what the wizard sends when it is given the caption of one
// of these keys. It compares L_TABLA, without regard to case, with their
// captions in this order and runs each that matches.
struct SendKind {
    QString key;
    bool users = false;           // CONF_USR: the user list, then the whole configuration
    bool configuration = false;   // CONFIGUR: the whole configuration
    QStringList kinds;            // otherwise these kinds, in order
};
const QList<SendKind> &sendKinds();
// Every send-kind key, in order.
QStringList keys();
// The send kinds whose key's caption (Lang::word) matches `caption`; one
// that sends the same as an earlier match runs once.
QList<const SendKind *> forCaption(const QString &caption);
// The send kind of a key (the command line names keys, not captions).
const SendKind *forKey(const QString &key);

// "Up. AXO" of the installation window: the send kind for the vocabulary
// key of the list shown. It acts only on ACC, APA, PRO, ZON, USR, TIM, HOL,
// PER, IVD, ARE, SCH, LIC, LIF, LTM and SEN; holiday periods and individual
// days (PER, IVD) are sent as HOL. Empty for any other key: nothing is sent
// (relay groups, for one, go only with the whole configuration or from the
// relay editor).
QString upAxoKey(const QString &listKey);

} // namespace SendKinds
