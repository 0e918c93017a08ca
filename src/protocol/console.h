// Console channel (xboard front end): owns the input reader thread with its ring, the
// polls that hand complete lines to the command interpreter, the log, and the output
// that the engine's output interface (platform/output.h) names.
#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/output.h"

// The longest command line, from standard input, a settings file or the command line.
constexpr int kMaxLineChars = 510;

bool pollInput();  // runs every complete waiting line; true when one ran
// Blocks (without using the processor) until a line has run, or returns at once while a
// move is pending (below).
void waitForInput();
// The main loop's wait with nothing to do: blocks until a line has run or timeoutMs
// have passed; true when a line ran.
bool waitForInputFor(int timeoutMs);
// The search's hook, called at its poll (every kPollInterval nodes): runs every
// complete waiting line, as pollInput does.
void searchPollInput();
// Set by the main loop while the engine decides and plays its own move. Once "?" (or
// anything else that sets moveNow) has run in that time, the lines after it stay in
// the ring until the move is out, so that every later reply ("pong") follows the move.
extern std::int32_t ownMoveUnderWay;
// Protocol mode: from now on the end of standard input, and SIGTERM, end the engine as
// "quit" does, once every complete line received before them has been run.
void quitAtEndOfInput();
extern std::int32_t insideSearchPoll;  // set while the search's hook runs commands
// Opens the log anew; while another engine in the directory holds that name, the one
// with "-2" (then "-3", ...) before the extension. 0, or -1 when it cannot be created.
int openLogFile(const char* name);
void closeLogFile();
bool isLogFile(std::FILE* file);  // the same file as the open log
void stopInputReader();           // waits at most a second for the reader thread to end
[[noreturn]] void exitEngine(int status);
// The input ring as the tests drive it (the reader thread uses the first two).
int inputAcceptBytes(const char* bytes, int count);  // bytes taken; fewer when it is full
int inputTakeLine(char* line);  // 0 none waiting, 1 a line, 2 a refused over-long line
int inputLinesWaiting();
void inputResetForTests();  // empties the ring; the polls then start no reader thread

// The front end that runs sets the search's hooks and reporter and the game board's
// move hooks before any search or game move; this sets the xboard ones.
void installXboardFrontEnd();
// Ends a console line with a carriage return, so that the next line overwrites it (every
// other control character that a text holds is written escaped).
void outputCarriageReturn();

// ---- The first line, for the front end that speaks another protocol -----------------
// Until sendOutputTo the output is kept (the log gets it at once), so that nothing
// reaches standard output before the first line has shown which protocol the
// interface speaks; sendOutputTo writes what was kept to the descriptor (standard
// output, or standard error to leave it out of the protocol), and every later text
// goes there too.
void holdOutput();
void sendOutputTo(int descriptor);
// Waits at most timeoutMs (-1: as long as it takes) for the first line, which stays
// waiting: kFirstLineWord when it is word alone (blanks around it aside),
// kFirstLineOther for any other line or the end of the input, kFirstLineNone when none
// has come in time.
enum : int { kFirstLineNone, kFirstLineWord, kFirstLineOther };
int peekFirstLine(const char* word, int timeoutMs);
void takeFirstLine();  // the waiting line is taken (the log gets it)
// The ring takes lines of up to kMaxWideLineChars characters from now on (a protocol
// that sends a whole game in one line); the lines already waiting stay, in order.
// Before the reader starts, so that even the lines in the first read are wide.
constexpr int kMaxWideLineChars = 16382;
void widenInputLines();
// Back to lines of kMaxLineChars characters: a longer line already waiting is refused
// when it is taken.
void narrowInputLines();
// The next line for a front end that runs its own commands: waits at most timeoutMs
// for it (0: not at all) and copies it into line (kMaxWideLineChars + 2 bytes), logged as
// the polls log theirs. kInputEnded once every line before the end of the input (or
// SIGTERM) has been taken.
enum : int { kInputNone, kInputLine, kInputRefused, kInputEnded };
int nextInputLine(char* line, int timeoutMs);
