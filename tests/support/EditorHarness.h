#pragma once

#include "editors/EditorRules.h"
#include "support/TestPaths.h"

#include <QMap>
#include <QStringList>

// A fresh installation "Site" with one block "North" (code 1, every
// component) in private folders, and the editing of its tables through an
// editor's rules exactly as `veltrona-cli item` does: set the fields as if
// typed and left, save or delete, then read back the stored row, the
// message the rules showed and the device usage rows. An editor's test is
// then a table of such cases.
class EditorHarness {
public:
    EditorHarness();
    bool isValid() const { return m_ok; }
    QString error() const { return m_error; }
    QString workDir() const { return m_folders.workDir(); }
    const TestFolders &folders() const { return m_folders; }
    EditorContext context() const;

    struct Outcome {
        int result = 0;   // ItemEdit::Result: 0 done, 1 refused, 2 bad input
        QString message;  // what the rules showed (or why the input was bad)
    };
    // TABLE is the catalog name ("Access"); KEY as on the command line ("05,17").
    Outcome add(const QString &table, const QStringList &assignments);
    Outcome set(const QString &table, const QString &key, const QStringList &assignments);
    Outcome remove(const QString &table, const QString &key);

    // The stored row of KEY, field -> text as `item show` prints it ("true",
    // "false", "" for null); empty when there is no such row.
    QMap<QString, QString> row(const QString &table, const QString &key) const;
    // Every row of a table, one line each as `item list` prints it, in key order.
    QStringList rows(const QString &table) const;
    // Device usage rows "DEVICE ITEM WHO", sorted; side "B" relays, "A" sensors.
    QStringList usage(const QString &side) const;

private:
    TestFolders m_folders;
    bool m_ok = false;
    QString m_error;
};
