// The search's reports in the xboard manner: thinking lines in the interface's and the
// console's forms, the whisper or kibitz that ends a crazyhouse search, the status line
// of analysis, the "Found move: " report and the pondering lines.
#include <cinttypes>
#include <cstdint>
#include <cstdio>

#include "eval/eval.h"
#include "movegen/notation.h"
#include "platform/output.h"
#include "protocol/protocol.h"
#include "search/control.h"
#include "search/reporter.h"
#include "search/scores.h"

namespace {

constexpr int kInterfaceMate = 100000;

// A carriage return lets the next analysis line overwrite this one on a console. An
// interface splits the output at line feeds only: there every line must be whole, or
// it is glued to the next and the interface shows the stale half.
void endLine(bool overwrite) {
    if (overwrite && !xboardMode)
        outputCarriageReturn();
    else
        output("\n");
}

// The time column: an interface reads it as centiseconds since the search began (and
// derives the speed from it); at the console it is the time since the previous line.
int timeColumn(std::int32_t sinceStartMs, std::int32_t sincePostMs) {
    return (xboardMode ? sinceStartMs : sincePostMs) / 10;
}

// The score column. An interface reads mates as 100000 + N (mate in N moves) and
// -100000 - N (mated in N); the console shows the search's own scores. In bughouse a
// mated score also holds what the winner lacks in hand: N may come out longer there.
int scoreColumn(int score) {
    if (!xboardMode || (score <= kMateBound && score >= -kMateBound)) return score;
    const int moves = mateMoves(score);
    return score > 0 ? kInterfaceMate + moves : -kInterfaceMate - moves;
}

const char* face(int score) {
    if (score > kDecisiveScore) return ":-))";
    if (score > 140) return ":-)";
    if (score > -140) return ":-|";
    if (score > -kDecisiveScore) return ":-(";
    return ":-((";
}

void onThinking(const ThinkingReport& r) {
    char line[9 * 8 + 64] = "";
    int len = 0;
    for (int i = 0; i < r.shownMoves; ++i) {
        char text[8];
        if (!moveToText(r.line[i], text)) output(kBadPieceComplaint);
        len += std::snprintf(line + len, sizeof line - len, "%s ", text);
    }
    if (r.shownMoves == 9) len += std::snprintf(line + len, sizeof line - len, " ..");

    if (r.crazyhouseEnd) {
        if (r.score > kMateBound) {
            // A mate in five moves or fewer is not announced: the game ends too soon.
            if (r.score < mateScore(5) && xboardMode)
                outputf("\ntellics kibitz Mate in %d moves or less ! \n",
                        (kMateScore - r.score) / kMateStep);
        } else {
            output("\n\n");
            if (xboardMode) outputf("tellics whisper %s %2d: ", face(r.score), r.iteration);
            output(line);
            char breakdown[128];
            evalBreakdown(*r.after, gameClock.engine, breakdown, sizeof breakdown);
            output(breakdown);
            output("\n");
        }
    } else {
        outputf("%3d  %6d  %5d %8" PRId64 " ", r.iteration, scoreColumn(r.score),
                timeColumn(r.sinceStartMs, r.sincePostMs), r.nodes);
        for (int i = r.shownMoves; i < 9; ++i)
            len += std::snprintf(line + len, sizeof line - len, "     ");
        output(line);
        endLine(control.analyzeMode && r.sincePostMs < 200);
    }
}

void onStatus(const StatusReport& r) {
    char text[8];
    if (!moveToText(r.move, text)) output(kBadPieceComplaint);
    outputf("             %5d %8" PRId64 "  searching: %s ..   ( HT: %2d percent )",
            timeColumn(r.sinceStartMs, r.sincePostMs), r.nodes, text, r.percentFull);
    endLine(true);
}

void onNoMove() { output("  0 -32000       0        0  #-0   \n"); }

void onAlreadySearched(int iteration, int score, Move move) {
    char text[8];
    if (!moveToText(move, text)) output(kBadPieceComplaint);
    outputf("%3d  %6d      0%8d  %s <already searched>\n", iteration, scoreColumn(score), 0, text);
}

void onFoundMove(const FoundMoveReport& r) {
    char text[8];
    if (!moveToText(r.move, text)) output(kBadPieceComplaint);
    output("\n");
    output("Found move: ");
    output(text);
    outputf(" %+d fply: %d  searches: %" PRId64 " quiesces: %" PRId64
            " \n            T-hits: %" PRId64 " T-full: %d (percent)\n",
            r.score, r.iterations, r.nodes, r.quiesces, r.ttHits, r.percentFull);
    outputf("Time      : Time Alloc: %d Clock Ticks Used (in Thousands): %d\n", r.allottedMs,
            int(r.elapsedMs));
    output("\n\n");
}

void onPondering(Move reply, int score, int iteration, int lastIteration) {
    char text[8];
    if (!moveToText(reply, text)) output(kBadPieceComplaint);
    outputf("pondering %s %6d [%2d-%2d]\n", text, score, iteration, lastIteration);
}

void onPonderEnd() { output("\n"); }

}  // namespace

const SearchReporter xboardReporter = {onThinking,  onStatus,    onNoMove,   onAlreadySearched,
                                       onFoundMove, onPondering, onPonderEnd};
