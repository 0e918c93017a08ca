// The strong search's time: a plan for the move from the limits, for short crazyhouse
// games about a twenty-fifth of the own clock plus the increment, twice that after the
// first move of an iteration failed low, and never past the classic ceiling (a tenth
// of the own clock less its margin). Bughouse keeps the classic rule: a move takes
// 90 ms, or the ceiling under a depth limit; the partner's pieces and the sitting
// decisions are timed around it.
#include "search/search.h"
#include "search/strong/worker.h"

namespace {

constexpr int kClockShare = 25;     // the own clock spread over this many moves
constexpr double kHardShare = 3.0;  // the hard stop: this many times the share
// A new iteration takes about as long as all before it together: it is begun only
// when what has been spent leaves room for it.
constexpr double kIterationRoom = 0.55;
constexpr double kFailLowFactor = 2.0;
constexpr int kBughouseMoveMs = 90;

double ceilingOf(const SearchLimits& l) {
    if (l.moveTimeMs > 0) {
        const int margin =
            l.moveTimeMs / 10 < kMoveTimeMarginMs ? l.moveTimeMs / 10 : kMoveTimeMarginMs;
        const int t = l.moveTimeMs - margin;
        return t > kMinimumMoveMs ? t : kMinimumMoveMs;
    }
    return clockCeiling(l.ownMs);
}

}  // namespace

StrongClock planClock(const SearchLimits& l, bool crazyhouse) {
    StrongClock c{false, 0, 0};
    if (l.infinite || l.ponder || (l.ownMs < 0 && l.moveTimeMs <= 0)) return c;
    c.timed = true;
    const double ceiling = ceilingOf(l);
    if (!crazyhouse) {
        c.softMs = c.hardMs = l.depth > 0 || kBughouseMoveMs > ceiling ? ceiling : kBughouseMoveMs;
        return c;
    }
    if (l.moveTimeMs > 0) {
        c.softMs = c.hardMs = ceiling;
        return c;
    }
    const int moves = l.movesToGo > 0 && l.movesToGo < kClockShare ? l.movesToGo : kClockShare;
    double share = double(l.ownMs) / moves + l.incrementMs;
    if (share > ceiling) share = ceiling;
    c.softMs = share;
    c.hardMs = share * kHardShare < ceiling ? share * kHardShare : ceiling;
    return c;
}

bool timeForAnotherIteration(const StrongWorker& w, double elapsedMs) {
    if (!w.clock.timed) return true;
    double soft = w.clock.softMs * (w.failedLow ? kFailLowFactor : 1.0);
    if (soft > w.clock.hardMs) soft = w.clock.hardMs;
    return elapsedMs < soft * kIterationRoom;
}
