// The self-play driver: complete games of the engine against itself, two engine
// processes joined by a small driver that plays the interface. The driver keeps its
// own board, referees every move, keeps the clocks like an interface does, and in
// bughouse feeds the holdings that a partner's captures would bring.
#include "search/selfplay_driver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "movegen/movegen.h"
#include "movegen/notation.h"
#include "protocol/engine_process.h"
#include "support.h"

namespace {

#ifdef MARROWICK_SANITIZED
constexpr int kGames = 1;
#else
constexpr int kGames = 3;
#endif
constexpr int kMaxPlies = 160;

using Clock = std::chrono::steady_clock;

struct GameResult {
    int plies = 0;
    bool mate = false;
    std::string failure;  // empty when the game went by the rules
};

// Waits for the engine's move line; collects result lines on the way. Returns "" when
// nothing came within the time, and at once when the engine has told its partner that
// it sits mated (its tells end with "go") and waits for pieces.
std::string awaitMove(EngineProcess& engine, int timeoutMs) {
    constexpr int kSliceMs = 50;
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < deadline) {
        int left = int(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
        bool found = false;
        std::vector<std::string> lines =
            engine.readUntil("move", left < kSliceMs ? (left > 0 ? left : 1) : kSliceMs, &found);
        for (const std::string& l : lines)
            if (l.rfind("move ", 0) == 0) return l.substr(5);
        if (found) continue;
        bool sits = false;
        engine.readUntil("tellics ptell go", 1, &sits, true);
        if (sits) break;
    }
    return "";
}

std::string holdingText(const Board& b) {
    std::string text = "holding [";
    for (Colour c = 0; c < 2; ++c) {
        for (PieceType t = kPawn; t <= kQueen; ++t) text += std::string(b.hand[c][t], "?PRNBQ"[t]);
        text += c == kWhite ? "] [" : "]";
    }
    return text;
}

// The engine's output so far and the driver's position, for a failure message.
std::string describe(const char* what, int ply, EngineProcess& engine, const Board& b) {
    char fen[256];
    boardToFen(b, fen, sizeof fen);
    std::string text(what);
    text += " at ply ";
    text += std::to_string(ply);
    text += " in ";
    text += fen;
    for (const std::string& l : engine.allLines()) {
        text += "\n| ";
        text += l;
    }
    return text;
}

void sendClocks(EngineProcess& engine, int ownMs, int otherMs) {
    engine.send("time " + std::to_string(ownMs > 0 ? ownMs / 10 : 0));
    engine.send("otim " + std::to_string(otherMs > 0 ? otherMs / 10 : 0));
}

// Crazyhouse at 3 s a side plus 0.1 s a move, added after each move as an interface
// does; bughouse thinks 90 ms a move whatever its clock. A sanitizer slows the engine
// several times over while the driver's clock runs at wall speed, so there the game
// is longer: on a loaded machine a crowded board with full hands otherwise flags.
#ifdef MARROWICK_SANITIZED
constexpr int kBaseMs = 10000, kIncrementMs = 200;
#else
constexpr int kBaseMs = 3000, kIncrementMs = 100;
#endif

GameResult playGame(EngineProcess* engines[2], bool bughouse, int feedsPerGame, std::mt19937& rng) {
    GameResult result;
    setUpFen(gameBoard, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[] w KQkq - 0 1", bughouse);
    Board& b = gameBoard;
    int clockMs[2] = {kBaseMs, kBaseMs};
    for (Colour c = 0; c < 2; ++c) {
        engines[c]->send(bughouse ? "variant bughouse" : "variant crazyhouse");
        sendClocks(*engines[c], clockMs[c], clockMs[1 - c]);
    }
    engines[kWhite]->send("go");
    int feeds = 0;
    for (; result.plies < kMaxPlies; ++result.plies) {
        const Colour mover = b.sideToMove;
        auto start = Clock::now();
        // A longer wait in bughouse means the engine sits.
        std::string text = awaitMove(*engines[mover], bughouse ? 3000 : 10000);
        int used = int(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
        if (text.empty()) {
            if (bughouse && ++feeds <= feedsPerGame) {
                // The partner sends a knight and says go, as one would.
                addToHand(b, mover, kKnight, true);
                for (int c = 0; c < 2; ++c) engines[c]->send(holdingText(b));
                engines[mover]->send("ptell go");
                --result.plies;
                continue;
            }
            result.failure = describe("no move", result.plies, *engines[mover], b);
            return result;
        }
        clockMs[mover] -= used;
        if (!bughouse && clockMs[mover] < 0) {
            result.failure = describe("time loss", result.plies, *engines[mover], b);
            return result;
        }
        clockMs[mover] += kIncrementMs;
        Move m = textToMove(b, text.c_str());
        if (!isLegalMove(b, m)) {
            result.failure =
                describe(("illegal move " + text).c_str(), result.plies, *engines[mover], b);
            return result;
        }
        makeMove(b, m);
        EngineProcess& next = *engines[opposite(mover)];
        sendClocks(next, clockMs[opposite(mover)], clockMs[mover]);
        next.send(text);
        if (isMated(b)) {
            result.mate = true;
            ++result.plies;
            return result;
        }
        if (bughouse && rng() % 3 == 0) {
            // A partner's capture on the other board reaches one of the hands; the
            // server tells both players after the move.
            addToHand(b, Colour(rng() % 2), PieceType(1 + rng() % 5), true);
            for (int c = 0; c < 2; ++c) engines[c]->send(holdingText(b));
        }
    }
    for (int c = 0; c < 2; ++c) engines[c]->send("result 1/2-1/2");
    return result;
}

}  // namespace

void selfPlay(bool bughouse, const std::vector<std::string>& setup, int feedsPerGame) {
    initEngineForTests();
    EngineProcess white, black;
    ASSERT_TRUE(white.start());
    ASSERT_TRUE(black.start());
    EngineProcess* engines[2] = {&white, &black};
    for (EngineProcess* e : engines) {
        e->send("xboard");
        e->send("protover 2");
        for (const std::string& line : setup) e->send(line);
    }
    std::mt19937 rng(bughouse ? 99 : 98);
    int mates = 0;
    for (int g = 0; g < kGames; ++g) {
        GameResult r = playGame(engines, bughouse, feedsPerGame, rng);
        ASSERT_EQ(r.failure, "") << "game " << g;
        ASSERT_GT(r.plies, 0);
        mates += r.mate;
        for (EngineProcess* e : engines) {
            e->sync();  // still answering
            ASSERT_TRUE(e->running());
        }
    }
    EXPECT_EQ(white.quit(), 0);
    EXPECT_EQ(black.quit(), 0);
    EXPECT_EQ(white.errorOutput(), "");
    EXPECT_EQ(black.errorOutput(), "");
    // Crazyhouse games end in mate; one game alone (the sanitizer build's) may run to
    // the ply limit on a loaded machine, so the count is asked of several.
    if (!bughouse && kGames > 1) {
        EXPECT_GT(mates, 0);
    }
}
