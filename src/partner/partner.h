// Partner module (bughouse): sets the bughouse state flags; owns the partner tells with
// their vocabulary table, replies and help texts, and the move decision with its
// sitting logic.
#pragma once

#include <cstdint>

#include "position/board.h"
#include "position/bughouse.h"  // the bughouse state flags
#include "search/gameboard.h"

// The engine's move decision; move is none when no legal move was found.
void thinkAndMove(Move& move);
// Run by the main loop while the bughouse opponent is to move: after 10 seconds the
// engine asks its partner to sit.
void waitingCheck();
// Run by "holding" after the game board's hands changed; engineGained when the side to
// move received a piece. A running move decision searches again from the game board;
// one that sits re-decides.
void handsChanged(bool engineGained);
// Run by the partner's tells that let the engine move (go, a move, sitting or mated,
// cancel): it stops sitting, and a move decision that is searching keeps the word for
// when its search ends.
void partnerLetsMove();

// Partner tells. partnerTell takes the whole tell and answers 1 when it was handled
// by a reply (or needs none), 0 when it changed the engine's state or sent a server
// command, -1 when it means nothing to the engine.
int partnerTell(const char* text);
void partnerHelp(const char* w);  // "intro" sends the greeting
void startSitting();
void takePartnerMove(Move m);

// The vocabulary: what a partner's tell means to the engine. Every phrase the engine
// understands is one row of one table, scanned in order; the first row that matches
// decides.
enum class TellMeaning {
    partnerSits,   // no pieces come (the partner sits, or is mated and waits)
    partnerMated,  // as partnerSits, from a partner that waits to be told go: acknowledged
    sit,           // sit on the engine's move until told to go
    go,            // stop sitting and move
    fast,          // hurry: acts as go
    slow,          // normal speed again: acknowledged
    flag,          // flag the opponent
    cancel,        // pieces may come again
    abort,         // offer or accept an abort
    hello,         // a tell that begins with a greeting word: answered "hi!"
    greeting,      // an introduction or a greeting sentence: no reply
    playMove,      // "move <move>": as a move tell
    wanted,        // a piece (or trades) the partner would like: acknowledged
    refused,       // a piece (or trades) that would hurt the partner: acknowledged
    willSit,       // the partner will sit until told "go": released unless asked to sit
    acknowledged,  // the partner's answer to one of the engine's tells: no reply
    chatter,       // talk and help texts that ask nothing: no reply
};
enum class TellMatch {
    word,       // the first word, without trailing punctuation
    exactWord,  // the first word as written
    whole,      // the whole tell, without trailing punctuation
    prefix,     // the beginning of the tell
    piece,      // the phrase, then a piece (letter or name) or "trades"
    move,       // the phrase, then a move
};
struct TellPhrase {
    const char* phrase;
    TellMatch match;
    TellMeaning meaning;
    const char* example;  // a tell the row matches (for the help text and the tests)
};
const TellPhrase* tellVocabulary(int* count);
// The row that decides a tell, or nullptr.
const TellPhrase* findTellPhrase(const char* text);
