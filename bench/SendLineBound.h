#pragma once

#include "link/LinkSettings.h"
#include "support/PacedSim.h"
#include "transfer/Send.h"

#include <cstdio>

// The end of a send benchmark against the paced simulator: takes the byte
// counters, refuses a failed send, and prints the bytes, the line-time lower
// bound (line time plus the prescribed pauses) and the measured ratio.
// Returns the benchmark's exit code.
inline int reportAgainstLineBound(const char *bench, PacedSim &sim, const SendResult &r, const LinkSettings &s,
                                  const char *heading, double measured, double target)
{
    qint64 fromPc = 0;
    qint64 toPc = 0;
    QByteArray counters;
    const bool counted = sim.finish(&fromPc, &toPc, &counters);
    if (!r.ok() || !counted) {
        std::fprintf(stderr, "%s: send %s (%s), counters %s\n", bench, r.ok() ? "ok" : "failed",
                     qPrintable(r.failedCaptions().join(QStringLiteral(", ")) + r.connectionMessage), counters.constData());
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
