// Time allotment from the clocks, and the test against it. Every time is elapsed wall
// time in milliseconds from the monotonic clock (nowMs).
#include "partner/partner.h"
#include "protocol/protocol.h"
#include "search/search.h"

double timeAllotted = 0;

void allotTime() {
    const int own = clockOf(searchBoard, searchBoard.engineColour);
    const int opp = clockOf(searchBoard, opposite(searchBoard.engineColour));
    if (sd != 0 || analyzeMode) {
        timeAllotted = 2000000000;  // the depth limit or the user ends the search
        return;
    }
    if (!crazyhouseMode) {
        timeAllotted = 90;
        return;
    }
    int t;
    if (own > 20000)
        t = own / 80;
    else if (own > 4000)
        t = own / 50;
    else if (own > 800)
        t = 100;
    else
        t = 20;
    timeAllotted = t;
    if (own < opp) timeAllotted /= 2;
}

bool timeUp(const Board& b) { return nowMs() - b.timeStamp >= timeAllotted; }
