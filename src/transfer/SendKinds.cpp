/*
 * Describes every kind of data a send handles, in three function-local tables that are built on
 * first use and live for the rest of the program. kinds() lists each data kind with its compiles,
 * its record writes, whether it is the user list and its reset rule. compiles() lists each compile
 * with its installation and image tables. sendKinds() maps each send key to what it sends. The
 * lookups return pointers or references into these tables, and they stay valid because the tables
 * never change.
 */
#include "transfer/SendKinds.h"

#include "frame/Lang.h"

namespace SendKinds {

using C = Compile::Kind;
using R = RecordKind;

const QList<Kind> &kinds()
{
    // Built once; find() and configuration() hand out pointers into it. The order is the send
    // order: USR (the only user-list kind) first, then the configuration kinds, and HOL, the last,
    // closes page 1.
    static const QList<Kind> table{
        {QStringLiteral("USR"), {C::Users}, {}, true},
        {QStringLiteral("PRO"), {C::Profiles}, {{QStringLiteral("_AXOPRO"), R::Profile}}},
        {QStringLiteral("ARE"), {C::Areas}, {{QStringLiteral("_AXOARE"), R::Area}}},
        {QStringLiteral("TIM"), {C::Timetables}, {{QStringLiteral("_AXOTIM"), R::Timetable}}, false, Reset::Always},
        // Licences first, then the lift codes; the lift times follow the close.
        {QStringLiteral("LIC"), {C::LiftCodes, C::LiftLicences},
         {{QStringLiteral("_AXOLIC"), R::LiftLicence}, {QStringLiteral("_AXOCOD"), R::LiftCode},
          {QStringLiteral("_Lift_Time"), R::LiftTimes}}},
        {QStringLiteral("ACC"), {C::AccessPoints}, {{QStringLiteral("_AXOACC"), R::AccessPoint}}},
        {QStringLiteral("ZON"), {C::Zones}, {{QStringLiteral("_AXOZON"), R::Zone}}},
        {QStringLiteral("STAN_PHO"), {}, {{QStringLiteral("_Phones"), R::Phone}}},
        {QStringLiteral("STAN_MES"), {}, {{QStringLiteral("_Msgs"), R::Message}}},
        {QStringLiteral("SEN"), {C::Sensors}, {{QStringLiteral("_AXOSEN"), R::Sensor}}},
        {QStringLiteral("REL"), {C::RelayGroups}, {{QStringLiteral("_AXOREL"), R::RelayGroup}}},
        {QStringLiteral("SCH"), {C::Scheduler}, {{QStringLiteral("_AXOSCH"), R::Scheduler}}},
        {QStringLiteral("HOL"), {C::Holidays},
         {{QStringLiteral("_AXOHL1"), R::HolidayDays}, {QStringLiteral("_AXOHL2"), R::HolidayPeriods}}, false,
         Reset::WhenWritten},
    };
    return table;
}

// The key is trimmed and compared without regard to case, so " pro " finds PRO; the first match in
// table order wins.
const Kind *find(const QString &key)
{
    for (const Kind &k : kinds())
        if (k.key.compare(key.trimmed(), Qt::CaseInsensitive) == 0)
            return &k;
    return nullptr;
}

// Skips only the entry with userList set, so the configuration kinds keep the full-send order of
// kinds().
QList<const Kind *> configuration()
{
    QList<const Kind *> list;
    for (const Kind &k : kinds())
        if (!k.userList)
            list << &k;
    return list;
}

const QList<Compiled> &compiles()
{
    static const QList<Compiled> table{
        {C::Profiles, QStringLiteral("profiles"), {QStringLiteral("_Profiles")}, {QStringLiteral("_AXOPRO")}},
        {C::Areas, QStringLiteral("areas"), {QStringLiteral("_Group_Zones")}, {QStringLiteral("_AXOARE")}},
        {C::Timetables, QStringLiteral("timetables"), {QStringLiteral("_Timetables")}, {QStringLiteral("_AXOTIM")}},
        {C::LiftCodes, QStringLiteral("lift codes"), {QStringLiteral("_Lift_Codes")}, {QStringLiteral("_AXOCOD")}},
        {C::LiftLicences, QStringLiteral("lift licences"), {QStringLiteral("_License")}, {QStringLiteral("_AXOLIC")}},
        {C::AccessPoints, QStringLiteral("access points"), {QStringLiteral("_Access")}, {QStringLiteral("_AXOACC")}},
        {C::Zones, QStringLiteral("zones"), {QStringLiteral("_Zones"), QStringLiteral("_Zones_aux")}, {QStringLiteral("_AXOZON")}},
        {C::Sensors, QStringLiteral("sensors"), {QStringLiteral("_Sensor")}, {QStringLiteral("_AXOSEN")}},
        {C::RelayGroups, QStringLiteral("relay groups"), {QStringLiteral("_Rele")}, {QStringLiteral("_AXOREL")}},
        {C::Scheduler, QStringLiteral("scheduler"), {QStringLiteral("_Scheduler")}, {QStringLiteral("_AXOSCH")}},
        {C::Holidays, QStringLiteral("holidays"), {QStringLiteral("_Hday"), QStringLiteral("_Hper")},
         {QStringLiteral("_AXOHL1"), QStringLiteral("_AXOHL2")}},
        {C::Users, QStringLiteral("users"), {QStringLiteral("_Users")}, {QStringLiteral("_AXOUSR")}},
    };
    return table;
}

// Linear search; a kind with no entry gets the first entry (profiles) instead of an error, so
// callers always receive a valid reference.
const Compiled &compile(Compile::Kind kind)
{
    for (const Compiled &c : compiles())
        if (c.kind == kind)
            return c;
    return compiles().constFirst();
}

const QList<SendKind> &sendKinds()
{
    // Turns a list of C-string keys into the QStringList a SendKind holds.
    auto only = [](std::initializer_list<const char *> keys) {
        QStringList list;
        for (const char *k : keys)
            list << QLatin1String(k);
        return list;
    };
    // Several keys send the same kinds: STAN_PIS and LTM send LIC, LIF and ACC_ZON send ACC, APA
    // sends USR. ACC sends ZON before ACC.
    static const QList<SendKind> table{
        {QStringLiteral("CONF_USR"), true, true, {}},
        {QStringLiteral("CONFIGUR"), false, true, {}},
        {QStringLiteral("ACC"), false, false, only({"ZON", "ACC"})},
        {QStringLiteral("PRO"), false, false, only({"PRO"})},
        {QStringLiteral("ARE"), false, false, only({"ARE"})},
        {QStringLiteral("TIM"), false, false, only({"TIM"})},
        {QStringLiteral("LIC"), false, false, only({"LIC"})},
        {QStringLiteral("STAN_PIS"), false, false, only({"LIC"})},
        {QStringLiteral("LTM"), false, false, only({"LIC"})},
        {QStringLiteral("LIF"), false, false, only({"ACC"})},
        {QStringLiteral("ACC_ZON"), false, false, only({"ACC"})},
        {QStringLiteral("HOL"), false, false, only({"HOL"})},
        {QStringLiteral("ZON"), false, false, only({"ZON"})},
        {QStringLiteral("STAN_PHO"), false, false, only({"STAN_PHO"})},
        {QStringLiteral("STAN_MES"), false, false, only({"STAN_MES"})},
        {QStringLiteral("SEN"), false, false, only({"SEN"})},
        {QStringLiteral("REL"), false, false, only({"REL"})},
        {QStringLiteral("SCH"), false, false, only({"SCH"})},
        {QStringLiteral("USR"), false, false, only({"USR"})},
        {QStringLiteral("APA"), false, false, only({"USR"})},
    };
    return table;
}

// Keeps each key once, in table order, even if a key were listed twice.
QStringList keys()
{
    QStringList list;
    for (const SendKind &s : sendKinds())
        if (!list.contains(s.key))
            list << s.key;
    return list;
}

namespace {
// Two entries are equal when they send the same thing, whatever their keys.
bool sameSend(const SendKind &a, const SendKind &b)
{
    return a.users == b.users && a.configuration == b.configuration && a.kinds == b.kinds;
}
void addOnce(QList<const SendKind *> &list, const SendKind &s)
{
    // Keys that send the same (LIC, STAN_PIS, LTM) run it once.
    for (const SendKind *already : std::as_const(list))
        if (sameSend(*already, s))
            return;
    list << &s;
}
} // namespace

// The caption is trimmed and upper-cased, and so is each key's word in the current language; an
// empty caption matches nothing and returns an empty list. If the words for LIC and LTM both
// match, only the LIC entry is kept, because LTM sends the same and comes later.
QList<const SendKind *> forCaption(const QString &caption)
{
    QList<const SendKind *> list;
    const QString wanted = caption.trimmed().toUpper();
    if (wanted.isEmpty())
        return list;
    for (const SendKind &s : sendKinds())
        if (Lang::word(s.key).trimmed().toUpper() == wanted)
            addOnce(list, s);
    return list;
}

// Same trimmed, case-insensitive match as find(), but over the send kinds.
const SendKind *forKey(const QString &key)
{
    for (const SendKind &s : sendKinds())
        if (s.key.compare(key.trimmed(), Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

// The key is trimmed and upper-cased first: " per " becomes PER and maps to HOL, "lic" gives LIC,
// and REL or any unlisted key gives an empty string.
QString upAxoKey(const QString &listKey)
{
    static const QStringList acting{QStringLiteral("ACC"), QStringLiteral("APA"), QStringLiteral("PRO"), QStringLiteral("ZON"),
                                    QStringLiteral("USR"), QStringLiteral("TIM"), QStringLiteral("HOL"), QStringLiteral("PER"),
                                    QStringLiteral("IVD"), QStringLiteral("ARE"), QStringLiteral("SCH"), QStringLiteral("LIC"),
                                    QStringLiteral("LIF"), QStringLiteral("LTM"), QStringLiteral("SEN")};
    const QString key = listKey.trimmed().toUpper();
    if (!acting.contains(key))
        return QString();
    if (key == QLatin1String("PER") || key == QLatin1String("IVD"))
        return QStringLiteral("HOL");
    return key;
}

} // namespace SendKinds
