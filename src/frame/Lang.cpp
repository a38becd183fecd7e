/*
 * Loads language profile files into case-insensitive tables and answers the program's text lookups
 * from them. LangFile reads one file through ProfileFile, storing section names upper-cased and
 * keys lower-cased. Lang keeps a single process-wide LangState: the opened file, an optional
 * shipped file that fills gaps, pointers to the chosen language's tables and a snapshot of the
 * message texts. Lang::open loads the file, selects the language and fills the message table, in
 * that order. The tree helpers swap captions of a text tree between stored vocabulary keys and
 * displayed words.
 */
#include "frame/Lang.h"

#include "platform/Paths.h"
#include "platform/ProfileFile.h"

#include <QDir>
#include <QFileInfo>

#include <functional>

// ---------------------------------------------------------------- LangFile

bool LangFile::load(const QString &path, QString *error)
{
    // Clearing first means a failed load leaves an empty file rather than the previous file's
    // texts; the path is still recorded.
    clear();
    m_path = path;
    ProfileFile profile;
    const bool ok = profile.load(path);
    if (!ok) {
        if (error)
            *error = profile.errorText();
        return false;
    }
    // m_loaded follows the profile's own report of whether the file exists, which is separate from
    // whether load succeeded.
    m_loaded = profile.exists();
    m_sectionNames = profile.sections();
    // Sections whose names differ only in case merge into one table, e.g. [English] and [ENGLISH];
    // a key met again replaces the earlier value, while m_sectionNames keeps every name as
    // written.
    for (const QString &section : m_sectionNames) {
        QHash<QString, QString> &texts = m_sections[section.toUpper()];
        const auto entries = profile.entries(section);
        texts.reserve(entries.size());
        for (const auto &[key, value] : entries)
            texts.insert(key.toLower(), value);
    }
    // Each parse problem becomes a line "path, line N: reason: text"; problems never make the load
    // fail.
    for (const ProfileFile::Problem &p : profile.problems())
        m_problems << QStringLiteral("%1, line %2: %3: %4").arg(path).arg(p.line).arg(p.reason, p.text);
    return true;
}

void LangFile::clear()
{
    m_loaded = false;
    m_path.clear();
    m_sectionNames.clear();
    m_sections.clear();
    m_problems.clear();
}

bool LangFile::hasSection(const QString &section) const
{
    return m_sections.contains(section.toUpper());
}

// The pointer leads into m_sections and stays valid until the next load or clear; null when no
// section matches, case ignored.
const QHash<QString, QString> *LangFile::section(const QString &section) const
{
    const auto s = m_sections.constFind(section.toUpper());
    return s == m_sections.constEnd() ? nullptr : &*s;
}

// E.g. text("english", "Title") looks in section ENGLISH for key "title"; a missing section or key
// yields the fallback.
QString LangFile::text(const QString &section, const QString &key, const QString &fallback) const
{
    const QHash<QString, QString> *texts = this->section(section);
    if (!texts)
        return fallback;
    const auto t = texts->constFind(key.toLower());
    return t == texts->constEnd() ? fallback : *t;
}

// -------------------------------------------------------------------- Lang

namespace {

// One instance, reached through state(), is shared by every static Lang function.
struct LangState {
    LangFile file;
    // The language file shipped with the program, when the open one is a copy
    // of it: a copy made by an older version lacks the texts added since, and
    // those are read from here, while every text the copy has (the
    // installer's own wording included) wins.
    LangFile shipped;
    // The name as last set; it is kept even when the file has no such section.
    QString language = QStringLiteral("ENGLISH");
    // current and shippedCurrent point into tables owned by file and shipped, so every reload or
    // clear of those must be followed by setLanguage or a reset to null, as open and close do.
    const QHash<QString, QString> *current = nullptr; // the language's texts
    const QHash<QString, QString> *shippedCurrent = nullptr;
    // Filled by loadMessages and keyed with the exact spelling used in messageKeys.
    QHash<QString, QString> messages;                  // shared table as loaded
};

LangState &state()
{
    static LangState s;
    return s;
}

} // namespace

// An existing file whose name differs from kFileName only in case is reused; the entryList filter
// narrows the candidates and the compare confirms the match. Otherwise the name is used as
// written.
QString Lang::filePath()
{
    const QString dir = Paths::configDir();
    const QString name = QString::fromLatin1(LangFile::kFileName);
    const QStringList existing = QDir(dir).entryList({name}, QDir::Files);
    for (const QString &candidate : existing)
        if (candidate.compare(name, Qt::CaseInsensitive) == 0)
            return dir + candidate;
    return dir + name;
}

bool Lang::open(const QString &path, const QString &language, QString *error)
{
    LangState &s = state();
    // The result of this load is what open returns, but the language and messages are set either
    // way, so after a failed load every text falls back.
    const bool ok = s.file.load(path, error);
    s.shipped.clear();
    const QString shipped = Paths::shippedLangFile();
    // The shipped file is read only for the config-folder file, and only when it is a different
    // file; the same file reached by two paths has equal canonical paths and is not read twice.
    if (path == filePath() && QFileInfo(shipped).canonicalFilePath() != QFileInfo(path).canonicalFilePath())
        s.shipped.load(shipped);
    // The language must be set before loadMessages, because messages are looked up through the new
    // current tables.
    setLanguage(language);
    loadMessages();
    return ok;
}

// The message table and language name are left as they are, so message() keeps answering with the
// texts of the last open.
void Lang::close()
{
    state().file.clear();
    state().shipped.clear();
    state().current = nullptr;
    state().shippedCurrent = nullptr;
}

const LangFile &Lang::file()
{
    return state().file;
}

// The message table is not refreshed here; loadMessages must follow for message() to reflect the
// new language.
void Lang::setLanguage(const QString &language)
{
    LangState &s = state();
    s.language = language;
    s.current = s.file.section(language);
    s.shippedCurrent = s.shipped.section(language);
}

QString Lang::language()
{
    return state().language;
}

QStringList Lang::languages()
{
    return state().file.sections();
}

QString Lang::text(const QString &key)
{
    return text(key, missing());
}

// The open file's section is searched first, then the shipped one, so a text present in both comes
// from the open file; the key's case is ignored.
QString Lang::text(const QString &key, const QString &fallback)
{
    const LangState &s = state();
    const QString lower = key.toLower();
    for (const QHash<QString, QString> *texts : {s.current, s.shippedCurrent}) {
        if (!texts)
            continue;
        const auto t = texts->constFind(lower);
        if (t != texts->constEnd())
            return *t;
    }
    return fallback;
}

// E.g. lines("HELP", 1, 3) joins HELP1, HELP2 and HELP3 with carriage returns; first greater than
// last gives an empty string, and a missing key contributes missing().
QString Lang::lines(const QString &keyStem, int first, int last)
{
    QStringList parts;
    for (int i = first; i <= last; ++i)
        parts << text(keyStem + QString::number(i));
    return parts.join(QLatin1Char('\r'));
}

// When neither file has a key, an entry with a null fallback gets missing(), the others their
// UTF-8 text.
const QList<Lang::MessageKey> &Lang::messageKeys()
{
    static const QList<MessageKey> keys = {
        // access editor, apartments
        {"F_Accesos_MDelete1", nullptr}, {"F_Accesos_MBeforeP1", nullptr}, {"F_Accesos_MBeforeP2", nullptr},
        {"F_Accesos_MErr", nullptr}, {"F_Accesos_MUsado1", nullptr}, {"F_Accesos_MUsado2", nullptr},
        {"F_Accesos_MUsado3", nullptr}, {"F_Viv_MDelete1", nullptr},
        // wizards
        {"F_Asist00_M1", "Insert name, central unit type and code"}, {"F_Asist01_M1", "Reset now?"},
        // access types
        {"ACCESS_T0", "Audio"}, {"ACCESS_T1", "Audio + Llave bot\u00f3n"}, {"ACCESS_T2", "Audio + Proximidad"},
        {"ACCESS_T3", "Audio + R.F."}, {"ACCESS_T4", "Audio + Video"}, {"ACCESS_T5", "Audio + Video + Llave bot\u00f3n"},
        {"ACCESS_T6", "Audio + Video + Proximidad"}, {"ACCESS_T7", "Audio + Video + R.F."},
        {"ACCESS_T8", "Llave bot\u00f3n"}, {"ACCESS_T9", "Proximidad"}, {"ACCESS_T10", "Teclado"},
        {"ACCESS_T11", "R.F."}, {"ACCESS_T12", "Teclado + Proximidad"}, {"ACCESS_T13", "Teclado + Llave bot\u00f3n"},
        // system profiles
        {"PRF_SYS_120", "Reset Capacity"}, {"PRF_SYS_125", "Superusers no Incidences"}, {"PRF_SYS_126", "Superusers"},
        {"PRF_SYS_127", "No restrictions"}, {"TIPO_DEF_USR", "Defined Profiles"},
        // yes / no
        {"VALOR_ACEP", nullptr}, {"VALOR_NACEP", nullptr},
        // standard captions
        {"STAN_EXIT", nullptr}, {"STAN_OPEN", nullptr}, {"STAN_CLOSE", nullptr}, {"STAN_FILE", nullptr},
        {"STAN_BACK", nullptr}, {"STAN_BACK_H", nullptr}, {"STAN_NEXT", nullptr}, {"STAN_NEXT_H", nullptr},
        {"STAN_NEW", nullptr}, {"STAN_NEW_H", nullptr}, {"STAN_SAVE", nullptr}, {"STAN_SAVE_H", nullptr},
        {"STAN_CANC", nullptr}, {"STAN_CANC_H", nullptr}, {"STAN_DELE", nullptr}, {"STAN_DELE_H", nullptr},
        // state words
        {"STAN_GRUP_ACT", nullptr}, {"STAN_GRUP_NACT", nullptr}, {"STAN_RELE_ACT", nullptr}, {"STAN_RELE_DACT", nullptr},
        {"STAN_UNKNOWN", nullptr}, {"STAN_UNDETERM", nullptr}, {"STAN_GRUP_NDEF", nullptr}, {"STAN_NOTDEFINED", nullptr},
        {"STAN_USED", nullptr}, {"STAN_TIMED", nullptr},
        // connection
        {"PANEL_TEXTO", nullptr}, {"CONECTAD", nullptr}, {"NO_CONECTAD", nullptr}, {"TEXT_CONECT_SYS", nullptr},
        {"TEXT_SENDI_SYS", nullptr}, {"SELEC_BLOCK", nullptr},
        // central unit types
        {"TIPO_INS1", nullptr}, {"TIPO_INS2", nullptr}, {"TIPO_INS3", nullptr},
        // tree words
        {"LTM", nullptr}, {"ACC", nullptr}, {"APA", nullptr}, {"IND", nullptr}, {"GUA", nullptr}, {"SEN", nullptr},
        {"SCH", nullptr}, {"LFT", nullptr}, {"LIC", nullptr}, {"LIF", nullptr}, {"ACT", nullptr}, {"PRO", nullptr},
        {"TIM", nullptr}, {"ARE", nullptr}, {"ZON", nullptr}, {"USR", nullptr}, {"HOL", nullptr}, {"PER", nullptr},
        {"IVD", nullptr}, {"TRD", nullptr}, {"REL", nullptr}, {"DEC", nullptr},
        // incidences
        {"INCIDENCE_DESC_00", nullptr}, {"INCIDENCE_DESC_01", nullptr}, {"INCIDENCE_DESC_02", nullptr},
        {"INCIDENCE_DESC_03", nullptr}, {"INCIDENCE_DESC_04", nullptr}, {"INCIDENCE_DESC_05", nullptr},
        {"INCIDENCE_DESC_06", nullptr}, {"INCIDENCE_DESC_07", nullptr}, {"INCIDENCE_DESC_08", nullptr},
        {"INCIDENCE_DESC_09", nullptr}, {"INCIDENCE_DESC_10", nullptr}, {"INCIDENCE_DESC_11", nullptr},
        {"INCIDENCE_DESC_12", nullptr}, {"INCIDENCE_DESC_13", nullptr}, {"INCIDENCE_DESC_14", nullptr},
        {"INCIDENCE_DESC_15", nullptr}, {"INCIDENCE_DESC_16", nullptr}, {"INCIDENCE_DESC_17", nullptr},
        {"INCIDENCE_DESC_18", nullptr}, {"INCIDENCE_DESC_19", nullptr}, {"INCIDENCE_DESC_20", nullptr},
        {"INCIDENCE_DESC_21", nullptr}, {"INCIDENCE_DESC_22", nullptr}, {"INCIDENCE_DESC_23", nullptr},
        {"INCIDENCE_DESC_98", nullptr}, {"INCIDENCE_DESC_99", nullptr},
        {"INC_txt_param_1", nullptr}, {"INC_txt_param_2", nullptr}, {"INC_From", nullptr}, {"INC_code", nullptr},
        {"INC_user", nullptr}, {"INC_Sensor", nullptr}, {"INC_Rele", nullptr},
        {"INC_EVENTOS_0", nullptr}, {"INC_EVENTOS_1", nullptr}, {"INC_EVENTOS_2", nullptr}, {"INC_EVENTOS_3", nullptr},
        {"F_INCID_ENA00", nullptr}, {"F_INCID_ENA01", nullptr}, {"F_INCID_ENA02", nullptr},
        // others
        {"CONFIGUR", nullptr}, {"STAN_PIS", nullptr}, {"STAN_PHO", nullptr}, {"STAN_MES", nullptr},
        {"CONF_USR", nullptr}, {"ACC_ZON", nullptr}, {"L_MEN_DECISION00", nullptr}, {"L_MEN_DECISION01", nullptr},
    };
    return keys;
}

void Lang::loadMessages()
{
    // The table is built in a local hash and assigned whole.
    QHash<QString, QString> loaded;
    for (const MessageKey &k : messageKeys()) {
        const QString key = QString::fromLatin1(k.key);
        loaded.insert(key, text(key, k.fallback ? QString::fromUtf8(k.fallback) : missing()));
    }
    state().messages = loaded;
}

// The lookup is case-sensitive on the spelling in messageKeys, unlike text(); a key not listed
// there gives missing() even when the language file has it.
QString Lang::message(const QString &key)
{
    return state().messages.value(key, missing());
}

// The tree node kinds; DEC, though in the message list, is not among them.
const QStringList &Lang::vocabularyKeys()
{
    static const QStringList keys = {
        QStringLiteral("ACC"), QStringLiteral("APA"), QStringLiteral("IND"), QStringLiteral("GUA"),
        QStringLiteral("SEN"), QStringLiteral("SCH"), QStringLiteral("LFT"), QStringLiteral("LIC"),
        QStringLiteral("LIF"), QStringLiteral("LTM"), QStringLiteral("ACT"), QStringLiteral("PRO"),
        QStringLiteral("TIM"), QStringLiteral("ARE"), QStringLiteral("ZON"), QStringLiteral("USR"),
        QStringLiteral("HOL"), QStringLiteral("PER"), QStringLiteral("IVD"), QStringLiteral("TRD"),
        QStringLiteral("REL"),
    };
    return keys;
}

// Each vocabulary key maps to its message text as of the last loadMessages.
QHash<QString, QString> Lang::vocabulary()
{
    QHash<QString, QString> words;
    for (const QString &key : vocabularyKeys())
        words.insert(key, message(key));
    return words;
}

// Exact-case match in vocabularyKeys order; when two keys share a word the earlier key is
// returned, so a translate and rebuild may turn one key into another.
QString Lang::keyOfWord(const QString &caption, const QHash<QString, QString> &words)
{
    for (const QString &key : vocabularyKeys())
        if (words.value(key) == caption)
            return key;
    return QString();
}

namespace {

// Applies `map` to every node below level 1 of `tree`.
void mapBelowBlocks(TextTree &node, int level, const std::function<QString(const QString &)> &map)
{
    // Levels 0 (root) and 1 (blocks) keep their captions; in root → block → node, the node at
    // level 2 and all its descendants are mapped.
    if (level >= 2)
        node.caption = map(node.caption);
    for (TextTree &child : node.children)
        mapBelowBlocks(child, level + 1, map);
}

} // namespace

TextTree Lang::translateTree(const TextTree &vocabularyTree, const QHash<QString, QString> &words)
{
    // The input tree is left untouched; the copy is mapped.
    TextTree shown = vocabularyTree;
    // E.g. caption "ACC" with words["ACC"] = "Accesses" is shown as "Accesses"; a caption that is
    // not a vocabulary key stays as it is.
    mapBelowBlocks(shown, 0, [&words](const QString &caption) {
        // Only the tree-node keys are translated; DEC and the other shared
        // keys are not node kinds.
        if (vocabularyKeys().contains(caption) && words.contains(caption))
            return words.value(caption);
        return caption;
    });
    return shown;
}

TextTree Lang::buildVocabularyTree(const TextTree &displayedTree, const QHash<QString, QString> &words)
{
    TextTree stored = displayedTree;
    // The inverse of translateTree: a displayed word goes back to its key, and a caption matching
    // no word is kept, so captions typed by the user survive.
    mapBelowBlocks(stored, 0, [&words](const QString &caption) {
        const QString key = keyOfWord(caption, words);
        return key.isEmpty() ? caption : key;
    });
    return stored;
}
