// veltrona-cli send: compiles and writes a send kind of a block to its central unit.
#include "cli/TransferCli.h"

#include "frame/Lang.h"
#include "platform/Dialogs.h"
#include "transfer/Send.h"
#include "transfer/SendKinds.h"
#include "transfer/SendSession.h"

namespace {

// Runs the send command. It first checks --kind, --sort and --reset, before any store or port
// work. It then lets TransferCli::Session prepare the block and detect its central unit, and
// drives a SendSession with non-interactive dialogs. The dialogs are installed only around
// send.run, and the sort chooser always returns the --sort value. The command prints one line per
// kind result. It exits Failed when there was no connection or when any kind failed, and Ok
// otherwise.
int send(Cli::Context &ctx)
{
    const QString kind = Cli::takeOption(ctx.args, QStringLiteral("kind"));
    const QString sortText = Cli::takeOption(ctx.args, QStringLiteral("sort"), QStringLiteral("none"));
    const QString reset = Cli::takeOption(ctx.args, QStringLiteral("reset"), QStringLiteral("no"));
    if (kind.isEmpty() || !SendKinds::forKey(kind)) {
        ctx.err << "--kind: one of " << SendKinds::keys().join(QStringLiteral(", ")) << " expected\n";
        return Cli::BadInput;
    }
    // The keys are lower-case and sortText is lowered before each lookup, so --sort NAME selects
    // Name. --reset, by contrast, must match yes or no exactly.
    static const QHash<QString, UserSort> sorts{{"name", UserSort::Name}, {"user", UserSort::User}, {"code", UserSort::Code},
                                                {"door", UserSort::Door}, {"none", UserSort::None}};
    if (!sorts.contains(sortText.toLower())) {
        ctx.err << "--sort: name, user, code, door or none expected\n";
        return Cli::BadInput;
    }
    if (reset != QLatin1String("yes") && reset != QLatin1String("no")) {
        ctx.err << "--reset: yes or no expected\n";
        return Cli::BadInput;
    }
    TransferCli::Session session;
    if (const int rc = session.prepare(ctx))
        return rc;
    if (const int rc = session.detect(ctx))
        return rc;

    // The flag is true only for --reset yes. Dialogs::install(nullptr) after run removes this
    // stack object again before it goes out of scope.
    NonInteractiveDialogs dialogs(reset == QLatin1String("yes"));
    Dialogs::install(&dialogs);
    SendSession send(session.commands);
    send.setShowFailure(false);
    const UserSort sort = sorts.value(sortText.toLower());
    send.setSortChooser([sort] { return sort; });
    SendRequest request{session.folder, session.installation, session.block, session.cu, Lang::word(kind.toUpper())};
    const SendResult result = send.run(request);
    Dialogs::install(nullptr);

    // Without a connection no kind lines are printed, and the session is still ended before the
    // error.
    if (!result.connected) {
        session.end(&ctx.out);
        ctx.err << "nothing sent: " << result.connectionMessage << "\n";
        return Cli::Failed;
    }
    for (const KindResult &k : result.kinds) {
        ctx.out << k.key << " " << (k.sent ? "sent" : "failed");
        if (!k.sent && !k.message.isEmpty())
            ctx.out << ": " << k.message;
        ctx.out << "\n";
    }
    if (result.resetAsked)
        ctx.out << "reset " << (result.resetSent ? "sent" : "not sent") << "\n";
    ctx.out.flush();
    session.end(&ctx.out);
    if (!result.ok()) {
        ctx.err << "failed kinds: " << result.failedCaptions().join(QStringLiteral(", ")) << "\n";
        return Cli::Failed;
    }
    return Cli::Ok;
}

Cli::Registration reg{{QStringLiteral("send"),
                       QStringLiteral("send INSTALLATION.axo BLOCK --kind KEY [--sort name|user|code|door|none] [--reset yes|no] [--port PATH] [--code CODE]"),
                       send}};

} // namespace
