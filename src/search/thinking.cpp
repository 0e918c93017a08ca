// Thinking output in the xboard manner, the whisper or kibitz that ends a crazyhouse
// search, and the status line of analysis.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "eval/eval.h"
#include "movegen/notation.h"
#include "platform/output.h"
#include "platform/platform.h"
#include "search/control.h"
#include "search/search.h"

std::int32_t searchStartTime = 0, lastPostTime = 0, lastStatusTime = 0;

namespace {

int percentFull() { return ttEntries ? int(std::int64_t(ttFreshStores) * 100 / ttEntries) : 0; }

// A carriage return lets the next analysis line overwrite this one on a console. An
// interface splits the output at line feeds only: there every line must be whole, or
// it is glued to the next and the interface shows the stale half.
const char* lineEnd(bool overwrite) { return overwrite && !xboardMode ? "\r" : "\n"; }

// The time column: an interface reads it as centiseconds since the search began (and
// derives the speed from it); at the console it is the time since the previous line.
int timeColumn(std::int32_t now) {
    return (now - (xboardMode ? searchStartTime : lastPostTime)) / 10;
}

const char* face(int score) {
    if (score > 500) {
        if (decisiveMoveNumber == 0) decisiveMoveNumber = gameBoard.historyIndex;
        return ":-))";
    }
    if (score > 140) return ":-)";
    if (score > -140) return ":-|";
    if (score > -500) return ":-(";
    if (decisiveMoveNumber == 0) decisiveMoveNumber = -gameBoard.historyIndex;
    return ":-((";
}

}  // namespace

void postThinking(int score) {
    const std::int32_t now = nowMs();
    const std::int32_t elapsed = now - lastPostTime;
    const int centis = elapsed / 10;
    if (centis < 2 && !analyzeMode) return;

    Board& b = searchBoard;
    char line[9 * 8 + 64] = "";
    int len = 0, k = 0;
    for (int i = 0; i < pvLength[0]; ++i) {
        char text[8];
        moveToText(pvTable[0][i], text);
        makeMove(b, pvTable[0][i]);
        ++k;
        len += std::snprintf(line + len, sizeof line - len, "%s ", text);
        if (k == 9) {
            len += std::snprintf(line + len, sizeof line - len, " ..");
            break;
        }
    }

    if (crazyhouseMode && stopSearch) {
        if (score > 20000) {
            if (score < 29950 && xboardMode)
                outputf("\ntellics kibitz Mate in %d moves or less ! \n", (30000 - score) / 10);
        } else {
            const char* f = face(score);
            output("\n\n");
            if (xboardMode) outputf("tellics whisper %s %2d: ", f, iterationNumber);
            output(line);
            char breakdown[128];
            evalBreakdown(b, breakdown, sizeof breakdown);
            output(breakdown);
            output("\n");
        }
    } else {
        outputf("%3d  %6d  %5d %8" PRId64 " ", iterationNumber, score, timeColumn(now),
                searchNodes);
        for (int i = k; i < 9; ++i) len += std::snprintf(line + len, sizeof line - len, "     ");
        output(line);
        output(lineEnd(analyzeMode && elapsed < 200));
    }
    for (int i = 0; i < k; ++i) unmakeMove(b);
    lastPostTime = lastStatusTime = nowMs();
}

void postStatus() {
    const std::int32_t now = nowMs();
    if (now - lastStatusTime <= 4000 || lastStatusTime - searchStartTime <= 200) return;
    Move m = plyMoveLists[0][rootMoveIndex];
    if (isMove(m)) {
        char text[8];
        moveToText(m, text);
        outputf("             %5d %8" PRId64 "  searching: %s ..   ( HT: %2d percent )%s",
                timeColumn(now), searchNodes, text, percentFull(), lineEnd(true));
    }
    lastStatusTime = now;
}
