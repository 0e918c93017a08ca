// Evaluation module: owns the scale of the square tables, the static evaluation with
// its terms and their printed breakdown, the exchange evaluation, the capture ordering
// (of capture lists and of the legal list) with the stable sort by score it shares
// with the search, and the tactical tests that steer the search's extensions and
// reductions (the reduction test among them).
#pragma once

#include "movegen/movegen.h"
#include "position/board.h"
#include "position/values.h"

// The square tables (position/values.h) scaled once, at start-up, by the defactor drawn
// there: the boards' running square sums are made with these tables, and a later
// defactor leaves them as they are.
void buildSquareTables();

// Sorts moves with their scores, highest first; equal scores keep their order.
void sortByScore(Move* moves, int* scores, int n);
constexpr int goodCaptureMargin = 20;
int staticExchange(const Board& b, Colour c, Move m);
// Sorts a capture list (ended by its end mark) by exchange value, best first, ties in
// generation order; stores the best gain (0 when no capture gains) in bestGain, for the
// threat test of the moves that follow. Returns the index of the first move after the
// good captures.
int orderCaptures(const Board& b, Move* list, int& bestGain);
// The legal list in the order the searches try root moves: legalMoves' list with its
// captures ordered by orderCaptures (bestGain as there), the quiet moves led by the
// preferred squares. The two-argument form uses the starting preferred squares.
int orderedLegalMoves(Board& b, Move* result, const PreferredSquares& preferred, int& bestGain);
int orderedLegalMoves(Board& b, Move* result);

// The terms of the static evaluation, from White's side. eval is their sum, read from
// the side to move; the printed breakdown shows all but the hand shortage.
struct EvalTerms {
    int material;      // pieces on the board and in hand (the board's running sum)
    int squares;       // the square tables (the board's running sum)
    int control;       // board control
    int whiteKing;     // the danger to White's king, scaled by Black's hand (never above 0)
    int blackKing;     // the danger to Black's king, scaled by White's hand (never below 0)
    int handShortage;  // bughouse: what each side lacks in hand to defend with
};
EvalTerms evalTerms(const Board& b);
int eval(const Board& b);
int kingDanger(const Board& b, Colour c);
int handFactor(const Board& b, Colour c);
int boardControl(const Board& b);
int handShortage(const Board& b);
// The partner's state the bughouse hand terms follow, on this thread: the engine's own
// record on the main thread; a helper thread of the strong search points it at a copy
// taken when its search began, as the partner's tells change the record meanwhile.
struct BughouseState;
extern thread_local const BughouseState* evaluationBughouse;
int opponentHandShortage(const Board& b);
// Writes the one-line breakdown ("#" for a mated side to move) into text.
void evalBreakdown(Board& b, Colour engine, char* text, int textSize);

// gainBefore: the best capture gain of the position before the last move
// (orderCaptures); checkedBefore: whether that position's side to move was in check.
int threatAfterMove(const Board& b, Square to, int gainBefore);
int escapeOrDefence(const Board& b, Square from, Square to);
// The reduction test, asked once m is made on b: a move that gives check or looks
// tactical (a threat, an escape or a defence) is searched without the half-ply
// reduction of quiet moves.
bool searchedUnreduced(const Board& b, Move m, int gainBefore);
int isRecaptureExtension(const Board& b, bool checkedBefore);
int standPatAllowed(const Board& b);
