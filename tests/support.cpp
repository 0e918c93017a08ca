/*
 * Gathers what the search and the game board report into one global log, and gives tests ready
 * positions and whole-board comparisons. Set-up runs in a fixed order: tables, then hooks, then a
 * fresh game on gameBoard, and a FEN is read only after that. The reporter callbacks capture
 * nothing, so everything they record goes through the shared reportLog until the next hook
 * installation empties it.
 */
#include "support.h"

#include <gtest/gtest.h>

#include "eval/eval.h"
#include "eval/params.h"
#include "search/control.h"
#include "search/gameboard.h"
#include "search/search.h"
#include "search/worker.h"

ReportLog reportLog;

namespace {

const SearchReporter kCoreTestReporter = {
    [](const ThinkingReport& r) {
        ++reportLog.thinking;
        // The reported line is copied first, then the saved report's pointer is turned to that
        // copy, so a test can read it after the callback returns. The after pointer has no such
        // copy and is cleared.
        reportLog.lastLine.assign(r.line, r.line + r.lineLength);
        reportLog.lastThinking = r;
        reportLog.lastThinking.line = reportLog.lastLine.data();
        reportLog.lastThinking.after = nullptr;
    },
    [](const StatusReport&) { ++reportLog.status; },
    [] { ++reportLog.noMove; },
    [](int, int, Move) { ++reportLog.alreadySearched; },
    [](const FoundMoveReport& r) {
        ++reportLog.foundMove;
        reportLog.lastFound = r;
    },
    [](Move, int, int, int) { ++reportLog.pondering; },
    [] { ++reportLog.ponderEnd; },
};

// The tables and the parameters, once per test program.
void buildTablesOnce() {
    // The first call also installs the core hooks and empties reportLog; later calls return before
    // touching either.
    static bool built = false;
    if (built) return;
    seedRandom(12345);
    defaultPersonality();
    personality.defactor = 3;
    personality.nkfactor = 5;
    personality.nullreduct = 2;
    buildTables();
    buildSquareTables();
    installCoreTestHooks();
    built = true;
}

void newCrazyhouseGameBoard() {
    newGame(gameBoard);
    selectCrazyhouse(gameBoard);
}

}  // namespace

void installCoreTestHooks() {
    reportLog = ReportLog{};
    // No game goes on around a core test: a ponder search that searched through returns.
    searchHooks = SearchHooks{[] {}, [] { searchWorker().stop = 1; }, nullptr};
    searchReporter = kCoreTestReporter;
    gameBoardHooks =
        GameBoardHooks{[](Move m) { reportLog.givenMoves.push_back(m); }, [](Board&) {}};
}

void initEngineForTests() {
    buildTablesOnce();
    installCoreTestHooks();
    newCrazyhouseGameBoard();
}

void ensureHashTables() {
    // A non-null first table marks the allocation as done, so repeated calls cost nothing.
    if (transpositionTable[0]) return;
    testing::internal::CaptureStdout();
    ttAllocate(kDefaultHashBytes);
    testing::internal::GetCapturedStdout();
}

void setUpFen(Board& b, const std::string& fen, bool bughouse) {
    buildTablesOnce();
    // The global gameBoard is reset as well, even when b is another board.
    newCrazyhouseGameBoard();
    newGame(b);
    if (bughouse)
        selectBughouse(b);
    else
        selectCrazyhouse(b);
    char error[256];
    // A failed ASSERT only leaves this function; the calling test runs on unless it checks for the
    // failure itself.
    ASSERT_EQ(setupFen(b, fen.c_str(), error, sizeof error), 0) << error << " for " << fen;
}

std::string boardProblem(const Board& b) {
    char why[128];
    return verifyBoard(b, why, sizeof why) ? std::string() : std::string(why);
}

// Squares run up each file in turn: "a1" is 0, "a8" is 7 and "e4" is 4 * 8 + 3 = 35.
Square sq(const char* name) { return (name[0] - 'a') * 8 + (name[1] - '1'); }

#include <cstddef>
#include <cstdio>
#include <cstring>

// Compares raw bytes in stretches between named members, so it depends on the order in which Board
// declares them.
std::string restoreProblem(const Board& before, const Board& b) {
    const int h = before.historyIndex;
    auto same = [&](std::size_t from, std::size_t to) {
        return std::memcmp(reinterpret_cast<const char*>(&before) + from,
                           reinterpret_cast<const char*>(&b) + from, to - from) == 0;
    };
    if (!same(0, offsetof(Board, touchedSquares))) return "pieces or colour sets differ";
    // Entry h itself counts here, unlike in the two arrays below: with h = 2, entries 0 to 2 are
    // compared, but only moves and undo records 0 and 1.
    if (std::memcmp(before.touchedSquares, b.touchedSquares, sizeof(Bitboard) * (h + 1)))
        return "touchedSquares below the history index differ";
    if (!same(offsetof(Board, rotatedRanks), offsetof(Board, moveHistory)))
        return "views, counts, hands, rights or flags differ";
    if (std::memcmp(before.moveHistory, b.moveHistory, sizeof(Move) * h))
        return "moveHistory differs";
    if (std::memcmp(before.undo, b.undo, sizeof(UndoRecord) * h)) return "undo records differ";
    if (!same(offsetof(Board, historyIndex), sizeof(Board)))
        return "index, key, slots or sums differ";
    return "";
}

void playRaw(Board& b, const char* text) {
    Move m;
    if (text[1] == '@') {
        // The index in this string is the piece type; the leading space makes P 1 and N 3.
        const char* letters = " PRNBQK";
        PieceType t = PieceType(std::strchr(letters, text[0]) - letters);
        m = makeMoveWord(kDropFrom, sq(text + 2), t);
    } else {
        Square from = sq(text), to = sq(text + 2);
        PieceType promo = 0;
        if (text[4]) promo = PieceType(std::strchr(" PRNBQK", text[4]) - " PRNBQK");
        m = makeMoveWord(from, to, b.pieceOn[from], promo);
    }
    makeMove(b, m);
}

std::vector<std::string> referenceFens() {
    std::vector<std::string> fens;
    std::FILE* f = std::fopen(MARROWICK_DATA_DIR "/zh-perft.tsv", "r");
    if (!f) return fens;
    char line[1024];
    while (std::fgets(line, sizeof line, f)) {
        char* fen = std::strchr(line, '\t');
        // Skips the heading row and lines without a tab; the FEN is the second column, cut at the
        // next tab.
        if (!fen || std::strncmp(line, "id\t", 3) == 0) continue;
        char* end = std::strchr(++fen, '\t');
        if (end) *end = 0;
        fens.push_back(fen);
    }
    std::fclose(f);
    return fens;
}
