// marrowick-uci-match: plays local crazyhouse matches between two UCI engines.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "harness/match/uci_match.h"

namespace {

// The defaults in brackets are plain text, not read from UciMatchOptions, so a default changed
// there must be changed here too.
void usage() {
    std::puts(
        "Usage: marrowick-uci-match --engine1 ENGINE --engine2 ENGINE [options]\n"
        "\n"
        "Plays crazyhouse games between two UCI engines with real clocks, colours\n"
        "alternating, every move judged by the engine's own crazyhouse rules.\n"
        "ENGINE is marrowick, fairy-stockfish (or fsf), NAME=COMMAND, or a command.\n"
        "\n"
        "  --tc BASE+INC      clock per player, base and increment in seconds (10+0.1)\n"
        "  --movetime MS      a fixed time per move instead of clocks (go movetime)\n"
        "  --margin MS        lateness forgiven before a flag (0; 100 under --movetime)\n"
        "  --games N          number of games (2)\n"
        "  --plies N          a game reaching N plies is drawn (300)\n"
        "  --option1 N=V      setoption for engine 1 (repeatable); --option2 for engine 2\n"
        "  --out DIR          output directory (uci-match-out)\n"
        "  --first N          number of the first game, to add games to a directory (1)\n"
        "  --event TEXT       the Event tag of the game files\n"
        "  --marrowick PATH   the engine the name marrowick starts (beside this program)\n"
        "  --quiet            no progress lines\n"
        "\n"
        "Writes DIR/summary.txt (rewritten after every game), DIR/games.tsv,\n"
        "DIR/games/game-NNN.pgn, DIR/events.log (game ends, illegal moves with the\n"
        "position, info strings, stray lines) and DIR/transcripts/ (every line to and\n"
        "from each engine, with times since the game began).");
}

}  // namespace

// Reads all arguments first, then checks and resolves them, and starts the match last. A bad
// command line ends with status 2 before any engine runs, and help with 0.
int main(int argc, char** argv) {
    UciMatchOptions o;
    std::string engines[2];
    // Only the starting value: --marrowick replaces it. The engine entries are resolved after the
    // loop, so that option works before or after --engine1 and --engine2.
    std::string marrowick = besideThisProgram("marrowick");
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Steps i on to the argument it returns, so the loop does not read that argument as an
        // option. It is taken as it stands, even with a leading dash. A missing value exits here,
        // since a lambda cannot return from main.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        auto number = [&](int least) {
            const std::string v = value();
            char* end = nullptr;
            const long n = std::strtol(v.c_str(), &end, 10);
            // Refuses text without digits (end has not moved), trailing characters ("10x" stops at
            // the x) and values outside least to 1000000. The upper bound also catches overflow,
            // where strtol gives the largest or smallest long, and lets the result fit an int.
            if (end == v.c_str() || *end || n < least || n > 1000000) {
                std::fprintf(stderr, "bad value %s for %s\n", v.c_str(), a.c_str());
                std::exit(2);
            }
            return int(n);
        };
        if (a == "--engine1")
            engines[0] = value();
        else if (a == "--engine2")
            engines[1] = value();
        else if (a == "--tc") {
            // The text is kept beside the parsed milliseconds; the message below quotes it when
            // parsing fails.
            o.timeControlText = value();
            if (!parseSecondsControl(o.timeControlText, o.baseMs, o.incMs)) {
                std::fprintf(stderr, "bad time control %s (BASE+INC seconds, e.g. 10+0.1)\n",
                             o.timeControlText.c_str());
                return 2;
            }
        } else if (a == "--movetime")
            o.movetimeMs = number(1);
        else if (a == "--margin")
            o.marginMs = number(0);
        else if (a == "--games")
            o.games = number(1);
        else if (a == "--plies")
            o.maxPlies = number(1);
        else if (a == "--option1")
            o.options[0].push_back(value());
        else if (a == "--option2")
            o.options[1].push_back(value());
        else if (a == "--first")
            o.firstGame = number(1);
        else if (a == "--out")
            o.outDir = value();
        else if (a == "--event")
            o.event = value();
        else if (a == "--marrowick")
            marrowick = value();
        else if (a == "--quiet")
            o.quiet = true;
        else if (a == "-h" || a == "--help") {
            // Acts as soon as it is reached: arguments after it are not looked at, while a mistake
            // before it has already ended the program.
            usage();
            return 0;
        } else {
            std::fprintf(stderr, "unknown option %s\n\n", a.c_str());
            usage();
            return 2;
        }
    }
    if (engines[0].empty() || engines[1].empty()) {
        usage();
        return 2;
    }
    for (int i = 0; i < 2; ++i) {
        // Done only now, when the path to marrowick is final.
        o.engine[i] = parseEngineEntry(engines[i], marrowick);
        for (const std::string& option : o.options[i])
            if (option.find('=') == std::string::npos) {
                // Refused here because setOptionCommand returns "" without a '=' and
                // startUciEngine skips such an option without a word.
                std::fprintf(stderr, "bad option %s (NAME=VALUE)\n", option.c_str());
                return 2;
            }
    }
    // The tables, files and transcripts name the engines; the same engine twice gets
    // two names.
    if (o.engine[0].label == o.engine[1].label) {
        // Only the labels change, so "X" twice plays as "X-1" and "X-2". Engines given different
        // names with NAME=COMMAND keep them, even when both run the same command.
        o.engine[0].label += "-1";
        o.engine[1].label += "-2";
    }
    return runUciMatch(o);
}
