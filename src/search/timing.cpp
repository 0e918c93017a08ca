// Time allotment from the clocks and the time control the interface announced, the
// ceiling that protects the engine's own clock, and the test against them. Every time
// is elapsed wall time in milliseconds from the monotonic clock (nowMs).
//
// The allotment is what the engine means to spend on a move; the root search may
// lengthen it (doublings when the score is bad or the first move fails, learned
// values), but never past the ceiling. The ceiling is a tenth of the own clock less a
// margin, so that no move, however the root search judges it, takes more than a tenth
// of what is left, and the clock lasts through many more moves even near its end: at
// worst each move leaves nine tenths. The margin covers what the interface counts and
// the engine does not: reading the opponent's move while pondering (up to one poll of
// the search, 2,000 nodes, a millisecond or two), the search's own stop at the next
// poll, and the pipes. Under a fixed time per move the ceiling is that time less its
// own margin.
#include "eval/params.h"
#include "platform/platform.h"
#include "search/control.h"
#include "search/search.h"
#include "search/worker.h"

SearchTime searchTime;

namespace {

constexpr double kNoAllotmentMs = 100000000;  // about 28 hours

// "sd N" begins the iterations up to N - 1, which complete N - 2 plies.
constexpr int kSdOverPlies = 2;

// The engine's own rule for a game without a session length or an increment: a share
// of the clock that shrinks in steps, halved when behind on the clock.
int baseShare(int own, int opp) {
    int t;
    if (own > 20000)
        t = own / 80;
    else if (own > 4000)
        t = own / 50;
    else if (own > 800)
        t = 100;
    else
        t = 20;
    return own < opp ? t / 2 : t;
}

}  // namespace

int clockCeiling(int own) {
    const int share = own / kClockShareDivisor - kClockMarginMs;
    return share > kMinimumMoveMs ? share : kMinimumMoveMs;
}

int movesToControl(int gameHistoryIndex) {
    if (searchTime.movesPerSession <= 0) return 0;
    // Each side has made (historyIndex - 1) / 2 moves when it is to move, whoever began.
    const int made = (gameHistoryIndex - 1) / 2;
    return searchTime.movesPerSession - made % searchTime.movesPerSession;
}

SearchLimits interfaceLimits(const Board& b, const GameClock& clock) {
    SearchLimits l;
    l.ownMs = clock.ms[clock.engine];
    l.opponentMs = clock.ms[opposite(clock.engine)];
    l.incrementMs = searchTime.incrementMs;
    l.movesToGo = movesToControl(b.historyIndex);
    l.moveTimeMs = searchTime.fixedMoveMs;
    setIterationLimit(l, personality.sd);
    l.infinite = control.analyzeMode != 0;
    l.depthAlone = searchTime.noInterfaceClock != 0;
    // The turn begins with the search unless the front end knows it began earlier.
    l.turnStartMs = nowMs();
    return l;
}

void setIterationLimit(SearchLimits& l, int sd) {
    l.sd = sd;
    // The plies the iterations up to sd complete (the last begun is not).
    l.depth = sd == 0 ? 0 : sd - kSdOverPlies > 1 ? sd - kSdOverPlies : 1;
}

void allotTime(SearchWorker& w) {
    const SearchLimits& l = w.limits;
    const int own = l.ownMs;
    const int opp = l.opponentMs;
    // The user ends an analysis; without an interface's clock (the test modes) a depth
    // limit ends the search, so that its figures do not depend on the machine's speed.
    if (l.infinite || (l.sd != 0 && l.depthAlone)) {
        w.time.timeAllotted = w.time.timeCeiling = 2000000000;
        return;
    }
    if (l.moveTimeMs > 0) {
        // The interface resets the clock to this time at every move.
        const int margin =
            l.moveTimeMs / 10 < kMoveTimeMarginMs ? l.moveTimeMs / 10 : kMoveTimeMarginMs;
        const int ceiling = l.moveTimeMs - margin;
        w.time.timeCeiling = ceiling > kMinimumMoveMs ? ceiling : kMinimumMoveMs;
    } else {
        w.time.timeCeiling = clockCeiling(own);
    }
    if (!isCrazyhouse(w.board)) {
        // A bughouse move takes 90 ms. Under a depth limit the depth ends the search
        // instead (the depth limit is how a bughouse search is made deeper), and the
        // ceiling still protects the clock.
        w.time.timeAllotted = l.sd != 0 ? w.time.timeCeiling : 90;
    } else if (l.moveTimeMs > 0) {
        w.time.timeAllotted = w.time.timeCeiling;
    } else {
        double t = baseShare(own, opp);
        // Spread the clock over the moves to the next control: the clock is full again
        // there, and what is left over is lost.
        if (const int left = l.movesToGo) {
            const double spread = double(own) / left;
            if (spread > t) t = spread;
        }
        // The increment comes back after every move: spend it.
        w.time.timeAllotted = t + l.incrementMs;
    }
    limitAllotment(w);
}

void clearAllotment(SearchWorker& w) { w.time.timeAllotted = kNoAllotmentMs; }

void limitAllotment(SearchWorker& w) {
    if (w.time.timeAllotted > w.time.timeCeiling) w.time.timeAllotted = w.time.timeCeiling;
}

bool timeUp(const SearchWorker& w) { return nowMs() - w.time.turnStart >= w.time.timeAllotted; }
