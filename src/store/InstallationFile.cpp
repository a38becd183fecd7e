/*
 * Reads and rewrites an installation's block file as a flat run of fixed-size BlockRecord entries.
 * Every read goes through readRaw, which refuses the whole file when its size or any one record
 * fails isSound. Lookups, counts and changes therefore see either every record or an error.
 * Changes read the current records, edit them in memory and pass the whole byte image to
 * AtomicFile::write. As a result, append and the replacing methods throw before writing anything
 * when the file is missing or damaged.
 */
#include "store/InstallationFile.h"

#include "store/AtomicFile.h"
#include "store/SafeName.h"
#include "store/StoreError.h"
#include "store/StoreTexts.h"
#include "store/engine/TableFamily.h"

#include <QFile>
#include <QFileInfo>

namespace {

// A record as this program writes it: a name of acceptable characters
// followed only by padding, a central unit code 0..63 and a known central
// unit type (when the language file gives the type texts).
bool isSound(const BlockRecord &record)
{
    // The name field passes when it has no padding byte, or when everything from its first padding
    // byte to the end is padding; a field holding padding and then another character is refused.
    const QByteArray nameField = record.nameField();
    const qsizetype end = nameField.indexOf(BlockRecord::kPad);
    if (end >= 0 && nameField.mid(end) != QByteArray(nameField.size() - end, BlockRecord::kPad))
        return false;
    if (!SafeName::hasSafeCharacters(record.name()))
        return false;
    if (record.code() < 0 || record.code() > 63)
        return false;
    // The type check applies only when the language file supplies type texts; without them any
    // type text passes, and with them a text that blockTypeOf maps to 0 is refused.
    return !StoreTexts::blockTypesKnown() || StoreTexts::blockTypeOf(record.text(BlockRecord::TypeText)) != 0;
}

} // namespace

InstallationFile::InstallationFile(const QString &folder, const QString &installation)
    : m_folder(folder), m_installation(installation), m_path(pathOf(folder, installation))
{
    // An installation file spelt "N.AXO" is the file of installation N too.
    if (!QFileInfo::exists(m_path)) {
        // Only when the computed path is absent is TableFiles::resolve asked for another spelling
        // in the same folder, and its answer is kept only if a file exists there; otherwise m_path
        // keeps the computed spelling, which create() then uses.
        const QString found = TableFiles::resolve(QFileInfo(m_path).path(), QFileInfo(m_path).fileName());
        if (QFileInfo::exists(found))
            m_path = found;
    }
}

QString InstallationFile::pathOf(const QString &folder, const QString &installation)
{
    // Example: folder "C:/work" and installation "N" give "C:/work/N.axo"; a folder already ending
    // in '/' gets no second slash, and an empty folder gives the bare "N.axo".
    QString f = folder;
    if (!f.isEmpty() && !f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('/');
    return f + installation + QStringLiteral(".axo");
}

// False for a directory of that name as well as for a missing path.
bool InstallationFile::exists() const { return QFileInfo(m_path).isFile(); }

QByteArray InstallationFile::readRaw() const
{
    QFile file(m_path);
    // A missing file fails here, so every reader and every changing method throws for an
    // installation that has no file.
    if (!file.open(QIODevice::ReadOnly))
        throw StoreError(StoreTexts::text("STORE_AXO_UNREADABLE", QStringLiteral("Cannot read the installation file"))
                         + QLatin1Char(' ') + m_path + QStringLiteral(": ") + file.errorString());
    const QByteArray data = file.readAll();
    // Example: a file of two whole records plus ten stray bytes is refused as a whole here, before
    // any record is examined.
    if (data.size() % BlockRecord::kSize != 0)
        throw StoreError(StoreTexts::text("STORE_AXO_DAMAGED",
                                          QStringLiteral("The installation file is damaged (its size is not a whole "
                                                         "number of block records):"))
                         + QLatin1Char(' ') + m_path);
    // Record numbers in the message start at 1: the record at offset 2 * kSize is reported as
    // number 3. The first unsound record stops the read.
    for (qsizetype at = 0; at < data.size(); at += BlockRecord::kSize)
        if (!isSound(BlockRecord::fromBytes(data.mid(at, BlockRecord::kSize))))
            throw StoreError(StoreTexts::text("STORE_AXO_RECORD_DAMAGED",
                                              QStringLiteral("The installation file is damaged at block record number"))
                             + QLatin1Char(' ') + QString::number(at / BlockRecord::kSize + 1) + QStringLiteral(": ")
                             + m_path);
    return data;
}

QList<BlockRecord> InstallationFile::readBlocks() const
{
    const QByteArray data = readRaw();
    QList<BlockRecord> records;
    records.reserve(data.size() / BlockRecord::kSize);
    for (qsizetype at = 0; at < data.size(); at += BlockRecord::kSize)
        records.append(BlockRecord::fromBytes(data.mid(at, BlockRecord::kSize)));
    return records;
}

QString InstallationFile::countBlocks() const
{
    try {
        // Any StoreError from readRaw, whether the file is missing, unreadable or damaged, yields
        // "0", so this result cannot tell an empty file from one that failed.
        return QString::number(readRaw().size() / BlockRecord::kSize);
    } catch (const StoreError &) {
        return QStringLiteral("0");
    }
}

bool InstallationFile::blockExists(const QString &block) const
{
    // Case-insensitive, unlike blockRecord: with a stored record "Boiler", blockExists("BOILER")
    // is true while blockRecord("BOILER") finds nothing.
    for (const BlockRecord &record : readBlocks())
        if (record.name().compare(block, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

std::optional<BlockRecord> InstallationFile::blockRecord(const QString &block) const
{
    for (const BlockRecord &record : readBlocks())
        if (record.name() == block)
            return record;
    return std::nullopt;
}

std::optional<qint32> InstallationFile::blockCode(const QString &block) const
{
    if (const auto record = blockRecord(block))
        return record->code();
    return std::nullopt;
}

int InstallationFile::blockType(const QString &block) const
{
    // The first case-insensitive match decides; a type text that blockTypeOf does not recognise
    // also gives 0.
    for (const BlockRecord &record : readBlocks())
        if (record.name().compare(block, Qt::CaseInsensitive) == 0)
            return StoreTexts::blockTypeOf(record.text(BlockRecord::TypeText));
    return 0;
}

std::optional<BlockRecord> InstallationFile::findBlockRecord(const QString &name, qint32 code) const
{
    for (const BlockRecord &record : readBlocks())
        if (record.name().left(16) == name && record.code() == code)
            return record;
    return std::nullopt;
}

// The empty byte array replaces any existing file, leaving zero records.
void InstallationFile::create() const { AtomicFile::write(m_path, QByteArray()); }

void InstallationFile::append(const BlockRecord &record) const { append(QList<BlockRecord>{record}); }

void InstallationFile::append(const QList<BlockRecord> &records) const
{
    // The existing file is read and checked first, so appending to a missing or damaged file
    // throws and writes nothing; the new records follow the old ones in list order.
    QByteArray data = readRaw();
    for (const BlockRecord &record : records)
        data += record.bytes();
    AtomicFile::write(m_path, data);
}

int InstallationFile::saveBlockValues(const BlockRecord &current, const BlockRecord &rebuilt) const
{
    QList<BlockRecord> records = readBlocks();
    int replaced = 0;
    for (BlockRecord &record : records) {
        // The whole name field, padding included, is compared together with the code, and every
        // match is replaced, not just the first.
        if (record.nameField() == current.nameField() && record.code() == current.code()) {
            record = rebuilt;
            ++replaced;
        }
    }
    // No match leaves the file untouched and returns 0.
    if (replaced > 0)
        writeBlocks(records);
    return replaced;
}

int InstallationFile::removeBlock(const QString &block) const
{
    QList<BlockRecord> records = readBlocks();
    // Exact, case-sensitive match; removeIf returns the number of records dropped.
    const qsizetype removed = records.removeIf([&](const BlockRecord &r) { return r.name() == block; });
    if (removed > 0)
        writeBlocks(records);
    return int(removed);
}

void InstallationFile::writeBlocks(const QList<BlockRecord> &records) const
{
    QByteArray data;
    data.reserve(records.size() * BlockRecord::kSize);
    for (const BlockRecord &record : records)
        data += record.bytes();
    AtomicFile::write(m_path, data);
}
