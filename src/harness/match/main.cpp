// marrowick-match: plays local four-engine bughouse matches between xboard engines.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "harness/match/match.h"

namespace {

void usage() {
    std::puts(
        "Usage: marrowick-match --team1 ENGINE[,ENGINE] --team2 ENGINE[,ENGINE] [options]\n"
        "\n"
        "Plays bughouse games between two teams of xboard engines, four clocks in real time.\n"
        "ENGINE is marrowick, sjeng, fairy-stockfish (or fsf), NAME=COMMAND, or a command.\n"
        "A team given one engine plays it on both boards.\n"
        "\n"
        "  --tc MIN+INC       time control per player, minutes and increment seconds (2+0)\n"
        "  --games N          number of games (2)\n"
        "  --out DIR          output directory (match-out)\n"
        "  --first N          number of the first game, to add games to a directory (1)\n"
        "  --no-rotate        keep the seats; by default the teams swap colours every game\n"
        "                     and the team members swap boards every two games\n"
        "  --ponder           let engines think on the opponent's time (sends hard)\n"
        "  --event TEXT       the Event tag of the game files\n"
        "  --marrowick PATH   the engine the name marrowick starts (beside this program)\n"
        "  --quiet            no progress lines\n"
        "\n"
        "Writes DIR/summary.txt (the table, rewritten after every game), DIR/games.tsv,\n"
        "DIR/games/game-NNN.bpgn, DIR/tells.log (every relayed partner tell),\n"
        "DIR/events.log (flags, mate claims, Sorry answers, refused commands, server\n"
        "commands) and DIR/transcripts/ (every line to and from each engine).");
}

// strtod stops at the plus sign, so "2+1" yields 2 minutes (baseMs 120000), and the text after the
// plus yields 1 second (incMs 1000). A text without a plus gets no increment. When nothing
// readable stands at the front, or the time is zero or less, it returns false before o is changed.
bool parseTimeControl(const std::string& text, MatchOptions& o) {
    const auto plus = text.find('+');
    char* end = nullptr;
    const double minutes = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || minutes <= 0) return false;
    const double inc =
        plus == std::string::npos ? 0 : std::strtod(text.c_str() + plus + 1, nullptr);
    // int() cuts toward zero, so half a millisecond is added first to round to the nearest: 0.1
    // minutes becomes 6000 even if the product falls just below it.
    o.baseMs = int(minutes * 60000 + 0.5);
    o.incMs = int(inc * 1000 + 0.5);
    o.timeControlText = text;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    MatchOptions o;
    std::string teams[2];
    std::string marrowick = besideThisProgram("marrowick");
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Steps i past the value, so that the loop does not take it for an option. Call it once
        // per option; a missing value ends the program with status 2.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--team1")
            teams[0] = value();
        else if (a == "--team2")
            teams[1] = value();
        else if (a == "--tc") {
            if (!parseTimeControl(value(), o)) {
                // value() has already moved i, so argv[i] is the refused text itself.
                std::fprintf(stderr, "bad time control %s (MIN+INC, e.g. 2+0)\n", argv[i]);
                return 2;
            }
        } else if (a == "--games")
            o.games = std::atoi(value().c_str());
        else if (a == "--first")
            o.firstGame = std::atoi(value().c_str());
        else if (a == "--out")
            o.outDir = value();
        else if (a == "--no-rotate")
            o.rotate = false;
        else if (a == "--ponder")
            o.ponder = true;
        else if (a == "--event")
            o.event = value();
        else if (a == "--marrowick")
            marrowick = value();
        else if (a == "--quiet")
            o.quiet = true;
        else if (a == "-h" || a == "--help") {
            usage();
            return 0;
        } else {
            std::fprintf(stderr, "unknown option %s\n\n", a.c_str());
            usage();
            return 2;
        }
    }
    // atoi yields 0 for a text that is no number, so "--games x" ends here too.
    if (teams[0].empty() || teams[1].empty() || o.games < 1) {
        usage();
        return 2;
    }
    // Entries are parsed after the whole command line has been read, so --marrowick works before
    // or after the team options. Without a comma, substr(0, npos) is the whole text and serves for
    // both boards; "sjeng,marrowick" puts sjeng in slot 0 and marrowick in slot 1.
    for (int t = 0; t < 2; ++t) {
        const auto comma = teams[t].find(',');
        const std::string first = teams[t].substr(0, comma);
        const std::string second = comma == std::string::npos ? first : teams[t].substr(comma + 1);
        o.team[t][0] = parseEngineEntry(first, marrowick);
        o.team[t][1] = parseEngineEntry(second, marrowick);
    }
    // The status is 0 once the games are played, whoever won; usage errors returned 2 above.
    return runMatch(o);
}
