/*
 * Turns a numeric cell value into the text a spreadsheet shows for a number format code. format()
 * splits the code into semicolon sections and picks the section for positive, negative or zero
 * values. pieces() turns that section into characters marked literal or not. A section with date
 * letters goes to formatDate, which tokenises it and turns the serial value into a date and time.
 * Any other section goes to formatNumber, which first reads the placeholder shape and then places
 * the digits into the pattern. General and the text format "@" go to general(), and builtinFormat
 * supplies the codes behind the fixed format ids.
 */
#include "platform/SpreadsheetCellText.h"

#include <QDate>
#include <QStringList>

#include <cmath>

namespace SpreadsheetCellText {

namespace {

// Splits a format code into its sections at the semicolons that are not
// inside quotes, brackets or after a backslash.
QStringList sections(const QString &code)
{
    QStringList out;
    QString current;
    bool quoted = false;
    int bracket = 0;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        // A backslash and the next character are copied as a pair, so "\;" stays inside the
        // section for pieces() to mark literal. A backslash at the very end is copied as itself.
        if (c == QLatin1Char('\\') && !quoted && i + 1 < code.size()) {
            current += c;
            current += code[++i];
            continue;
        }
        // Inside quotes only the closing quote counts. Brackets are counted, and a stray ']' never
        // takes the count below zero.
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && c == QLatin1Char('['))
            ++bracket;
        else if (!quoted && c == QLatin1Char(']') && bracket > 0)
            --bracket;
        else if (!quoted && bracket == 0 && c == QLatin1Char(';')) {
            // For example "0.00;[Red]-0.00" gives two sections; the bracket stays for pieces() to
            // drop. A code without a semicolon gives one section, and an empty code one empty
            // section.
            out << current;
            current.clear();
            continue;
        }
        current += c;
    }
    out << current;
    return out;
}

// A section with its literal parts marked: the characters of quoted texts
// and escaped characters are literal; bracketed colours, conditions and
// locale marks are dropped; elapsed time marks ([h], [mm], [ss]) are kept.
struct Piece {
    QChar ch;
    bool literal = false;
};

QList<Piece> pieces(const QString &section)
{
    QList<Piece> out;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (c == QLatin1Char('"')) {
            // The quotes themselves are dropped; an unclosed quote makes the rest of the section
            // literal.
            for (++i; i < section.size() && section[i] != QLatin1Char('"'); ++i)
                out.append({section[i], true});
        } else if (c == QLatin1Char('\\') && i + 1 < section.size()) {
            out.append({section[++i], true});
        } else if (c == QLatin1Char('_') && i + 1 < section.size()) {
            ++i;
            out.append({QLatin1Char(' '), true});
        } else if (c == QLatin1Char('*') && i + 1 < section.size()) {
            ++i; // a fill character: nothing in a text rendering
        } else if (c == QLatin1Char('[')) {
            const qsizetype end = section.indexOf(QLatin1Char(']'), i);
            // An unclosed bracket ends the section; nothing after it is kept.
            if (end < 0)
                break;
            const QString inside = section.mid(i + 1, end - i - 1).toLower();
            static const QStringList elapsed = {"h", "hh", "m", "mm", "s", "ss"};
            // Only elapsed-time marks survive, as plain pieces, so that hasDateLetters and
            // dateTokens see them; marks such as "[Red]" or "[<0]" vanish.
            if (elapsed.contains(inside)) {
                out.append({QLatin1Char('['), false});
                for (const QChar e : inside)
                    out.append({e, false});
                out.append({QLatin1Char(']'), false});
            }
            i = end;
        } else {
            out.append({c, false});
        }
    }
    return out;
}

bool hasDateLetters(const QList<Piece> &ps)
{
    // Letters from quoted or escaped text never count, so "0 \"days\"" is not a date, while
    // "mm:ss" and "[h]" are.
    for (const Piece &p : ps) {
        if (p.literal)
            continue;
        const QChar c = p.ch.toLower();
        if (c == QLatin1Char('y') || c == QLatin1Char('m') || c == QLatin1Char('d') || c == QLatin1Char('h')
            || c == QLatin1Char('s'))
            return true;
    }
    return false;
}

// Trimmed and case-insensitive, so " general " matches too.
bool isGeneralSection(const QString &section) { return section.trimmed().compare(QLatin1String("General"), Qt::CaseInsensitive) == 0; }

// --- dates and times --------------------------------------------------------

const char *const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
const char *const kDays[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

struct DateToken {
    enum Kind { Literal, Year, Month, Day, Hour, Minute, Second, Fraction, AmPm, ElapsedH, ElapsedM, ElapsedS } kind;
    // The number of repeated letters, e.g. 2 for "dd" or "[hh]"; 5 for AM/PM and 3 for A/P.
    int length = 0;
    QString text;  // literal text, or the AM/PM spelling
};

QList<DateToken> dateTokens(const QList<Piece> &ps)
{
    QList<DateToken> tokens;
    // Adjacent literal characters merge into one token.
    auto literal = [&tokens](const QString &s) {
        if (!tokens.isEmpty() && tokens.last().kind == DateToken::Literal)
            tokens.last().text += s;
        else
            tokens.append({DateToken::Literal, 0, s});
    };
    qsizetype i = 0;
    // Counts consecutive unquoted copies of the letter, in either case, from i and moves i past
    // them; the branches below rely on this to consume their token.
    auto run = [&](QChar letter) {
        int n = 0;
        while (i < ps.size() && !ps[i].literal && ps[i].ch.toLower() == letter) {
            ++n;
            ++i;
        }
        return n;
    };
    while (i < ps.size()) {
        const Piece p = ps[i];
        if (p.literal) {
            literal(QString(p.ch));
            ++i;
            continue;
        }
        const QChar c = p.ch.toLower();
        if (c == QLatin1Char('[')) {
            QString inside;
            // pieces() kept the mark as '[', letters, ']'; the loop collects the letters and the
            // ++i after it skips the ']'. "[hh]" becomes ElapsedH of length 2.
            for (++i; i < ps.size() && ps[i].ch != QLatin1Char(']'); ++i)
                inside += ps[i].ch.toLower();
            ++i;
            const DateToken::Kind kind = inside.startsWith(QLatin1Char('h'))   ? DateToken::ElapsedH
                                         : inside.startsWith(QLatin1Char('m')) ? DateToken::ElapsedM
                                                                               : DateToken::ElapsedS;
            tokens.append({kind, int(inside.size()), QString()});
        } else if (c == QLatin1Char('y') || c == QLatin1Char('e')) {
            // Each 'e' is one four-digit year token; "yyy" has length 3 and also prints the full
            // year.
            tokens.append({DateToken::Year, c == QLatin1Char('e') ? 4 : run(QLatin1Char('y')), QString()});
            if (c == QLatin1Char('e'))
                ++i;
        } else if (c == QLatin1Char('m')) {
            tokens.append({DateToken::Month, run(QLatin1Char('m')), QString()});
        } else if (c == QLatin1Char('d')) {
            tokens.append({DateToken::Day, run(QLatin1Char('d')), QString()});
        } else if (c == QLatin1Char('h')) {
            tokens.append({DateToken::Hour, run(QLatin1Char('h')), QString()});
        } else if (c == QLatin1Char('s')) {
            tokens.append({DateToken::Second, run(QLatin1Char('s')), QString()});
        } else if (c == QLatin1Char('.') && !tokens.isEmpty()
                   && (tokens.last().kind == DateToken::Second || tokens.last().kind == DateToken::ElapsedS)
                   && i + 1 < ps.size() && ps[i + 1].ch == QLatin1Char('0')) {
            ++i;
            tokens.append({DateToken::Fraction, run(QLatin1Char('0')), QString()});
        } else if (c == QLatin1Char('a')) {
            QString rest;
            // Up to five pieces are compared. "AM/PM" in any case becomes one token and "A/P" a
            // three-character one; text keeps the spelling, whose first letter sets the case of
            // the output. Any other 'a' is literal.
            for (qsizetype k = i; k < ps.size() && k < i + 5; ++k)
                rest += ps[k].ch;
            if (rest.compare(QLatin1String("AM/PM"), Qt::CaseInsensitive) == 0) {
                tokens.append({DateToken::AmPm, 5, rest});
                i += 5;
            } else if (rest.left(3).compare(QLatin1String("A/P"), Qt::CaseInsensitive) == 0) {
                tokens.append({DateToken::AmPm, 3, rest.left(3)});
                i += 3;
            } else {
                literal(QString(p.ch));
                ++i;
            }
        } else if (c == QLatin1Char('g') || c == QLatin1Char('b')) {
            ++i; // era marks of other calendars
        } else {
            literal(QString(p.ch));
            ++i;
        }
    }
    // "m" is minutes right after an hour or right before a second.
    int previous = -1;
    // previous indexes the last non-literal token, so literals in between keep the link: "h:mm"
    // gives Hour, ":", Minute. Only lengths 1 and 2 can become minutes; "mmm" always stays a
    // month.
    for (int k = 0; k < tokens.size(); ++k) {
        DateToken &t = tokens[k];
        if (t.kind == DateToken::Literal)
            continue;
        if (t.kind == DateToken::Month && t.length <= 2) {
            bool minute = previous >= 0
                          && (tokens[previous].kind == DateToken::Hour || tokens[previous].kind == DateToken::ElapsedH);
            // Only the next non-literal token is looked at, so in "m/d h:s" the first m stays a
            // month because a Day follows it.
            for (int n = k + 1; !minute && n < tokens.size(); ++n) {
                if (tokens[n].kind == DateToken::Literal)
                    continue;
                minute = tokens[n].kind == DateToken::Second || tokens[n].kind == DateToken::ElapsedS;
                break;
            }
            if (minute)
                t.kind = DateToken::Minute;
        }
        previous = k;
    }
    return tokens;
}

// Pads to at least two digits, 5 → "05"; larger numbers are not cut.
QString two(qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

QString formatDate(double value, const QList<Piece> &ps, bool date1904)
{
    if (value < 0 || value > 2958465.0) // Excel shows such values as ####
        return general(value);
    const QList<DateToken> tokens = dateTokens(ps);
    int fractionDigits = 0;
    bool twelveHour = false;
    for (const DateToken &t : tokens) {
        if (t.kind == DateToken::Fraction)
            fractionDigits = qMax(fractionDigits, t.length);
        if (t.kind == DateToken::AmPm)
            twelveHour = true;
    }
    // Rounded to the shown precision, as the cell rounds it.
    const double unitsPerDay = 86400.0 * std::pow(10.0, fractionDigits);
    qint64 units = qint64(std::llround(value * unitsPerDay));
    const qint64 perSecond = qint64(std::llround(std::pow(10.0, fractionDigits)));
    const qint64 days = units / qint64(unitsPerDay);
    const qint64 inDay = units % qint64(unitsPerDay);
    // Counted from serial 0 for the elapsed marks: 1.75 under "[h]" gives 151200/3600 = 42.
    const qint64 totalSeconds = units / perSecond;
    const qint64 fraction = inDay % perSecond;
    const qint64 secondOfDay = inDay / perSecond;
    const int hour = int(secondOfDay / 3600), minute = int(secondOfDay / 60 % 60), second = int(secondOfDay % 60);

    // In the 1904 system serial 0 is 1 January 1904. In the 1900 system serial 1 is 1 January
    // 1900; from 61 on the base moves a day earlier because serial 60 is 29 February 1900, which
    // QDate does not have, so 60 and 61 both show 1 March 1900.
    QDate date;
    if (date1904)
        date = QDate(1904, 1, 1).addDays(days);
    else if (days < 61)
        date = QDate(1899, 12, 31).addDays(days); // before the 1900 system's 29 February
    else
        date = QDate(1899, 12, 30).addDays(days);

    QString out;
    for (const DateToken &t : tokens) {
        switch (t.kind) {
        case DateToken::Literal: out += t.text; break;
        // Up to two letters give the last two digits of the year; more give the full year.
        case DateToken::Year: out += t.length <= 2 ? two(date.year() % 100) : QString::number(date.year()); break;
        case DateToken::Month:
            // m gives "3", mm "03", mmm "Mar", mmmm "March", five or more the first letter "M".
            if (t.length == 1)
                out += QString::number(date.month());
            else if (t.length == 2)
                out += two(date.month());
            else if (t.length == 3)
                out += QLatin1String(kMonths[date.month() - 1]).left(3);
            else if (t.length == 4)
                out += QLatin1String(kMonths[date.month() - 1]);
            else
                out += QLatin1String(kMonths[date.month() - 1]).left(1);
            break;
        case DateToken::Day:
            // kDays begins on Monday to match QDate::dayOfWeek(), where 1 is Monday; dddd or
            // longer gives the full name.
            if (t.length == 1)
                out += QString::number(date.day());
            else if (t.length == 2)
                out += two(date.day());
            else if (t.length == 3)
                out += QLatin1String(kDays[date.dayOfWeek() - 1]).left(3);
            else
                out += QLatin1String(kDays[date.dayOfWeek() - 1]);
            break;
        case DateToken::Hour: {
            int h = hour;
            // Twelve-hour clock whenever the section has an AM/PM token: hour 0 shows as 12, 13 as
            // 1.
            if (twelveHour) {
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            out += t.length >= 2 ? two(h) : QString::number(h);
            break;
        }
        case DateToken::Minute: out += t.length >= 2 ? two(minute) : QString::number(minute); break;
        case DateToken::Second: out += t.length >= 2 ? two(second) : QString::number(second); break;
        case DateToken::Fraction:
            // Padded to fractionDigits, then cut to this token's length: 0.047 s under "ss.00"
            // rounds to fraction 5 and shows ".05".
            out += QLatin1Char('.')
                   + QStringLiteral("%1").arg(fraction, fractionDigits, 10, QLatin1Char('0')).left(t.length);
            break;
        case DateToken::AmPm: {
            // The case of the output follows the first letter as written in the format code.
            const bool pm = hour >= 12;
            if (t.length == 5)
                out += t.text.at(0).isLower() ? (pm ? QStringLiteral("pm") : QStringLiteral("am"))
                                               : (pm ? QStringLiteral("PM") : QStringLiteral("AM"));
            else
                out += t.text.at(0).isLower() ? (pm ? QStringLiteral("p") : QStringLiteral("a"))
                                               : (pm ? QStringLiteral("P") : QStringLiteral("A"));
            break;
        }
        // Zero-padded to the mark's length: 1.75 under "[mm]" gives 2520.
        case DateToken::ElapsedH: out += QStringLiteral("%1").arg(totalSeconds / 3600, t.length, 10, QLatin1Char('0')); break;
        case DateToken::ElapsedM: out += QStringLiteral("%1").arg(totalSeconds / 60, t.length, 10, QLatin1Char('0')); break;
        case DateToken::ElapsedS: out += QStringLiteral("%1").arg(totalSeconds, t.length, 10, QLatin1Char('0')); break;
        }
    }
    return out;
}

// --- numbers ---------------------------------------------------------------

bool isPlaceholder(const Piece &p)
{
    return !p.literal && (p.ch == QLatin1Char('0') || p.ch == QLatin1Char('#') || p.ch == QLatin1Char('?'));
}

QString groupThousands(const QString &digits)
{
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        // Commas counted from the right: "1234567" → "1,234,567".
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits[i];
    }
    return out;
}

QString formatNumber(double value, const QList<Piece> &ps, bool withSign)
{
    // The shape of the pattern: placeholders before and after the point,
    // thousands grouping, percent, exponent.
    int intRequired = 0, decimals = 0, decimalsRequired = 0, expDigits = 0;
    bool seenPoint = false, thousands = false, percent = false, scientific = false, anyPlaceholder = false;
    bool expPlus = false;
    // This first pass only reads the shape. "#,##0.00" gives intRequired 1, decimals 2,
    // decimalsRequired 2 and grouping on.
    for (qsizetype i = 0; i < ps.size(); ++i) {
        const Piece &p = ps[i];
        if (p.literal)
            continue;
        if (scientific) {
            // Once past E+ or E-, only the digit places of the exponent are counted.
            if (p.ch == QLatin1Char('0') || p.ch == QLatin1Char('#'))
                ++expDigits;
            continue;
        }
        if (isPlaceholder(p)) {
            anyPlaceholder = true;
            if (seenPoint) {
                ++decimals;
                // decimalsRequired is the position of the last 0 or ? after the point, so "0.0#"
                // requires one decimal and allows two.
                if (p.ch != QLatin1Char('#'))
                    decimalsRequired = decimals;
            } else if (p.ch != QLatin1Char('#')) {
                ++intRequired;
            }
        } else if (p.ch == QLatin1Char('.')) {
            seenPoint = true;
        } else if (p.ch == QLatin1Char(',') && !seenPoint && anyPlaceholder && i + 1 < ps.size() && isPlaceholder(ps[i + 1])) {
            thousands = true;
        } else if (p.ch == QLatin1Char('%')) {
            percent = true;
        } else if ((p.ch == QLatin1Char('E') || p.ch == QLatin1Char('e')) && i + 1 < ps.size()
                   && (ps[i + 1].ch == QLatin1Char('+') || ps[i + 1].ch == QLatin1Char('-'))) {
            scientific = true;
            expPlus = ps[i + 1].ch == QLatin1Char('+');
            ++i;
        } else if (p.ch == QLatin1Char('/')) {
            // A slash outside literal text, as in built-ins 12 and 13, makes the whole value fall
            // back to general text.
            return general(value); // fractions are not drawn as fractions here
        }
    }
    // A section without placeholders shows only its own text: "\"none\"" gives none, whatever the
    // value.
    if (!anyPlaceholder) {
        QString out;
        for (const Piece &p : ps)
            out += p.ch;
        return out;
    }

    // The magnitude is formatted and the sign is added at the end; percent multiplies by 100.
    double v = std::fabs(value) * (percent ? 100.0 : 1.0);
    // withSign is false when the negative section was chosen, since that section draws its own
    // sign or parentheses.
    const bool negative = value < 0 && withSign;
    QString intPart, fracPart, expPart;
    if (scientific) {
        // If rounding the mantissa reaches 10, the exponent goes up: 9.999 under "0.00E+00" gives
        // "10.00", and so 1.00E+01.
        int exponent = v == 0 ? 0 : int(std::floor(std::log10(v)));
        double mantissa = v == 0 ? 0 : v / std::pow(10.0, exponent);
        QString m = QString::number(mantissa, 'f', decimals);
        if (m.startsWith(QLatin1String("10"))) {
            ++exponent;
            m = QString::number(mantissa / 10.0, 'f', decimals);
        }
        intPart = m.section(QLatin1Char('.'), 0, 0);
        fracPart = m.section(QLatin1Char('.'), 1);
        // "-" for negative exponents, "+" only when the pattern wrote E+, and digits padded to the
        // exponent places: 12345 under "0.00E+00" gives 1.23E+04.
        expPart = QStringLiteral("E") + (exponent < 0 ? QStringLiteral("-") : (expPlus ? QStringLiteral("+") : QString()))
                  + QStringLiteral("%1").arg(std::abs(exponent), qMax(expDigits, 1), 10, QLatin1Char('0'));
    } else {
        const QString fixed = QString::number(v, 'f', decimals);
        intPart = fixed.section(QLatin1Char('.'), 0, 0);
        fracPart = fixed.section(QLatin1Char('.'), 1);
    }
    // With no required integer digit a zero integer part disappears: 0.5 under "#.00" gives ".50".
    if (intPart == QLatin1String("0") && intRequired == 0)
        intPart.clear();
    if (intPart.size() < intRequired)
        intPart = QString(intRequired - intPart.size(), QLatin1Char('0')) + intPart;
    if (thousands)
        intPart = groupThousands(intPart);
    // Optional trailing zeros are removed down to decimalsRequired: "0.0#" shows 2.50 as "2.5" and
    // 2.57 as "2.57".
    while (fracPart.size() > decimalsRequired && fracPart.endsWith(QLatin1Char('0')))
        fracPart.chop(1);

    // Literal parts stay where they stand; the digits go where their
    // placeholders begin.
    QString out;
    bool intDone = false, fracDone = false, pointDone = false, inExponent = false;
    // The first placeholder on each side of the point receives all of that side's digits, and
    // later placeholders add nothing. Other characters stay where they stand: 1234.5 under
    // "#,##0.00 \"kg\"" gives "1,234.50 kg".
    for (qsizetype i = 0; i < ps.size(); ++i) {
        const Piece &p = ps[i];
        if (!p.literal && inExponent && (p.ch == QLatin1Char('0') || p.ch == QLatin1Char('#')))
            continue;
        if (isPlaceholder(p)) {
            if (!pointDone && !intDone) {
                out += intPart;
                intDone = true;
            } else if (pointDone && !fracDone) {
                out += fracPart;
                fracDone = true;
            }
            continue;
        }
        if (!p.literal && p.ch == QLatin1Char('.') && !pointDone) {
            if (!intDone) {
                out += intPart;
                intDone = true;
            }
            pointDone = true;
            // "0.##" shows 3 as "3" without the point, while "0." keeps it.
            if (!fracPart.isEmpty() || decimals == 0)
                out += QLatin1Char('.');
            continue;
        }
        if (!p.literal && p.ch == QLatin1Char(',') && !pointDone)
            continue;
        if (!p.literal && (p.ch == QLatin1Char('E') || p.ch == QLatin1Char('e')) && scientific && !inExponent) {
            out += expPart;
            inExponent = true;
            ++i; // the sign of the exponent
            continue;
        }
        out += p.ch;
    }
    if (out.endsWith(QLatin1Char('.')) && decimals > 0 && fracPart.isEmpty())
        out.chop(1);
    // The minus goes in front of everything, literal text included.
    return negative ? QLatin1Char('-') + out : out;
}

} // namespace

QString builtinFormat(int id)
{
    switch (id) {
    case 0: return QStringLiteral("General");
    case 1: return QStringLiteral("0");
    case 2: return QStringLiteral("0.00");
    case 3: return QStringLiteral("#,##0");
    case 4: return QStringLiteral("#,##0.00");
    case 9: return QStringLiteral("0%");
    case 10: return QStringLiteral("0.00%");
    case 11: return QStringLiteral("0.00E+00");
    case 12: return QStringLiteral("# ?/?");
    case 13: return QStringLiteral("# ?\?/?\?");
    // The short date of the program's users: day first.
    case 14: return QStringLiteral("dd/mm/yyyy");
    case 15: return QStringLiteral("d-mmm-yy");
    case 16: return QStringLiteral("d-mmm");
    case 17: return QStringLiteral("mmm-yy");
    case 18: return QStringLiteral("h:mm AM/PM");
    case 19: return QStringLiteral("h:mm:ss AM/PM");
    case 20: return QStringLiteral("h:mm");
    case 21: return QStringLiteral("h:mm:ss");
    case 22: return QStringLiteral("dd/mm/yyyy h:mm");
    case 37: return QStringLiteral("#,##0 ;(#,##0)");
    case 38: return QStringLiteral("#,##0 ;[Red](#,##0)");
    case 39: return QStringLiteral("#,##0.00;(#,##0.00)");
    case 40: return QStringLiteral("#,##0.00;[Red](#,##0.00)");
    case 45: return QStringLiteral("mm:ss");
    case 46: return QStringLiteral("[h]:mm:ss");
    case 47: return QStringLiteral("mmss.0");
    case 48: return QStringLiteral("##0.0E+0");
    case 49: return QStringLiteral("@");
    // Ids not listed give empty text, which format() treats as General.
    default: return QString();
    }
}

bool isDateFormat(const QString &formatCode)
{
    if (formatCode.isEmpty() || isGeneralSection(formatCode))
        return false;
    // Only the first section decides: "0;[Red]mm" is not a date format.
    return hasDateLetters(pieces(sections(formatCode).constFirst()));
}

QString general(double value)
{
    if (std::isnan(value) || std::isinf(value))
        return QString();
    // Whole numbers below 1e15 print without a point, 42.0 as "42"; other values use 15
    // significant digits.
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    QString text = QString::number(value, 'g', 15);
    if (text.contains(QLatin1Char('e'))) {
        // 1.5e+20 → 1.5E+20, as the spreadsheet shows it.
        text.replace(QLatin1Char('e'), QLatin1Char('E'));
    }
    return text;
}

QString format(double value, const QString &formatCode, bool date1904)
{
    if (std::isnan(value) || std::isinf(value))
        return QString();
    // The text format "@" shows a number as General does.
    if (formatCode.isEmpty() || isGeneralSection(formatCode) || formatCode == QLatin1String("@"))
        return general(value);
    const QStringList parts = sections(formatCode);
    QString section = parts.constFirst();
    bool withSign = true;
    // The negative section is used only when it is present and non-empty; it then supplies its own
    // sign: -3 under "0.00;(0.00)" gives "(3.00)". Zero likewise uses a non-empty third section.
    if (value < 0 && parts.size() >= 2 && !parts[1].isEmpty()) {
        section = parts[1];
        withSign = false;
    } else if (value == 0 && parts.size() >= 3 && !parts[2].isEmpty()) {
        section = parts[2];
    }
    if (isGeneralSection(section))
        return withSign ? general(value) : general(std::fabs(value));
    const QList<Piece> ps = pieces(section);
    if (hasDateLetters(ps))
        return formatDate(value, ps, date1904);
    // A "General" inside literal text ("General\" kg\"") keeps its text around it.
    const qsizetype g = section.indexOf(QLatin1String("General"), 0, Qt::CaseInsensitive);
    if (g >= 0) {
        QString out;
        for (const Piece &p : pieces(section.left(g)))
            out += p.ch;
        out += withSign ? general(value) : general(std::fabs(value));
        for (const Piece &p : pieces(section.mid(g + 7)))
            out += p.ch;
        return out;
    }
    return formatNumber(value, ps, withSign);
}

} // namespace SpreadsheetCellText
