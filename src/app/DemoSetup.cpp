#include "app/DemoSetup.h"

#include "app/DemoSetupInstallation.h"
#include "app/Main.h"
#include "frame/Lang.h"
#include "frame/Operators.h"
#include "frame/Settings.h"
#include "platform/Paths.h"
#include "platform/SimulatedPort.h"
#include "sim/SimBus.h"
#include "sim/SimCentralUnit.h"
#include "sim/SimEnrolmentReader.h"
#include "sim/SimIncidenceSource.h"
#include "users/EnrolmentPort.h"

#include <QDateTime>
#include <QDir>
#include <QPointer>
#include <QFileInfo>
#include <QTextStream>
#include <QTimer>

#include <memory>

namespace DemoSetup {

bool prepare(const QString &folder, QString *error)
{
    const QString root = Paths::withSlash(QDir(folder).absolutePath());
    const QString work = root + QStringLiteral("work/");
    if (!QDir().mkpath(work)) {
        if (error)
            *error = QStringLiteral("cannot create the folder %1").arg(work);
        return false;
    }

    const QString settingsPath = Settings::filePath();
    Settings settings;
    const bool firstRun = !QFileInfo::exists(settingsPath);
    if (firstRun) {
        settings.senda = work;
        settings.ports[0] = QStringLiteral("Include");
        settings.portsDesc[0] = QStringLiteral("Simulated BRX bus");
        settings.portsPath[0] = QStringLiteral("sim");
    } else {
        settings.load(settingsPath);
    }

    // The demonstration installation, made once; it becomes the last
    // installation when none was opened yet.
    Lang::open(Lang::filePath(), settings.idioma);
    const bool madeNow = !QFileInfo::exists(work + QLatin1String(kInstallation) + QStringLiteral(".axo"));
    const QString installation = createInstallation(work, error);
    Lang::close();
    if (installation.isEmpty())
        return false;
    if (firstRun || (madeNow && !settings.hasLastInstallation())) {
        settings.ultimaInst = installation;
        if (!settings.save(settingsPath, error))
            return false;
    }

    const QString operatorFile = Operators::filePath(Paths::systemDir());
    int level = -1;
    if (!Operators::checkOperator(QLatin1String(kOperator), QLatin1String(kPassword), &level, operatorFile)) {
        QString why;
        if (Operators::addOperator(operatorFile, QLatin1String(kOperator), QLatin1String(kPassword), 0, &why)
            != Operators::AddResult::Ok) {
            if (error)
                *error = why;
            return false;
        }
        level = 0;
    }
    QTextStream(stdout) << "Veltrona demonstration in " << root << "\n"
                        << "  work folder " << work << "\n"
                        << "  installation " << installation << "\n"
                        << "  login: " << kOperator << "   password: " << kPassword << "   (level " << level << ")\n";
    return true;
}

void attach(TMainForm &)
{
    // The bus behind COM1 ("sim"): three central units at addresses 0, 1
    // and 2, with their factory codes.
    SimBus *bus = SimulatedPort::sharedBus();
    for (int address = 0; address < kCentralUnits; ++address)
        if (!bus->unit(address))
            bus->addUnit(address);
    // After PC-ON the units report an incidence every few seconds.
    if (!bus->findChild<SimIncidenceSource *>()) {
        auto *source = new SimIncidenceSource(bus, bus);
        source->start(kIncidenceEveryMs);
    }
    // The enrolment reader on the same bus presents a card a moment after
    // a card read starts listening and again every few seconds while it
    // listens (a new card number each time), so the new-user wizard and
    // the batch enrolment can be tried without a reader.
    if (!bus->findChild<QTimer *>(QStringLiteral("DemoCards"))) {
        auto *cards = new QTimer(bus);
        cards->setObjectName(QStringLiteral("DemoCards"));
        cards->setInterval(kCardEveryMs);
        auto next = std::make_shared<quint32>(quint32(QDateTime::currentSecsSinceEpoch()) & 0xFFFFFFu);
        QObject::connect(cards, &QTimer::timeout, bus, [bus, next] {
            bus->enrolmentReader()->presentCard(
                QStringLiteral("00%1").arg((*next)++, 8, 16, QLatin1Char('0')).toUpper());
        });
        EnrolmentPort::setListeningHook([cards = QPointer<QTimer>(cards)](bool listening) {
            if (!cards)
                return;
            if (listening)
                cards->start();
            else
                cards->stop();
        });
    }
    QTextStream out(stdout);
    out << "  COM1: simulated BRX bus with " << kCentralUnits << " central units (addresses 0-" << kCentralUnits - 1
        << "), programming code " << QString::fromLatin1(SimCentralUnit::factoryCode(SimCentralUnit::ProgrammingCode)).trimmed()
        << ", incidence password " << QString::fromLatin1(SimCentralUnit::factoryCode(SimCentralUnit::IncidenceCode)).trimmed()
        << "\n"
        << "  enrolment reader on the same bus: a card every " << kCardEveryMs / 1000.0
        << " s while a card read waits\n";
}

} // namespace DemoSetup
