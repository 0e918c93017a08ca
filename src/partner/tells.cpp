// Partner tells: the vocabulary of bughouse partners (the engine's own short words,
// human shorthand and other engines' phrasings), the flags each meaning sets, the
// replies, the greeting for a new partner and the help texts.
#include <strings.h>

#include <cctype>
#include <cstring>

#include "movegen/notation.h"
#include "partner/partner.h"
#include "platform/version.h"
#include "protocol/xboard.h"
#include "search/gameboard.h"
#include "search/worker.h"

namespace {

bool same(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

using M = TellMeaning;
using T = TellMatch;

// One table for every partner. Partners on chess servers speak in three dialects: the
// engine's own words (and a Marrowick partner's sentences built on them), the shorthand
// of human players, and the fixed sentences of other engines, which mostly announce or
// acknowledge something and expect no answer. Sentences come before the words they
// begin with ("sit means to sit" is help text, not a request to sit); piece requests
// come before the chatter words they share ("no q" is a refusal, "no" is chatter).
const TellPhrase vocabulary[] = {
    // Help texts and acknowledgements of engines, which begin with command words.
    {"sit means to sit", T::prefix, M::chatter, "sit means to sit, go means to stop sitting."},
    {"if you tell me", T::prefix, M::chatter, "if you tell me that you are sitting I know"},
    {"use flag", T::prefix, M::chatter, "Use flag to tell me to flag my opponent"},
    {"use abort", T::prefix, M::chatter, "Use abort to make me offer or accept an abort request"},
    {"i understand the following", T::prefix, M::chatter,
     "I understand the following commands:  sitting/frozen, sit, go/move, flag and abort."},
    {"commands that i understand", T::prefix, M::chatter,
     "Commands that I understand are : sit, go, fast, slow, abort, flag"},
    {"for help on", T::prefix, M::chatter,
     "For help on some commands that I understand, ptell me 'help'"},
    {"i listen to the commands", T::prefix, M::chatter,
     "I listen to the commands help, sit, go, move, fast, slow, dead, x, time, and otim."},
    {"tell 'help", T::prefix, M::chatter, "Tell 'help sit', etc. for details."},
    {"after receiving", T::prefix, M::chatter, "After receiving 'sit', I stop moving."},
    {"if you specify", T::prefix, M::chatter, "If you specify a valid move, e.g., 'move e2e4'"},
    {"'time' together", T::prefix, M::chatter, "'time' together with your time in centiseconds"},
    {"'otim' together", T::prefix, M::chatter, "'otim' together with your opponent's time"},
    {"e.g.", T::prefix, M::chatter, "E.g., 'time 1000' for 10 seconds."},
    // A partner that says it sits until told to go may have read the engine's
    // "sitting ..." (I sit) as "sit": unless the engine asked it to sit, it is told go.
    {"i sit", T::prefix, M::willSit, "I sit, tell me 'go' to continue"},
    {"ok, i sit", T::prefix, M::willSit, "Ok, I sit next move. Tell me when to go."},
    {"i play", T::prefix, M::acknowledged, "I play fast, tell me 'slow' to play normally again"},
    {"flagging", T::word, M::acknowledged, "Flagging..."},
    {"requesting abort", T::prefix, M::acknowledged, "Requesting abort..."},
    // Greetings: one that begins with the word hi, hi!, hello or hiya as written is
    // answered, whatever follows; an introduction ("Hi.  Thanks for being my partner",
    // Sjeng's "Hello! I am Sjeng") is not: two partners that answered each other's
    // introductions would never stop.
    {"hi", T::exactWord, M::hello, "hi partner"},
    {"hi!", T::exactWord, M::hello, "hi!"},
    {"hello", T::exactWord, M::hello, "hello there"},
    {"hiya", T::exactWord, M::hello, "hiya"},
    {"hey", T::whole, M::hello, "hey"},
    {"hi", T::word, M::greeting,
     "Hi.  Thanks for being my partner.  Tell me \"help\" for the commands I understand"},
    {"hello", T::word, M::greeting, "Hello! I am Sjeng and hope you enjoy playing with me."},
    {"hey", T::word, M::greeting, "hey partner, good luck"},
    {"greetings", T::word, M::greeting, "Greetings."},
    {"partner", T::word, M::greeting,
     "partner Fairy-Stockfish is an engine. Ask it 'help' for supported commands."},
    // The partner is mated and waits, or sits: no pieces come for either side.
    {"i am forcedly mated", T::prefix, M::partnerMated,
     "I am forcedly mated (dead). Tell me 'go' to start moving into it."},
    {"i am mated", T::prefix, M::partnerSits, "I am mated"},
    {"i'm mated", T::prefix, M::partnerSits, "i'm mated"},
    {"i am dead", T::prefix, M::partnerSits, "I am dead"},
    {"i'm dead", T::prefix, M::partnerSits, "i'm dead, sitting"},
    {"im dead", T::prefix, M::partnerSits, "im dead"},
    {"i am sitting", T::prefix, M::partnerSits, "I am sitting"},
    {"i'm sitting", T::prefix, M::partnerSits, "i'm sitting"},
    {"sitting", T::word, M::partnerSits, "sitting (I am mated)"},
    {"frozen", T::word, M::partnerSits, "frozen"},
    {"dead", T::word, M::partnerSits, "dead"},
    {"mated", T::word, M::partnerSits, "mated"},
    // Sit on the move.
    {"don't move", T::whole, M::sit, "don't move"},
    {"dont move", T::whole, M::sit, "dont move"},
    {"please sit", T::whole, M::sit, "please sit"},
    {"sit", T::word, M::sit, "sit (I am in trouble)"},
    {"wait", T::word, M::sit, "wait"},
    {"hold", T::word, M::sit, "hold"},
    {"stall", T::word, M::sit, "stall"},
    // Move.
    {"move", T::move, M::playMove, "move e2e4"},
    {"go fast", T::whole, M::fast, "go fast"},
    {"play fast", T::whole, M::fast, "play fast"},
    {"you can move", T::whole, M::go, "you can move"},
    {"go", T::word, M::go, "go (I am ok)"},
    {"play", T::word, M::go, "play"},
    {"fast", T::word, M::fast, "fast"},
    {"hurry", T::word, M::fast, "hurry"},
    {"slow", T::word, M::slow, "slow"},
    // Server actions and the end of a sitting.
    {"flag", T::word, M::flag, "flag"},
    {"abort", T::word, M::abort, "abort"},
    {"cancel", T::word, M::cancel, "cancel"},
    {"x", T::word, M::cancel, "x"},
    {"no longer dead", T::prefix, M::cancel, "no longer dead"},
    // Pieces: +, ++ and +++ (the piece is good, very good, mates) ask for it; -, -- and
    // --- (bad, very bad, mates me) ask that the opponent does not get it.
    {"+++", T::piece, M::wanted, "+++q"},
    {"++", T::piece, M::wanted, "++r"},
    {"+", T::piece, M::wanted, "+n"},
    {"---", T::piece, M::refused, "---q"},
    {"--", T::piece, M::refused, "--p"},
    {"-", T::piece, M::refused, "-q"},
    {"need", T::piece, M::wanted, "need n"},
    {"want", T::piece, M::wanted, "want a knight"},
    {"give me", T::piece, M::wanted, "give me q"},
    {"get me", T::piece, M::wanted, "get me a rook"},
    {"no more", T::piece, M::refused, "no more knights"},
    {"no", T::piece, M::refused, "no q"},  // also "no trades"
    // The partner mates if its opponent gets nothing more: a refusal of every trade.
    {"mate in", T::prefix, M::refused, "Mate in 3, give him no more pieces."},
    {"dont give", T::piece, M::refused, "dont give q"},
    {"don't give", T::piece, M::refused, "don't give a queen"},
    {"dont trade", T::piece, M::refused, "dont trade q"},
    {"don't trade", T::piece, M::refused, "don't trade queens"},
    {"you can trade freely", T::prefix, M::wanted, "You can trade freely."},
    {"trade freely", T::prefix, M::wanted, "trade freely"},
    // Answers to the engine's own tells.
    {"ok", T::word, M::acknowledged, "Ok, I'm moving."},
    {"okay", T::word, M::acknowledged, "okay"},
    {"k", T::word, M::acknowledged, "k"},
    {"sure", T::word, M::acknowledged, "sure"},
    {"roger", T::word, M::acknowledged, "roger"},
    {"noted", T::word, M::acknowledged, "noted"},
    {"sorry", T::word, M::acknowledged, "Sorry, but I don't understand that command."},
    // Chatter.
    {"good luck", T::prefix, M::chatter, "good luck"},
    {"have fun", T::prefix, M::chatter, "have fun"},
    {"well played", T::prefix, M::chatter, "well played"},
    {"thanks", T::word, M::chatter, "thanks"},
    {"thank", T::word, M::chatter, "thank you"},
    {"thx", T::word, M::chatter, "thx"},
    {"ty", T::word, M::chatter, "ty"},
    {"gl", T::word, M::chatter, "gl"},
    {"hf", T::word, M::chatter, "hf"},
    {"glhf", T::word, M::chatter, "glhf"},
    {"gg", T::word, M::chatter, "gg"},
    {"wp", T::word, M::chatter, "wp"},
    {"np", T::word, M::chatter, "np"},
    {"lol", T::word, M::chatter, "lol"},
    {"nice", T::word, M::chatter, "nice"},
    {"wow", T::word, M::chatter, "wow"},
    {"oops", T::word, M::chatter, "oops"},
    {"yes", T::word, M::chatter, "yes"},
    {"yeah", T::word, M::chatter, "yeah"},
    {"no", T::word, M::chatter, "no"},
    {"bye", T::word, M::chatter, "bye"},
    {":)", T::word, M::chatter, ":)"},
    {"time", T::word, M::chatter, "time 1000"},
    {"otim", T::word, M::chatter, "otim 1200"},
};

bool isTrailing(char c) {
    return c == '.' || c == ',' || c == '!' || c == '?' || c == ':' || c == ';';
}
bool isBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

const char* skipBlanks(const char* p) {
    while (isBlank(*p)) ++p;
    return p;
}

// Copies text (at most size - 1 characters) without trailing blanks and punctuation.
void trimmed(const char* text, int length, char* out, int size) {
    int n = length < size - 1 ? length : size - 1;
    while (n > 0 && (isBlank(text[n - 1]) || isTrailing(text[n - 1]))) --n;
    std::memcpy(out, text, std::size_t(n));
    out[n] = 0;
}

bool startsWith(const char* text, const char* phrase) {
    return strncasecmp(text, phrase, std::strlen(phrase)) == 0;
}

// What a piece word names, for the acknowledgement; nullptr when it names none.
const char* pieceName(const char* word) {
    static const struct {
        const char* word;
        const char* name;
    } names[] = {
        {"p", "pawn"},
        {"pawn", "pawn"},
        {"pawns", "pawn"},
        {"n", "knight"},
        {"knight", "knight"},
        {"knights", "knight"},
        {"b", "bishop"},
        {"bishop", "bishop"},
        {"bishops", "bishop"},
        {"r", "rook"},
        {"rook", "rook"},
        {"rooks", "rook"},
        {"q", "queen"},
        {"queen", "queen"},
        {"queens", "queen"},
        {"d", "diagonal piece"},
        {"diagonal", "diagonal piece"},
        {"h", "heavy piece"},
        {"heavy", "heavy piece"},
        {"heavies", "heavy piece"},
        {"trades", "trades"},
        {"trade", "trades"},
        {"trading", "trades"},
    };
    for (const auto& n : names)
        if (same(word, n.word)) return n.name;
    return nullptr;
}

// The piece a "piece" row names after its phrase, or nullptr.
const char* pieceAfter(const char* text, const char* phrase) {
    if (!startsWith(text, phrase)) return nullptr;
    const char* p = text + std::strlen(phrase);
    const bool sign = phrase[0] == '+' || phrase[0] == '-';
    if (sign && (*p == '+' || *p == '-')) return nullptr;  // a longer sign is another row
    if (!sign) {
        if (!isBlank(*p)) return nullptr;  // "no" must be a word of its own
        p = skipBlanks(p);
        if (startsWith(p, "a ")) p = skipBlanks(p + 2);
        if (startsWith(p, "an ")) p = skipBlanks(p + 3);
    }
    char word[32];
    trimmed(p, int(std::strlen(p)), word, sizeof word);
    return pieceName(word);
}

// The move a "move" row names after its phrase, or no move.
Move moveAfter(const char* text, const char* phrase) {
    const char* p = text + std::strlen(phrase);
    if (!isBlank(*p)) return kNoMove;
    p = skipBlanks(p);
    char word[32];
    trimmed(p, int(std::strlen(p)), word, sizeof word);
    return word[0] ? textToMove(gameBoard, word) : kNoMove;
}

bool rowMatches(const TellPhrase& row, const char* text) {
    char buffer[kMaxLineChars + 2];
    switch (row.match) {
        case T::word: {
            int n = 0;
            while (text[n] && !isBlank(text[n])) ++n;
            trimmed(text, n, buffer, sizeof buffer);
            return same(buffer, row.phrase);
        }
        case T::exactWord: {
            int n = 0;
            while (text[n] && !isBlank(text[n])) ++n;
            return n == int(std::strlen(row.phrase)) && strncasecmp(text, row.phrase, n) == 0;
        }
        case T::whole:
            trimmed(text, int(std::strlen(text)), buffer, sizeof buffer);
            return same(buffer, row.phrase);
        case T::prefix:
            return startsWith(text, row.phrase);
        case T::piece:
            return pieceAfter(text, row.phrase) != nullptr;
        case T::move: {
            if (!startsWith(text, row.phrase)) return false;
            return isMove(moveAfter(text, row.phrase));
        }
    }
    return false;
}

// Whether the tell is the bare "sitting" with which a partner answers "sit", after
// the engine asked its partner to sit.
bool answersOwnSit(const char* text) {
    if (!bughouseState.askedPartnerToSit) return false;
    char buffer[kMaxLineChars + 2];
    trimmed(text, int(std::strlen(text)), buffer, sizeof buffer);
    return same(buffer, "sitting");
}

// The acknowledgement of a request or refusal.
void acknowledge(const TellPhrase& row, const char* text) {
    const char* piece = row.match == T::piece ? pieceAfter(text, row.phrase) : "trades";
    const bool trades = std::strcmp(piece, "trades") == 0;
    if (row.meaning == M::wanted) {
        if (trades)
            output("tellics ptell OK, trades are fine\n");
        else
            outputf("tellics ptell OK, you want a %s\n", piece);
    } else {
        if (trades)
            output("tellics ptell OK, no trades\n");
        else
            outputf("tellics ptell OK, no %s for your opponent\n", piece);
    }
}

}  // namespace

const TellPhrase* tellVocabulary(int* count) {
    *count = int(sizeof vocabulary / sizeof vocabulary[0]);
    return vocabulary;
}

const TellPhrase* findTellPhrase(const char* text) {
    text = skipBlanks(text);
    for (const TellPhrase& row : vocabulary)
        if (rowMatches(row, text)) return &row;
    return nullptr;
}

void startSitting() {
    bughouseState.engineSitting = 1;
    output("tellics ptell sitting\n");
}

void takePartnerMove(Move m) {
    bughouseState.partnerMove = m;
    control.moveNow = 1;
    partnerLetsMove();
    searchWorker().stop = 1;
}

void partnerHelp(const char* w) {
    if (same(w, "intro")) {
        output(
            "tellics ptell Hi.  Thanks for being my partner.  Tell me \"help\" for the "
            "commands I understand and please visit ");
        output(kWebPage);
        output("\n");
    } else if (same(w, "sitting") || same(w, "frozen")) {
        output(
            "tellics ptell if you tell me that you are sitting I know that no stuff comes for "
            "me or my opponent. \n");
    } else if (same(w, "sit") || same(w, "go")) {
        output("tellics ptell sit means to sit, go means to stop sitting. \n");
    } else if (same(w, "flag")) {
        output(
            "tellics ptell Use flag to tell me to flag my opponent (I usally have autoflag on, "
            "but sometimes I forget).\n");
    } else if (same(w, "abort")) {
        output("tellics ptell Use abort to make me offer or accept an abort request\n");
    } else if (!w[0]) {
        output(
            "tellics ptell I understand the following commands:  sitting/frozen, sit, "
            "go/move, flag and abort. Also If you tell me a move then I'll play it. Tell me "
            "help <the command> for help on that command.\n");
    } else {
        outputf("tellics ptell Sorry I don't have help on %s\n", w);
    }
}

int partnerTell(const char* text) {
    text = skipBlanks(text);
    char w1[kMaxLineChars + 2], w2[kMaxLineChars + 2];
    {
        int n = 0;
        while (text[n] && !isBlank(text[n])) ++n;
        std::memcpy(w1, text, std::size_t(n));
        w1[n] = 0;
        const char* rest = skipBlanks(text + n);
        int k = 0;
        while (rest[k] && !isBlank(rest[k])) ++k;
        std::memcpy(w2, rest, std::size_t(k));
        w2[k] = 0;
    }
    if (same(w1, "help")) {
        partnerHelp(w2);
        return 1;
    }
    // In a running crazyhouse game there is no partner to listen to.
    if (isCrazyhouse(gameBoard) && gameActive) return 1;
    const TellPhrase* row = findTellPhrase(text);
    if (!row) {
        const Move m = textToMove(gameBoard, w1);
        if (!isMove(m)) return -1;
        takePartnerMove(m);  // tested for legality only when the move decision uses it
        return 0;
    }
    switch (row->meaning) {
        case M::partnerSits:
            bughouseState.partnerSitting = bughouseState.partnerBoardStill = 1;
            // The answer to the engine's own "sit" is no news: the partner sits as
            // asked, and the engine's own sitting goes on.
            if (!answersOwnSit(text)) partnerLetsMove();
            return 0;
        case M::partnerMated:
            // Sitting is its only hope of pieces: it keeps waiting, and hears that
            // its tell arrived.
            bughouseState.partnerSitting = bughouseState.partnerBoardStill = 1;
            partnerLetsMove();
            output("tellics ptell OK, you sit\n");
            return 0;
        case M::sit:
            // Analysis plays no moves: there is nothing to sit on.
            if (control.analyzeMode) return 1;
            startSitting();
            return 0;
        case M::go:
        case M::fast:
            bughouseState.partnerSaidGo = 1;
            partnerLetsMove();
            requestStop();
            return 0;
        case M::slow:
            output("tellics ptell OK, normal speed\n");
            return 1;
        case M::flag:
            output("tellics flag\n");
            return 0;
        case M::cancel:
            bughouseState.partnerSitting = bughouseState.partnerBoardStill = 0;
            partnerLetsMove();
            return 0;
        case M::abort:
            output("tellics abort\n");
            return 0;
        case M::hello:
            output("tellics ptell hi!\n");
            return 1;
        case M::playMove:
            takePartnerMove(moveAfter(text, row->phrase));
            return 0;
        case M::wanted:
        case M::refused:
            acknowledge(*row, text);
            return 1;
        case M::willSit:
            if (!bughouseState.askedPartnerToSit && !control.analyzeMode && !control.forceMode &&
                !isCrazyhouse(gameBoard)) {
                output("tellics ptell go\n");
                return 0;
            }
            return 1;
        case M::greeting:
        case M::acknowledged:
        case M::chatter:
            return 1;
    }
    return -1;
}
