// Console channel (platform layer): owns the input reader thread with its ring, the
// waits for a complete line, the line-by-line reading of both front ends, the end of
// the input, the log, and the output that the engine's output interface
// (platform/output.h) names. It knows no command: the xboard front end's polls
// (protocol/console.h) and the UCI session (uci/session.h) run the lines they take.
#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/output.h"

// The longest command line, from standard input, a settings file or the command line.
constexpr int kMaxLineChars = 510;

// Protocol mode: from now on the end of standard input, and SIGTERM, end the engine as
// "quit" does, once every complete line received before them has been run (the front
// end's poll asks inputEndsEngineNow).
void quitAtEndOfInput();
// Opens the log anew; while another engine in the directory holds that name, the one
// with "-2" (then "-3", ...) before the extension. 0, or -1 when it cannot be created.
int openLogFile(const char* name);
void closeLogFile();
bool isLogFile(std::FILE* file);  // the same file as the open log
void stopInputReader();           // waits at most a second for the reader thread to end
[[noreturn]] void exitEngine(int status);
// Blocks (without using the processor) until a complete line is waiting, the input
// has ended (when that ends the engine) or timeoutMs have passed.
void awaitInputLine(int timeoutMs);
// A complete line is waiting (the reader started first), or comes within a few
// milliseconds while the reader still holds input it has not stored.
bool inputLineReady();
// The end of the input ends the engine now: quitAtEndOfInput was called, the input has
// ended, and every line before its end has been taken.
bool inputEndsEngineNow();
// The input ring as the tests drive it (the reader thread uses the first two).
int inputAcceptBytes(const char* bytes, int count);  // bytes taken; fewer when it is full
int inputTakeLine(char* line);  // 0 none waiting, 1 a line, 2 a refused over-long line
int inputLinesWaiting();
void inputResetForTests();  // empties the ring; the polls then start no reader thread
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
