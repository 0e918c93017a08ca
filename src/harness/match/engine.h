// Match runner, engine module: owns the child processes of the engines in a game, each
// started with its own pipes and working directory, the xboard feature handshake, and
// line-wise reading and writing with a transcript of everything that passed.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>
#include <vector>

// The path of the program NAME in the folder this program runs from (the engines built
// beside the runners); NAME alone when that folder cannot be told.
std::string besideThisProgram(const char* name);

struct EngineEntry {
    std::string label;    // short name for tables and tags ("marrowick", "sjeng", ...)
    std::string command;  // run through /bin/sh -c
};

// Reads "NAME", "NAME=COMMAND" or a bare command; NAME may be one of the known short
// names (marrowick, sjeng, fairy-stockfish/fsf), which supply their usual command.
EngineEntry parseEngineEntry(const std::string& text, const std::string& marrowickPath);

struct EngineProcess {
    EngineEntry entry;
    pid_t pid = -1;
    int toEngine = -1;
    int fromEngine = -1;
    bool alive = false;  // the output pipe is open
    bool writeFailed = false;
    std::string pending;  // bytes read but not yet a whole line
    std::FILE* transcript = nullptr;
    double startMs = 0;
    // Features announced by the engine.
    bool usermove = false, san = false, sigterm = true, ping = false, setboard = false;
    bool featuresDone = false;
    std::string myname;
};

double monotonicMs();
// Creates dir and every missing folder above it.
void makeDirs(const std::string& dir);

// Starts the engine in dir (created if missing) with the transcript at transcriptPath.
// Returns false when the process could not be started.
bool startEngine(EngineProcess& e, const EngineEntry& entry, const std::string& dir,
                 const std::string& transcriptPath);
// Writes one line (a line feed is added); false once the engine's input is closed.
bool sendLine(EngineProcess& e, const std::string& line);
// Reads what the engine has written; appends whole lines (without line ends) to lines.
// Marks the engine dead when its output closes.
void readLines(EngineProcess& e, std::vector<std::string>& lines);
// Reads a "feature" line; returns the features it accepted or refused as replies
// ("accepted usermove", ...), in order.
std::vector<std::string> takeFeatures(EngineProcess& e, const std::string& line);
// Sends quit, waits up to graceMs for the process, then terminates and kills it.
void stopEngine(EngineProcess& e, int graceMs);
// Notes a line in the transcript with the time since the start and a direction mark.
void transcribe(EngineProcess& e, char mark, const std::string& line);
