// What a front end asks of the root search beyond its limits: the root moves it may
// search, and the several best lines it reports with their scores. The table of those
// lines keeps the iteration being searched beside the last complete one, so that a
// search that stops in the middle of an iteration still reports as many lines as were
// asked for, the newer ones first.
#include "platform/platform.h"
#include "search/reporter.h"
#include "search/search.h"
#include "search/worker.h"

RootRequest rootRequest;

namespace {

RankedLines current;   // the iteration being searched, best first
RankedLines complete;  // the last iteration that searched every root move
RankedLines merged;    // what is reported

bool holds(const RankedLines& set, Move m) {
    for (int i = 0; i < set.count; ++i)
        if (set.lines[i].move == m) return true;
    return false;
}

int wantedLines() {
    const int k = rootRequest.lines;
    return k < 1 ? 1 : k > kMaxRankedLines ? kMaxRankedLines : k;
}

}  // namespace

int restrictRootMoves(Move* list, int n) {
    if (rootRequest.searchMoveCount <= 0) return n;
    int kept = 0;
    for (int i = 0; i < n; ++i) {
        bool asked = false;
        for (int j = 0; j < rootRequest.searchMoveCount && !asked; ++j)
            asked = rootRequest.searchMoves[j] == list[i];
        if (asked) list[kept++] = list[i];
    }
    return kept > 0 ? kept : n;  // none of them legal: the list was not put together
}

void rankedLinesBegin() { current.count = complete.count = 0; }

// The lines of the iteration before are reported as this one begins: the search reports
// the last ones itself when it ends.
void rankedIterationBegins(SearchWorker& w) {
    if (current.count > 0) postRankedLines(w);
    current.count = 0;
}

void rankedIterationComplete() { complete = current; }

int rankedLineThreshold() {
    const int k = wantedLines();
    return current.count < k ? -kInfiniteScore : current.lines[k - 1].score;
}

void rankedLineRecord(const SearchWorker& w, Move m, int score) {
    const int k = wantedLines();
    int at = current.count < k ? current.count : k - 1;
    if (at == k - 1 && current.count == k && current.lines[at].score >= score) return;
    while (at > 0 && current.lines[at - 1].score < score) {
        current.lines[at] = current.lines[at - 1];
        --at;
    }
    if (current.count < k) ++current.count;
    RankedLine& line = current.lines[at];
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
    merged = current;
    for (int i = 0; i < complete.count && merged.count < wantedLines(); ++i)
        if (!holds(merged, complete.lines[i].move))
            merged.lines[merged.count++] = complete.lines[i];
    const std::int32_t now = nowMs();
    for (int i = 0; i < merged.count; ++i) {
        const RankedLine& r = merged.lines[i];
        searchReporter.onThinking(ThinkingReport{
            w.state.iterationNumber, r.score, w.state.searchNodes, now - searchTime.searchStartTime,
            now - searchTime.lastPostTime, r.line, r.length, 0, &w.board, false, r.depthPlies,
            w.selectiveDepth, w.state.quiesceNodes, i + 1});
    }
    searchTime.lastPostTime = searchTime.lastStatusTime = now;
}
