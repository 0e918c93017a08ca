// The strong search's one door to the engine: the setting, the limits filled from what
// the front ends have set, the worker and its table (allocated once, with the program),
// the links that let the worker reach the input hook, the stop request, the sitting
// flag and the clock, and the reports in the form the front ends already print.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "eval/eval.h"
#include "eval/params.h"
#include "platform/platform.h"
#include "position/bughouse.h"
#include "search/control.h"
#include "search/reporter.h"
#include "search/search.h"
#include "search/strong/strong.h"
#include "search/strong/table.h"
#include "search/strong/threads.h"
#include "search/strong/worker.h"
#include "search/worker.h"

SearchKind searchKind = kClassicSearch;

namespace {

// Allocated once, when the strong search is first chosen (or first used by a test):
// the search itself allocates nothing. The table's clusters are made anew only by the
// hash setting, between searches.
StrongWorker* workerMemory = nullptr;
StrongTable* tableMemory = nullptr;
std::int64_t tableMiB = kDefaultStrongTableMiB;  // the setting, for a table not made yet

bool allocateWorker() {
    if (workerMemory && tableMemory) return true;
    void* w = workerMemory ? nullptr : std::calloc(1, sizeof(StrongWorker));
    if (w) workerMemory = new (w) StrongWorker();
    if (!tableMemory) {
        void* t = std::calloc(1, sizeof(StrongTable));
        if (t && !tableResize(*static_cast<StrongTable*>(t), tableClustersFor(tableMiB))) {
            std::free(t);
            t = nullptr;
        }
        if (t) tableMemory = static_cast<StrongTable*>(t);
    }
    return workerMemory && tableMemory;
}

// As the classic thinking lines: one every 20 ms at most outside analysis.
constexpr int kPostEveryMs = 20;
constexpr int kShownMoves = 9;
constexpr double kNoAllotment = 2000000000;

// The counts of all the search's workers: the main one's, and the helpers' as they last
// published them.
struct Totals {
    std::int64_t nodes, quiesces, tableHits;
};
Totals totalsOf(const StrongWorker& w) {
    const HelperCounts h = helperCounts();
    return Totals{w.nodes + h.nodes, w.quiesces + h.quiesces, w.tableHits + h.tableHits};
}

// Every so many nodes: the counts the front ends' polls read (UCI's node limit).
void showCounts(StrongWorker& w) {
    const Totals t = totalsOf(w);
    searchWorker().state.searchNodes = t.nodes;
    searchWorker().state.quiesceNodes = t.quiesces;
}

// The front ends read the search's figures and line from the search's state.
void publish(const StrongWorker& w) {
    const Totals t = totalsOf(w);
    searchWorker().state.searchNodes = t.nodes;
    searchWorker().state.quiesceNodes = t.quiesces;
    int n = w.pvLength[0] < kMaxPly - 1 ? w.pvLength[0] : kMaxPly - 1;
    if (n == 0 && isMove(w.bestMove)) {
        searchWorker().state.pvTable[0][0] = w.bestMove;
        n = 1;
    } else {
        for (int i = 0; i < n; ++i) searchWorker().state.pvTable[0][i] = w.pv[0][i];
    }
    searchWorker().state.pvLength[0] = n;
    // In the classic count iteration i searches i - 1 plies, and the front ends read the
    // number as the iteration running: the one after the last completed.
    searchWorker().state.iterationNumber = w.completedDepth + 2;
    searchWorker().selectiveDepth = w.selectiveDepth;
}

// The first search that ends decided marks the game-board move for the learning.
void markDecisive(int score) {
    if (searchWorker().state.decisiveMoveNumber != 0 || score > kMateBound) return;
    if (score > kDecisiveScore) searchWorker().state.decisiveMoveNumber = gameBoard.historyIndex;
    if (score <= -kDecisiveScore) searchWorker().state.decisiveMoveNumber = -gameBoard.historyIndex;
}

// One line through the reporter, as the classic search posts it; rank 0 when it is
// the only one.
void postOne(StrongWorker& w, const Move* line, int length, int strongScore, int depth,
             bool closing, int rank) {
    const std::int32_t now = nowMs();
    const int score = classicScore(strongScore);
    Board& b = w.board;
    int shown = 0;
    for (; shown < length && shown < kShownMoves; ++shown) makeMove(b, line[shown]);
    const bool crazyhouseEnd = closing && isCrazyhouse(b) && searchWorker().stop;
    if (crazyhouseEnd) markDecisive(score);
    const Totals t = totalsOf(w);
    searchReporter.onThinking(
        ThinkingReport{depth, score, t.nodes, now - searchWorker().time.searchStartTime,
                       now - searchWorker().time.lastPostTime, line, length, shown, &b,
                       crazyhouseEnd, depth, w.selectiveDepth, t.quiesces, rank});
    for (int i = 0; i < shown; ++i) unmakeMove(b);
}

// The line of the search, at most every so often outside analysis.
void postLine(StrongWorker& w, int depth, bool closing) {
    const std::int32_t elapsed = nowMs() - searchWorker().time.lastPostTime;
    if (elapsed < kPostEveryMs && !control.analyzeMode) return;
    publish(w);
    postOne(w, searchWorker().state.pvTable[0], searchWorker().state.pvLength[0], w.bestScore,
            depth, closing, 0);
    searchWorker().time.lastPostTime = searchWorker().time.lastStatusTime = nowMs();
}

// Several lines asked for: each searched line ranked, best first, every one of them
// after each iteration (a line a stop cut short keeps the last pass that ended; a move
// that a newer line has taken is not shown twice).
void postLines(StrongWorker& w, bool closing) {
    publish(w);
    Move shown[kMaxRankedLines];
    int rank = 0;
    for (int i = 0; i < w.lineCount; ++i) {
        const StrongLine& l = w.lines[i];
        bool twice = false;
        for (int j = 0; j < rank && !twice; ++j) twice = shown[j] == l.moves[0];
        if (l.depth == 0 || twice) continue;
        shown[rank++] = l.moves[0];
        postOne(w, l.moves, l.length, l.score, l.depth, closing && rank == 1, rank);
    }
    searchWorker().time.lastPostTime = searchWorker().time.lastStatusTime = nowMs();
}

void reportSearchLine(StrongWorker& w) {
    if (w.lineCount > 1)
        postLines(w, false);
    else
        postLine(w, w.rootDepth, false);
}

// Pondering reports the best reply of each finished iteration from the sixth on.
void reportPonderLine(StrongWorker& w) {
    if (w.completedDepth != w.rootDepth || w.rootDepth < 6) return;
    searchReporter.onPondering(w.bestMove, classicScore(w.bestScore), w.rootDepth, w.rootDepth);
}

void linkWorker(StrongWorker& w, void (*reportLine)(StrongWorker&)) {
    w.table = tableMemory;
    w.links = WorkerLinks{searchHooks.searchPollInput,
                          searchHooks.waitForInput,
                          &searchWorker().stop,
                          &bughouseState.engineSitting,
                          &searchWorker().time.turnStart,
                          showCounts,
                          &searchWorker().state.plyMoveLists[0][0],
                          reportLine,
                          stopSitting,
                          nullptr};
}

// The worker ready for a search of its board under limits; the table starts a new
// generation, once for all the workers of the search.
void prepareSearch(StrongWorker& w, const SearchLimits& limits) {
    prepareWorker(w, limits);
    tableNewSearch(*w.table);
}

// The main worker's search with the helpers beside it: they end when it ends.
void runSearch(StrongWorker& w) {
    startHelpers(w);
    strongIterate(w);
    stopHelpers();
}

int allottedForReport(const StrongWorker& w) {
    if (!w.clock.timed) return int(kNoAllotment);
    return int(w.clock.softMs);
}

}  // namespace

SearchChoice selectSearchKind(const char* name) {
    if (std::strcmp(name, "classic") == 0) {
        searchKind = kClassicSearch;
    } else if (std::strcmp(name, "strong") == 0) {
        if (!allocateWorker()) return SearchChoice::noMemory;
        searchKind = kStrongSearch;
    } else {
        return SearchChoice::unknownName;
    }
    return SearchChoice::done;
}

const char* searchKindName(SearchKind kind) { return kind == kStrongSearch ? "strong" : "classic"; }

SearchLimits currentSearchLimits(bool ponder) {
    SearchLimits l = searchWorker().limits;
    // The strong search's ponder flag is pondering on the opponent's move, without a
    // plan. A root search always plans its time: under UCI's "go ponder" the plan waits
    // on the worker's turn clock, which "ponderhit" starts.
    l.ponder = ponder;
    return l;
}

void strongRootSearch(Move& move, int& score) {
    searchWorker().time.searchStartTime = searchWorker().time.lastPostTime = nowMs();
    searchWorker().selectiveDepth = 0;
    score = -kInfiniteScore;
    StrongWorker& w = *workerMemory;
    copyBoard(searchWorker().board, w.board);
    linkWorker(w, reportSearchLine);
    prepareSearch(w, currentSearchLimits(false));
    searchWorker().state.rootMoveIndex = 0;
    searchWorker().state.plyMoveLists[0][0] = w.bestMove;
    // A single legal move is played without a search; a single move asked for is searched.
    if (w.rootLegalCount == 1 && isCrazyhouse(w.board) && !control.analyzeMode) {
        move = w.rootMoves[0];
        return;
    }
    if (w.rootCount == 0) {
        move = kNoMove;
        searchReporter.onNoMove();
        // In bughouse the move decision tells the partner and waits itself.
        if (isCrazyhouse(w.board)) searchHooks.waitForInput();
        return;
    }
    // The front ends' own time tests (in their input polls) agree with the plan.
    searchWorker().time.timeAllotted = searchWorker().time.timeCeiling =
        w.clock.timed ? w.clock.hardMs : kNoAllotment;

    runSearch(w);
    // Sitting with everything searched: the partner's word, a piece or a stop ends it.
    while (!w.stopped && bughouseState.engineSitting && !searchWorker().stop &&
           w.links.waitForInput)
        w.links.waitForInput();
    if (w.stoppedByLimit) searchWorker().stop = 1;
    publish(w);

    // Stopped before the first iteration ended and before any move beat another: the
    // first move of the first order, in both variants (a bughouse decision without a
    // verdict would sit on its running clock).
    const bool haveResult = w.completedDepth > 0 || w.bestScore > -kInfiniteScore;
    const bool fallback = !haveResult && !control.analyzeMode;
    if (haveResult) {
        move = w.bestMove;
        score = classicScore(w.bestScore);
    } else if (fallback) {
        move = w.rootMoves[0];
        score = 0;
    }
    if (!control.searchAgain && !control.analyzeMode && !control.forceMode) {
        if (haveResult && w.lineCount > 1)
            postLines(w, true);
        else if (haveResult)
            postLine(w, w.completedDepth > 0 ? w.completedDepth : 1, true);
        const std::int32_t searchEnd = nowMs();
        const Totals t = totalsOf(w);
        searchReporter.onFoundMove(
            FoundMoveReport{move, score, w.completedDepth, t.nodes, t.quiesces, t.tableHits,
                            tablePerMille(*tableMemory) / 10, allottedForReport(w),
                            searchEnd - searchWorker().time.searchStartTime});
        searchWorker().state.clockTicksUsed += searchEnd - searchWorker().time.searchStartTime;
    }
    // Analysis that has searched as deep as it may waits for the next command: started
    // again at once, it would print the same lines without end.
    if (control.analyzeMode && !w.stopped) searchHooks.waitForInput();
}

void strongPonder() {
    searchWorker().state.pondering = 1;
    searchWorker().time.timeAllotted = 100000000;
    StrongWorker& w = *workerMemory;
    copyBoard(searchWorker().board, w.board);
    linkWorker(w, reportPonderLine);
    prepareSearch(w, currentSearchLimits(true));
    if (w.rootCount > 0) runSearch(w);
    publish(w);
    searchWorker().state.pondering = 0;
    searchReporter.onPonderEnd();
    // Searched through: wait for the opponent's move rather than search again, as the
    // classic pondering does.
    if (!w.stopped)
        while (searchHooks.ponderWaits && searchHooks.ponderWaits() && !searchWorker().stop)
            searchHooks.waitForInput();
}

namespace {

void clearHistory(StrongWorker& w) {
    std::memset(w.history, 0, sizeof w.history);
    std::memset(w.continuation, 0, sizeof w.continuation);
    for (auto& side : w.counterMoves)
        for (auto& piece : side)
            for (Move& m : piece) m = kNoMove;
}

void ageHistory(StrongWorker& w) {
    for (auto& side : w.history)
        for (auto& piece : side)
            for (auto& from : piece)
                for (std::int16_t& h : from) h = std::int16_t(h / 2);
    for (auto& earlier : w.continuation)
        for (auto& row : earlier)
            for (auto& piece : row)
                for (std::int16_t& h : piece) h = std::int16_t(h / 2);
}

}  // namespace

// A command may clear or age the tables inside a search (a new game, "go"): the helpers
// stop first, the main worker searches on alone and stops itself at the next node.
void strongClearTables() {
    holdStrongHelpers();
    if (tableMemory) tableClear(*tableMemory);
}

bool setStrongTableMiB(int mib) {
    if (tableMemory && !tableResize(*tableMemory, tableClustersFor(mib))) return false;
    tableMiB = mib;
    return true;
}

std::int64_t strongTableBytes() {
    if (tableMemory) return tableBytes(*tableMemory);
    return std::int64_t(tableClustersFor(tableMiB) * sizeof(StrongCluster));
}

int strongTablePerMille() { return tableMemory ? tablePerMille(*tableMemory) : 0; }

void strongClearHistory() {
    if (!workerMemory) return;
    holdStrongHelpers();
    clearHistory(*workerMemory);
    forEachHelper(clearHistory);
}

void strongAgeHistory() {
    if (!workerMemory) return;
    holdStrongHelpers();
    ageHistory(*workerMemory);
    forEachHelper(ageHistory);
}

StrongFixedResult strongSearchFixedDepth(const Board& b, int depth) {
    if (!allocateWorker()) return StrongFixedResult{kNoMove, 0, 0, 0};
    strongClearTables();
    strongClearHistory();
    StrongWorker& w = *workerMemory;
    copyBoard(b, w.board);
    w.table = tableMemory;
    w.links = WorkerLinks{};
    SearchLimits limits;
    limits.depth = depth;
    prepareSearch(w, limits);
    if (w.rootCount == 0) return StrongFixedResult{kNoMove, 0, 0, 0};
    strongIterate(w);
    return StrongFixedResult{w.bestMove, classicScore(w.bestScore), w.nodes + w.quiesces,
                             w.completedDepth};
}

StrongTimedResult strongSearchForTime(const Board& b, int ms) {
    if (!allocateWorker()) return StrongTimedResult{kNoMove, 0, 0, 0};
    StrongWorker& w = *workerMemory;
    copyBoard(b, w.board);
    w.table = tableMemory;
    const double start = nowMs();
    w.links = WorkerLinks{};
    w.links.clockStart = &start;
    SearchLimits limits;
    limits.moveTimeMs = ms;
    prepareSearch(w, limits);
    if (w.rootCount == 0) return StrongTimedResult{kNoMove, 0, 0, 0};
    runSearch(w);
    const Totals t = totalsOf(w);
    return StrongTimedResult{w.bestMove, t.nodes + t.quiesces, nowMs() - start, w.completedDepth};
}
