/*
 * Turns the naming rules into messages for the operator. Each check returns an empty string for an
 * acceptable name or folder, and a message otherwise. Characters are tested before length, so an
 * empty or badly formed name is reported as such even when it is also too long.
 */
#include "store/SafeName.h"

#include "store/StoreTexts.h"

namespace {

QString badCharacters(const QString &name)
{
    return StoreTexts::text("STORE_NAME_CHARS",
                            QStringLiteral("The name holds a character that cannot be used: / \\ \" ' @, a control "
                                           "character or a character outside the single-byte set."))
        + QStringLiteral(" (") + name + QLatin1Char(')');
}

// Refuses control codes below 0x20, the range 0x7F..0x9F, anything above 0xFF (not a single byte),
// both path separators, both quotes and '@'. Letters such as 'é' (0xE9) pass.
bool refusedCharacter(char16_t u)
{
    return u < 0x20 || (u >= 0x7F && u < 0xA0) || u > 0xFF || u == u'/' || u == u'\\' || u == u'"' || u == u'\''
           || u == 0x40;
}

QString checkCharacters(const QString &name)
{
    if (name.isEmpty())
        return StoreTexts::text("STORE_NAME_EMPTY", QStringLiteral("A name is required."));
    if (!SafeName::hasSafeCharacters(name))
        return badCharacters(name);
    return QString();
}

QString tooLong(int maxLength)
{
    return StoreTexts::text("STORE_NAME_LONG", QStringLiteral("The name is too long. Maximum characters:"))
           + QLatin1Char(' ') + QString::number(maxLength);
}

} // namespace

namespace SafeName {

bool hasSafeCharacters(const QString &text)
{
    // "." and ".." name folders, not files.
    if (text.isEmpty() || text == QLatin1String(".") || text == QLatin1String(".."))
        return false;
    for (const QChar c : text)
        if (refusedCharacter(c.unicode()))
            return false;
    return true;
}

QString checkInstallationName(const QString &name)
{
    if (const QString problem = checkCharacters(name); !problem.isEmpty())
        return problem;
    // The limit is on N, but the message quotes the file limit. A 20-character N fails because N +
    // ".axo" would be 24 characters, over 23.
    if (name.size() > kInstallationNameMax)
        return StoreTexts::text("STORE_INST_NAME_LONG",
                                QStringLiteral("The installation file name (with \".axo\") is too long. Maximum characters:"))
               + QLatin1Char(' ') + QString::number(kInstallationFileMax);
    return QString();
}

QString checkBlockName(const QString &name)
{
    if (const QString problem = checkCharacters(name); !problem.isEmpty())
        return problem;
    if (name.size() > kBlockNameMax)
        return tooLong(kBlockNameMax);
    return QString();
}

// Every character must be at most 0xFF, and the whole folder, trailing '/' included, must be at
// most 100 characters. A 101-character folder is refused with the folder appended to the message.
QString checkWorkFolder(const QString &folder)
{
    bool singleByte = true;
    for (const QChar c : folder)
        singleByte = singleByte && c.unicode() <= 0xFF;
    if (singleByte && folder.size() <= kWorkFolderMax)
        return QString();
    return StoreTexts::text("STORE_FOLDER_UNFIT",
                            QStringLiteral("The work folder does not fit the block records: use a folder of at most "
                                           "100 single-byte characters."))
           + QLatin1Char(' ') + folder;
}

} // namespace SafeName
