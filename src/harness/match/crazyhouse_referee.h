// Match runner, crazyhouse referee module: owns one two-player crazyhouse game as the
// UCI match runner judges it: the board under the engine's crazyhouse rules, the strict
// reading of a UCI move (board moves e2e4, promotions e7e8q, drops P@e4, castling as the
// king's move e1g1), the moves played in UCI and algebraic notation, the ends of the
// game (mate, stalemate, threefold repetition, the ply limit) and its game file.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "harness/match/referee.h"
#include "position/board.h"

struct ZhMove {
    std::string uci;   // as the engine wrote it
    std::string san;   // algebraic notation with + and #
    int clockAfterMs;  // the mover's clock after the move (the think time under movetime)
    std::string note;  // the mover's last search report: "+0.45/12", "#3/9", or ""
};

struct ZhGame {
    Board board;
    std::vector<ZhMove> moves;
    std::vector<HashKey> keys;  // the key of every position so far, the start included
};

enum class ZhEnd { None, Mate, Stalemate, Repetition, PlyLimit };

struct ZhOutcome {
    MoveFault fault = MoveFault::None;
    std::string reason;  // why a move was refused
    Move move = kNoMove;
    std::string san;
    ZhEnd end = ZhEnd::None;  // what the move did to the game
};

// Selects the crazyhouse rules for the referee; once per process before any game.
void zhRefereeInit();
// The start position, empty hands.
void newZhGame(ZhGame& g);

// The UCI text of a move: "e2e4", "e7e8q", "P@e4", "e1g1".
std::string uciMoveText(Move m);
// Reads text as a move of the side to move on b, in UCI's notation only (no algebraic
// forms, no upper-case promotions, nothing after the move). NotAMove: the text is no
// UCI move at all; Illegal: a well-formed move the position does not allow.
Move readUciMove(Board& b, const std::string& text, MoveFault& fault, std::string& reason);

// Plays text when it is a legal UCI move and tells how the game stands after it: mate,
// stalemate, the third occurrence of a position, or maxPlies moves played. Changes
// nothing when the move is refused.
ZhOutcome zhPlay(ZhGame& g, const std::string& text, int maxPlies);

// "position startpos" with " moves ..." once a move was played.
std::string positionCommand(const ZhGame& g);
std::string zhFen(const ZhGame& g);

// A PGN game record: the tags, then the moves numbered "1. e4 {+0.45/12 4.93s} e5 {...}"
// (the mover's note and its clock after the move, or its think time under movetime),
// then the result and a comment saying how the game ended.
struct ZhHeader {
    std::string event, site, date, round, white, black, timeControl;
    std::string result;       // "1-0", "0-1", "1/2-1/2"
    std::string termination;  // free text: "black mated", "white lost on time", ...
};
void writeZhGameFile(std::FILE* file, const ZhHeader& h, const ZhGame& g);
