// veltrona-cli: incidence registering (monitor), the download of stored
// incidences (download) and the incidence log tables (log show, log export).
#include "cli/CliCommand.h"

#include "cli/StoreCli.h"
#include "frame/Settings.h"
#include "incidences/IncidenceLogView.h"
#include "incidences/IncidenceMonitor.h"
#include "incidences/MailConfig.h"
#include "link/CuCommands.h"
#include "link/CuTest.h"
#include "link/InstallationConnection.h"
#include "link/Link.h"
#include "link/LinkConfig.h"
#include "platform/Paths.h"
#include "platform/SimulatedPort.h"
#include "platform/Spreadsheet.h"
#include "sim/SimBus.h"
#include "store/InstallationFile.h"
#include "store/StoreError.h"
#include "store/engine/EngineError.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <unistd.h>

namespace {

// Zero-pads a unit number to two digits: 5 gives "05", 12 stays "12".
QString two(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// What monitor and download share: the installation, its blocks, the
// settings and the link on the installation's port.
struct IncidenceCli {
    QString folder;
    QString installation;
    // Block name by central unit number.
    QHash<int, QString> blocks;
    // Each unit's trimmed registering code, used as the default incidence password.
    QHash<int, QString> registeringCodes;
    // Unit numbers in block order, used for the presence test and the simulated bus.
    QList<int> cus;
    Settings settings;
    Link link;
    CuCommands commands{link};

    // Same port rules as the transfer session, but over all blocks of the installation. Returns
    // Cli::Ok or the exit code, with the message on err.
    int prepare(Cli::Context &ctx, const QString &axo, const QString &port)
    {
        if (!QFileInfo::exists(axo)) {
            ctx.err << "no installation file " << axo << "\n";
            return Cli::BadInput;
        }
        if (!StoreCli::prepare(ctx))
            return Cli::Failed;
        const StoreCli::InstallationPath where = StoreCli::split(axo);
        folder = where.folder;
        installation = where.name;
        try {
            for (const BlockRecord &b : InstallationFile(folder, installation).readBlocks()) {
                // Codes outside 0 to 63 are skipped, and on a repeated code only the first block
                // is kept, so the two maps and cus hold one entry per unit. For example, blocks
                // coded 3, 3 and 70 yield only the first 3.
                if (b.code() < 0 || b.code() > 63 || blocks.contains(b.code()))
                    continue;
                blocks.insert(b.code(), b.name());
                registeringCodes.insert(b.code(), b.text(BlockRecord::RegisteringCode).trimmed());
                cus << b.code();
            }
        } catch (const StoreError &e) {
            ctx.err << e.text() << "\n";
            return Cli::Failed;
        }
        settings.load();
        for (const QString &w : settings.warnings())
            ctx.err << "settings: " << w << "\n";
        LinkSettings &s = link.settings();
        LinkConfig::apply(settings, s);
        QString portName = port;
        if (portName.isEmpty()) {
            // The installation's own port, else the settings' system port.
            try {
                // A missing or unreadable port table is ignored, and the settings' system port is
                // the fallback.
                portName = InstallationConnection::readPort(folder, installation);
            } catch (const EngineError &) {
            }
            if (portName.isEmpty())
                portName = settings.sysPort;
        }
        s.Sys_Port = portName;
        // On the simulated device, every unit of the installation is put on the shared bus.
        if (s.devicePath(portName) == QLatin1String("sim"))
            for (int cu : std::as_const(cus))
                SimulatedPort::sharedBus()->addUnit(cu);
        commands.setInstallationName(installation);
        // Each unit's block name is given to the command set.
        for (auto it = blocks.cbegin(); it != blocks.cend(); ++it)
            commands.cu(it.key()).name = it.value();
        return Cli::Ok;
    }

    // The password of 'N': given, else the registering code of the block.
    void setPassword(const QString &given, int cu)
    {
        // The default marker from takeOption means no password was given. A given one wins;
        // otherwise the unit's registering code is used, or an empty string when cu has no block,
        // since that is QHash::value's default.
        commands.setIncidencePassword(given != QLatin1String("\x01") ? given : registeringCodes.value(cu));
    }

    // The monitor on this installation, registering with `present`.
    std::unique_ptr<IncidenceMonitor> monitor(const QList<int> &present)
    {
        // The caller owns the monitor it gets, set up with the installation, the system folder,
        // the block names, the units treated as present and the mail settings taken from the
        // loaded settings.
        auto m = std::make_unique<IncidenceMonitor>(link, commands);
        m->setInstallation(folder, Paths::systemDir(), installation, blocks);
        m->setPresent(present);
        m->setMailSettings(mailSettingsFrom(settings));
        return m;
    }
};

// Accepts only whole numbers from 0 to 63. An empty text fails too, which makes --cu required for
// download. On failure *cu is untouched, so the caller's -1 stays.
bool parseCu(const QString &text, int *cu)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || n < 0 || n > 63)
        return false;
    *cu = n;
    return true;
}

// The lines of the command's output.
class Printer {
public:
    // Writes tab-separated lines after a header, or, with json, one compact JSON object per line
    // and no header.
    Printer(Cli::Context &ctx, bool json) : m_ctx(ctx), m_json(json) {}

    void header()
    {
        if (!m_json)
            m_ctx.out << "DateTime\tEvent\tInfo\tDesc" << Qt::endl;
    }

    // In JSON, the raw fields are paired by position, names() with fields.values(). The decoded
    // columns follow, and orden goes under "Orden".
    void incidence(const DecodedIncidence &d, qint64 orden)
    {
        if (!m_json) {
            m_ctx.out << d.dateTime << '\t' << d.event << '\t' << d.info << '\t' << d.desc << Qt::endl;
            return;
        }
        QJsonObject o;
        const QStringList names = IncidenceFields::names();
        const QStringList values = d.fields.values();
        for (int i = 0; i < names.size(); ++i)
            o.insert(names[i], values[i]);
        o.insert(QStringLiteral("CU"), d.cu);
        o.insert(QStringLiteral("DateTime"), d.dateTime);
        o.insert(QStringLiteral("Event"), d.event);
        o.insert(QStringLiteral("Info"), d.info);
        o.insert(QStringLiteral("Desc"), d.desc);
        o.insert(QStringLiteral("Orden"), orden);
        m_ctx.out << QJsonDocument(o).toJson(QJsonDocument::Compact) << Qt::endl;
    }

    void warning(const Warning &w)
    {
        if (!m_json) {
            // The recipient column is filled only for a warning that was mailed.
            m_ctx.out << "WARNING\t" << w.message << '\t' << w.line << '\t' << (w.email ? w.recipient : QString()) << Qt::endl;
            return;
        }
        QJsonObject o;
        o.insert(QStringLiteral("Warning"), w.message);
        o.insert(QStringLiteral("Line"), w.line);
        o.insert(QStringLiteral("Kind"), w.kind);
        o.insert(QStringLiteral("Orden"), w.logRow);
        o.insert(QStringLiteral("Email"), w.email ? w.recipient : QString());
        m_ctx.out << QJsonDocument(o).toJson(QJsonDocument::Compact) << Qt::endl;
    }

    // Incidences and warnings go to out, while PC-ON/PC-OFF results and problems go to err. The
    // lambdas capture this, so the Printer must stay alive for as long as the monitor can emit.
    void attach(IncidenceMonitor &monitor)
    {
        QObject::connect(&monitor, &IncidenceMonitor::incidenceLogged, [this](const DecodedIncidence &d, qint64 orden) {
            incidence(d, orden);
        });
        QObject::connect(&monitor, &IncidenceMonitor::warningFired, [this](const Warning &w) { warning(w); });
        QObject::connect(&monitor, &IncidenceMonitor::rowAdded, [this](const IncidenceRow &r) {
            // The PC-ON and PC-OFF results are told, not listed.
            if (r.icon == IncidenceRow::kIconOk || r.icon == IncidenceRow::kIconFailed)
                m_ctx.err << r.event << ' ' << r.info << Qt::endl;
        });
        QObject::connect(&monitor, &IncidenceMonitor::problem, [this](const QString &p) { m_ctx.err << p << Qt::endl; });
    }

private:
    Cli::Context &m_ctx;
    bool m_json;
};

// SIGINT and SIGTERM end the wait of `loop` (a pipe turns the signal into
// an event of the loop).
int g_stopPipe[2] = {-1, -1};

void onStopSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_stopPipe[1], &c, 1);
}

// Scoped stop handling: the constructor installs the handlers and the notifier, and the destructor
// undoes both. If pipe() fails, nothing is installed and only the loop's own exit ends the wait.
class StopSignals {
public:
    explicit StopSignals(QEventLoop &loop)
    {
        if (::pipe(g_stopPipe) != 0)
            return;
        struct sigaction sa {};
        sa.sa_handler = onStopSignal;
        sigemptyset(&sa.sa_mask);
        // SA_RESTART resumes system calls that the signal interrupts, instead of failing them with
        // EINTR.
        sa.sa_flags = SA_RESTART;
        // The previous actions are saved so the destructor can put them back.
        sigaction(SIGINT, &sa, &m_oldInt);
        sigaction(SIGTERM, &sa, &m_oldTerm);
        m_notifier = new QSocketNotifier(g_stopPipe[0], QSocketNotifier::Read);
        QObject::connect(m_notifier, &QSocketNotifier::activated, &loop, [&loop] {
            char c = 0;
            // Reading the byte drains the pipe, so the notifier does not fire again for the same
            // signal.
            [[maybe_unused]] const ssize_t n = ::read(g_stopPipe[0], &c, 1);
            loop.quit();
        });
    }
    ~StopSignals()
    {
        delete m_notifier;
        sigaction(SIGINT, &m_oldInt, nullptr);
        sigaction(SIGTERM, &m_oldTerm, nullptr);
        // Both ends are closed and reset to -1, so a later StopSignals starts from a fresh pipe.
        for (int &fd : g_stopPipe)
            if (fd >= 0) {
                ::close(fd);
                fd = -1;
            }
    }

private:
    QSocketNotifier *m_notifier = nullptr;
    struct sigaction m_oldInt {};
    struct sigaction m_oldTerm {};
};

int monitor(Cli::Context &ctx)
{
    QStringList &args = ctx.args;
    const QString port = Cli::takeOption(args, QStringLiteral("port"));
    const QString cuText = Cli::takeOption(args, QStringLiteral("cu"));
    // The default marker lets setPassword() tell a password that was not given from one that was.
    const QString password = Cli::takeOption(args, QStringLiteral("password"), QStringLiteral("\x01"));
    const QString durationText = Cli::takeOption(args, QStringLiteral("duration"));
    const bool json = Cli::takeFlag(args, QStringLiteral("json"));
    if (args.size() != 1 || args[0].startsWith(QLatin1String("--"))) {
        ctx.err << "expected INSTALLATION.axo" << (args.isEmpty() ? QString() : QStringLiteral(", got: ") + args.join(QLatin1Char(' ')))
                << "\n";
        return Cli::BadInput;
    }
    int cu = -1;
    if (!cuText.isEmpty() && !parseCu(cuText, &cu)) {
        ctx.err << "--cu: a CU number 0 to 63 expected\n";
        return Cli::BadInput;
    }
    // -1 means no time limit, so only a signal ends the loop. A duration is turned into
    // milliseconds for the timer, so 2.5 seconds becomes 2500 ms.
    double duration = -1;
    if (!durationText.isEmpty()) {
        bool ok = false;
        duration = durationText.toDouble(&ok);
        if (!ok || duration <= 0 || duration > 1e7) {
            ctx.err << "--duration: a number of seconds above 0 expected\n";
            return Cli::BadInput;
        }
    }
    IncidenceCli cli;
    if (const int rc = cli.prepare(ctx, args[0], port))
        return rc;
    // An installation without a block in the 0 to 63 range has nothing to register with.
    if (cli.blocks.isEmpty()) {
        ctx.err << "the installation has no blocks\n";
        return Cli::Failed;
    }
    // --cu must name a unit that one of the installation's blocks is on.
    if (cu >= 0 && !cli.blocks.contains(cu)) {
        ctx.err << "no block of the installation is on central unit " << two(cu) << "\n";
        return Cli::BadInput;
    }

    // The units that answer are the ones registered with (or the one asked for).
    QList<int> present;
    // With --cu, that unit is marked detected without a test. Otherwise every unit is tested, each
    // result goes to err, and only the units that answer are kept.
    if (cu >= 0) {
        present << cu;
        cli.commands.setDetected(cu, true);
    } else {
        CuTest test(cli.link, cli.commands);
        QString message;
        if (!test.open(&message)) {
            ctx.err << message << "\n";
            return Cli::Failed;
        }
        for (const CuTest::Result &r : test.testCus(cli.cus)) {
            ctx.err << "CU " << two(r.cu) << ' ' << cli.blocks.value(r.cu) << (r.answered ? ": present" : ": no answer") << Qt::endl;
            if (r.answered)
                present << r.cu;
        }
        test.close();
        if (present.isEmpty()) {
            ctx.err << "no central unit of the installation answers\n";
            return Cli::Failed;
        }
    }
    // The password follows the first present unit: the one asked for, or else the first that
    // answered in block order. For example, if units 2 and 5 answer, unit 2's registering code is
    // used.
    cli.setPassword(password, present.first());

    const std::unique_ptr<IncidenceMonitor> registering = cli.monitor(present);
    IncidenceMonitor &monitor = *registering;
    Printer printer(ctx, json);
    printer.attach(monitor);
    printer.header();

    QString why;
    // pcOn() is given -1 when no --cu was set. A refusal ends the command with its reason.
    if (!monitor.pcOn(cu, &why)) {
        ctx.err << why << "\n";
        return Cli::Failed;
    }
    ctx.err << "registering into " << monitor.log().filePath() << Qt::endl;
    {
        QEventLoop loop;
        StopSignals stopSignals(loop);
        QTimer end;
        if (duration > 0) {
            end.setSingleShot(true);
            QObject::connect(&end, &QTimer::timeout, &loop, &QEventLoop::quit);
            end.start(int(duration * 1000));
        }
        loop.exec();
    }
    monitor.stop();
    // After the stop, pending warning e-mails get up to 120000 ms (two minutes). Mails still
    // unsent only produce a warning, and the exit stays Cli::Ok.
    if (monitor.mailer().pending() > 0 && !monitor.mailer().waitUntilIdle(120000))
        ctx.err << "warning e-mails still unsent at the end\n";
    return Cli::Ok;
}

int download(Cli::Context &ctx)
{
    QStringList &args = ctx.args;
    const QString port = Cli::takeOption(args, QStringLiteral("port"));
    const QString cuText = Cli::takeOption(args, QStringLiteral("cu"));
    const QString password = Cli::takeOption(args, QStringLiteral("password"), QStringLiteral("\x01"));
    const bool json = Cli::takeFlag(args, QStringLiteral("json"));
    // Only the installation path may remain once the options are taken.
    if (args.size() != 1 || args[0].startsWith(QLatin1String("--"))) {
        ctx.err << "expected INSTALLATION.axo --cu N\n";
        return Cli::BadInput;
    }
    int cu = -1;
    if (!parseCu(cuText, &cu)) {
        ctx.err << "--cu: a CU number 0 to 63 expected\n";
        return Cli::BadInput;
    }
    IncidenceCli cli;
    if (const int rc = cli.prepare(ctx, args[0], port))
        return rc;
    if (!cli.blocks.contains(cu)) {
        ctx.err << "no block of the installation is on central unit " << two(cu) << "\n";
        return Cli::BadInput;
    }
    // Same password rule as monitor, for the one unit asked for.
    cli.setPassword(password, cu);
    const std::unique_ptr<IncidenceMonitor> downloading = cli.monitor({cu});
    IncidenceMonitor &monitor = *downloading;
    Printer printer(ctx, json);
    printer.attach(monitor);
    printer.header();
    QString why;
    // A negative count means the download failed, with the reason in why.
    const int count = monitor.download(cu, &why);
    if (count < 0) {
        ctx.err << why << "\n";
        return Cli::Failed;
    }
    ctx.err << count << " incidences downloaded into " << monitor.log().filePath() << Qt::endl;
    // The mailer gets the same two minutes, but the result of the wait is not checked here.
    if (monitor.mailer().pending() > 0)
        monitor.mailer().waitUntilIdle(120000);
    return Cli::Ok;
}

// The options of the log commands: --order and --filter FIELD=TEXT.
int openLog(Cli::Context &ctx, IncidenceLogView &view, int files)
{
    // After --order and --filter are taken, exactly `files` arguments must remain, and none may
    // start with "--".
    QStringList &args = ctx.args;
    const QString orderText = Cli::takeOption(args, QStringLiteral("order"));
    const QString filterText = Cli::takeOption(args, QStringLiteral("filter"));
    if (args.size() != files || std::any_of(args.cbegin(), args.cend(), [](const QString &a) { return a.startsWith(QLatin1String("--")); })) {
        ctx.err << (files == 1 ? "expected FILE.db" : "expected FILE.db OUT.xlsx") << "\n";
        return Cli::BadInput;
    }
    // Defaults: log order (Orden), and a filter on all fields with an empty value.
    IncidenceLogView::Order order = IncidenceLogView::Order::Orden;
    if (!orderText.isEmpty() && !IncidenceLogView::orderByName(orderText, &order)) {
        ctx.err << "--order: one of FECHA, EVENTO, INFO, DESC expected\n";
        return Cli::BadInput;
    }
    IncidenceLogView::Field field = IncidenceLogView::Field::All;
    QString value;
    if (!filterText.isEmpty()) {
        // eq <= 0 refuses a filter without '=' (-1) and one with an empty field name such as "=x"
        // (0). "EVENTO=abc" gives field EVENTO and value "abc", and "EVENTO=" gives an empty
        // value.
        const qsizetype eq = filterText.indexOf(QLatin1Char('='));
        if (eq <= 0 || !IncidenceLogView::fieldByName(filterText.left(eq), &field)) {
            ctx.err << "--filter: FIELD=TEXT expected, FIELD one of FECHA, EVENTO, INFO, DESC, ALL\n";
            return Cli::BadInput;
        }
        value = filterText.mid(eq + 1);
    }
    if (!QFileInfo::exists(args[0])) {
        ctx.err << "no log table " << args[0] << "\n";
        return Cli::BadInput;
    }
    try {
        // The table is opened by absolute path. Opening, ordering and filtering share one catch,
        // so an engine error in any of them fails the command.
        view.open(QFileInfo(args[0]).absoluteFilePath());
        view.setOrder(order);
        view.setFilter(field, value);
    } catch (const EngineError &e) {
        ctx.err << e.text() << "\n";
        return Cli::Failed;
    }
    return Cli::Ok;
}

int logShow(Cli::Context &ctx)
{
    IncidenceLogView view;
    if (const int rc = openLog(ctx, view, 1))
        return rc;
    // The header comes from fieldNames(), and the rows follow the view's order and filter.
    ctx.out << IncidenceLogView::fieldNames().join(QLatin1Char('\t')) << "\n";
    for (int i = 0; i < view.count(); ++i) {
        QStringList cells;
        for (const QString &cell : view.row(i).cells) {
            QString c = cell;
            // Line breaks become a literal "\n" and tabs become spaces, so each row stays on one
            // tab-separated line. "\r\n" is replaced first so that it yields one "\n", not two;
            // for example "a\r\nb\tc" gives "a\nb c".
            c.replace(QStringLiteral("\r\n"), QStringLiteral("\\n")).replace(QLatin1Char('\n'), QStringLiteral("\\n"));
            c.replace(QLatin1Char('\r'), QStringLiteral("\\n")).replace(QLatin1Char('\t'), QLatin1Char(' '));
            cells << c;
        }
        ctx.out << cells.join(QLatin1Char('\t')) << "\n";
    }
    return Cli::Ok;
}

int logExport(Cli::Context &ctx)
{
    IncidenceLogView view;
    if (const int rc = openLog(ctx, view, 2))
        return rc;
    Spreadsheet::List list;
    list.rows = view.exportRows();
    // A filter that leaves no rows writes no file but still exits Cli::Ok.
    if (list.rows.isEmpty()) {
        ctx.err << "no row passes the filter: nothing written\n";
        return Cli::Ok;
    }
    // After openLog(), args[1] is OUT.xlsx, and xlsxFileName() decides the name actually written.
    const QString out = Spreadsheet::xlsxFileName(ctx.args[1]);
    try {
        Spreadsheet::writeList(out, list);
    } catch (const Spreadsheet::Error &e) {
        ctx.err << e.text() << "\n";
        return Cli::Failed;
    }
    ctx.err << list.rows.size() << " rows written to " << out << "\n";
    return Cli::Ok;
}

// The four static registrations pair each command name, "log show" and "log export" included, with
// its usage line and handler.
Cli::Registration monitorReg{{QStringLiteral("monitor"),
                              QStringLiteral("monitor INSTALLATION.axo [--port PATH] [--cu N] [--password CODE] "
                                             "[--duration SECONDS] [--json]   register and log incidences until stopped"),
                              monitor}};
Cli::Registration downloadReg{{QStringLiteral("download"),
                               QStringLiteral("download INSTALLATION.axo --cu N [--port PATH] [--password CODE] [--json]   "
                                              "stored incidences of a CU into a .STI file"),
                               download}};
Cli::Registration logShowReg{{QStringLiteral("log show"),
                              QStringLiteral("log show FILE.db [--order FECHA|EVENTO|INFO|DESC] [--filter FIELD=TEXT]"),
                              logShow}};
Cli::Registration logExportReg{{QStringLiteral("log export"),
                                QStringLiteral("log export FILE.db OUT.xlsx [--order FECHA|EVENTO|INFO|DESC] [--filter FIELD=TEXT]"),
                                logExport}};

} // namespace
