#pragma once

#include "link/LinkSettings.h"
#include "support/PacedSim.h"
#include "transfer/Send.h"

#include <cstdio>

// The end of a transfer benchmark (a send, a verification) against the
// paced simulator: takes the byte counters, refuses a failed transfer (`ok`
// false, with `failure`), and prints the bytes, the line-time lower bound
// (line time plus the prescribed pauses) and the measured ratio. Returns
// the benchmark's exit code.
inline int reportTransferAgainstLineBound(const char *bench, PacedSim &sim, bool ok, const QString &failure,
                                          const LinkSettings &s, const char *heading, double measured, double target)
{
    qint64 fromPc = 0;
    qint64 toPc = 0;
    QByteArray counters;
    const bool counted = sim.finish(&fromPc, &toPc, &counters);
    if (!ok || !counted) {
        std::fprintf(stderr, "%s: transfer %s (%s), counters %s\n", bench, ok ? "ok" : "failed", qPrintable(failure),
                     counters.constData());
        return 1;
    }
    // Prescribed pauses: after the isolation at login, before reading the
    // user-memory header, after the isolation is ended at logout.
    const double pauses = (s.isolationSleepMs * 2 + s.connectPauseMs) / 1000.0;
    const double line = sim.lineSeconds(fromPc + toPc);
    const double bound = line + pauses;
    std::printf("%s\n", heading);
    std::printf("bytes sent %lld, bytes received %lld\n", static_cast<long long>(fromPc), static_cast<long long>(toPc));
    std::printf("lower bound %.3f s (line %.3f s + pauses %.3f s)\n", bound, line, pauses);
    std::printf("measured %.3f s, ratio %.3f (target <= %.2f)\n", measured, measured / bound, target);
    return 0;
}

// The same for a send.
inline int reportAgainstLineBound(const char *bench, PacedSim &sim, const SendResult &r, const LinkSettings &s,
                                  const char *heading, double measured, double target)
{
    return reportTransferAgainstLineBound(bench, sim, r.ok(), r.failedCaptions().join(QStringLiteral(", ")) + r.connectionMessage,
                                          s, heading, measured, target);
}
