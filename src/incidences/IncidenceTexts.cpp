/*
 * Builds one IncidenceTexts by looking up each text once in the current language: the 24 event
 * texts by two-digit key, then the PC-ON and PC-OFF results, the labels and the element prefixes.
 */
#include "incidences/IncidenceTexts.h"

#include "frame/Lang.h"

IncidenceTexts IncidenceTexts::current()
{
    IncidenceTexts t;
    // Keys are zero-padded to two digits. n = 0 gives INCIDENCE_DESC_00 at index 0, which
    // typeText(1) returns, and n = 23 gives INCIDENCE_DESC_23 for typeText(24).
    for (int n = 0; n < kTypeCount; ++n)
        t.types << Lang::message(QStringLiteral("INCIDENCE_DESC_%1").arg(n, 2, 10, QLatin1Char('0')));
    t.pcOn = Lang::message(QStringLiteral("INCIDENCE_DESC_99"));
    t.pcOff = Lang::message(QStringLiteral("INCIDENCE_DESC_98"));
    t.from = Lang::message(QStringLiteral("INC_From"));
    t.code = Lang::message(QStringLiteral("INC_code"));
    t.user = Lang::message(QStringLiteral("INC_user"));
    t.sensor = Lang::message(QStringLiteral("INC_Sensor"));
    t.relay = Lang::message(QStringLiteral("INC_Rele"));
    t.param1 = Lang::message(QStringLiteral("INC_txt_param_1"));
    t.param2 = Lang::message(QStringLiteral("INC_txt_param_2"));
    t.apartment = Lang::word(QStringLiteral("APA"));
    t.sensorWord = Lang::word(QStringLiteral("SEN"));
    t.relayWord = Lang::word(QStringLiteral("REL"));
    t.indoorWord = Lang::word(QStringLiteral("IND"));
    return t;
}
