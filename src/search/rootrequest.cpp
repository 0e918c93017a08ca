// What a front end asks of the root search beyond its limits: the root moves it may
// search, and the several best lines it reports with their scores. The table of those
// lines keeps the iteration being searched beside the last complete one, so that a
// search that stops in the middle of an iteration still reports as many lines as were
// asked for, the newer ones first.
#include "platform/platform.h"
#include "search/reporter.h"
#include "search/search.h"
#include "search/worker.h"

namespace {

bool holds(const RankedLines& set, Move m) {
    for (int i = 0; i < set.count; ++i)
        if (set.lines[i].move == m) return true;
    return false;
}

int wantedLines(const SearchWorker& w) {
    const int k = w.limits.root.lines;
    return k < 1 ? 1 : k > kMaxRankedLines ? kMaxRankedLines : k;
}

}  // namespace

int restrictRootMoves(const RootRequest& request, Move* list, int n) {
    if (request.searchMoveCount <= 0) return n;
    int kept = 0;
    for (int i = 0; i < n; ++i) {
        bool asked = false;
        for (int j = 0; j < request.searchMoveCount && !asked; ++j)
            asked = request.searchMoves[j] == list[i];
        if (asked) list[kept++] = list[i];
    }
    return kept > 0 ? kept : n;  // none of them legal: the list was not put together
}

void rankedLinesBegin(SearchWorker& w) { w.ranked.current.count = w.ranked.complete.count = 0; }

// The lines of the iteration before are reported as this one begins: the search reports
// the last ones itself when it ends.
void rankedIterationBegins(SearchWorker& w) {
    if (w.ranked.current.count > 0) postRankedLines(w);
    w.ranked.current.count = 0;
}

void rankedIterationComplete(SearchWorker& w) { w.ranked.complete = w.ranked.current; }

int rankedLineThreshold(const SearchWorker& w) {
    const int k = wantedLines(w);
    return w.ranked.current.count < k ? -kInfiniteScore : w.ranked.current.lines[k - 1].score;
}

void rankedLineRecord(SearchWorker& w, Move m, int score) {
    const int k = wantedLines(w);
    int at = w.ranked.current.count < k ? w.ranked.current.count : k - 1;
    if (at == k - 1 && w.ranked.current.count == k && w.ranked.current.lines[at].score >= score)
        return;
    while (at > 0 && w.ranked.current.lines[at - 1].score < score) {
        w.ranked.current.lines[at] = w.ranked.current.lines[at - 1];
        --at;
    }
    if (w.ranked.current.count < k) ++w.ranked.current.count;
    RankedLine& line = w.ranked.current.lines[at];
    line.move = m;
    line.score = score;
    line.depthPlies = iterationPlies(w.state.iterationNumber);
    int n = w.state.pvLength[1];
    if (n > kMaxPly - 1) n = kMaxPly - 1;
    line.line[0] = m;
    for (int i = 0; i < n; ++i) line.line[i + 1] = w.state.pvTable[1][i];
    line.length = n + 1;
}

void postRankedLines(SearchWorker& w) {
    w.ranked.merged = w.ranked.current;
    for (int i = 0; i < w.ranked.complete.count && w.ranked.merged.count < wantedLines(w); ++i)
        if (!holds(w.ranked.merged, w.ranked.complete.lines[i].move))
            w.ranked.merged.lines[w.ranked.merged.count++] = w.ranked.complete.lines[i];
    const std::int32_t now = nowMs();
    for (int i = 0; i < w.ranked.merged.count; ++i) {
        const RankedLine& r = w.ranked.merged.lines[i];
        searchReporter.onThinking(ThinkingReport{
            w.state.iterationNumber, r.score, w.state.searchNodes, now - w.time.searchStartTime,
            now - w.time.lastPostTime, r.line, r.length, 0, &w.board, false, r.depthPlies,
            w.selectiveDepth, w.state.quiesceNodes, i + 1});
    }
    w.time.lastPostTime = w.time.lastStatusTime = now;
}
