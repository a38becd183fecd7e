#pragma once

#include <QString>
#include <QStringList>

// The words an incidence is decoded into: the 24 event texts, the PC-ON and
// PC-OFF result texts, the labels placed between the parameters and the
// element prefixes. Read once from the language's shared texts so that
// decoding does no lookups of its own.
struct IncidenceTexts {
    static constexpr int kTypeCount = 24;

    QStringList types;   // type n (1..24) at index n - 1
    QString pcOn;        // INCIDENCE_DESC_99
    QString pcOff;       // INCIDENCE_DESC_98
    QString from;        // INC_From
    QString code;        // INC_code
    QString user;        // INC_user
    QString sensor;      // INC_Sensor
    QString relay;       // INC_Rele
    QString param1;      // INC_txt_param_1
    QString param2;      // INC_txt_param_2
    QString apartment;   // APA
    QString sensorWord;  // SEN
    QString relayWord;   // REL
    QString indoorWord;  // IND

    // The texts of the current language (its shared message table).
    static IncidenceTexts current();

    // The event text of a type; "???" outside 1..24.
    QString typeText(int type) const
    {
        return type >= 1 && type <= types.size() ? types.at(type - 1) : QStringLiteral("???");
    }
};
