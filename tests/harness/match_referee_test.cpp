// The match runner's referee: pieces passed to the partner's hand, the bughouse mate
// rule, holdings, algebraic notation and the game file the test modes read.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "harness/harness.h"
#include "harness/match/referee.h"
#include "movegen/movegen.h"
#include "protocol/protocol.h"
#include "protocol/xboard_fixture.h"
#include "support.h"

namespace {

struct RefereeFixture : testing::Test {
    std::unique_ptr<RefereeGame> game = std::make_unique<RefereeGame>();
    void SetUp() override {
        initXboardForTests();
        refereeInit();
        newRefereeGame(*game);
    }
    // Sets up a board from a FEN under the referee's rules.
    void setBoard(int board, const char* fen) {
        char error[128];
        ASSERT_EQ(setupFen(game->board[board], fen, error, sizeof error), 0) << error;
    }
    void play(int board, const char* text) {
        const MoveOutcome r = refereeMove(*game, board, text);
        ASSERT_EQ(r.fault, MoveFault::None) << text;
    }
};

TEST(MatchSeats, PartnersPlayTheOtherColourOnTheOtherBoard) {
    for (int s = 0; s < kSeats; ++s) {
        const int p = partnerSeat(s);
        EXPECT_NE(seatBoard(s), seatBoard(p));
        EXPECT_NE(seatColour(s), seatColour(p));
        EXPECT_EQ(seatTeam(s), seatTeam(p));
        EXPECT_EQ(seatOf(seatBoard(s), seatColour(s)), s);
    }
    EXPECT_NE(seatTeam(0), seatTeam(1));
}

// A capture on one board lands in the partner's hand on the other, and a promoted
// piece goes there as a pawn; the capturer's own hand stays as it was.
TEST_F(RefereeFixture, CapturesGoToThePartnerAndPromotedPiecesAsPawns) {
    setBoard(0, "r6k/1P6/8/8/8/8/r7/7K[] w - - 0 1");
    MoveOutcome r = refereeMove(*game, 0, "b7a8q");
    ASSERT_EQ(r.fault, MoveFault::None);
    EXPECT_EQ(r.passed, kRook);
    EXPECT_EQ(r.san, "bxa8=Q+");
    EXPECT_EQ(holdingText(game->board[0]), "[] []");
    EXPECT_EQ(holdingText(game->board[1]), "[] [r]");  // black on B is white A's partner
    r = refereeMove(*game, 0, "Rxa8");
    ASSERT_EQ(r.fault, MoveFault::None);
    EXPECT_EQ(r.passed, kPawn);
    EXPECT_EQ(holdingText(game->board[0]), "[] []");
    EXPECT_EQ(holdingText(game->board[1]), "[P] [r]");
    for (const Board& b : game->board) EXPECT_EQ(boardProblem(b), "");

    // The mark travels with a promoted piece that moves on.
    newRefereeGame(*game);
    setBoard(0, "7k/1P6/8/8/8/8/r7/7K[] w - - 0 1");
    for (const char* text : {"b7b8q", "h8h7", "b8b2"}) play(0, text);
    r = refereeMove(*game, 0, "a2b2");
    EXPECT_EQ(r.passed, kPawn);
    EXPECT_EQ(r.san, "Rxb2");
    EXPECT_EQ(holdingText(game->board[1]), "[P] []");

    // A capture on board B goes back to board A, by the same rule.
    setBoard(1, "4k3/8/8/3p4/4P3/8/8/4K3[] w - - 0 1");
    play(1, "exd5");
    EXPECT_EQ(holdingText(game->board[0]), "[] [p]");
    // Holdings list pawns, knights, bishops, rooks, queens, white in capitals.
    setHandCount(game->board[0], kWhite, kQueen, 1);
    setHandCount(game->board[0], kWhite, kKnight, 2);
    setHandCount(game->board[0], kWhite, kPawn, 1);
    setHandCount(game->board[0], kBlack, kBishop, 1);
    EXPECT_EQ(holdingText(game->board[0]), "[PNNQ] [pb]");
}

// The bughouse mate rule: a check a dropped piece could block is no mate, a contact or
// knight check or a double check with no move is.
TEST_F(RefereeFixture, MateOnlyWhenNoDropCouldParryTheCheck) {
    struct Case {
        const char* fen;
        const char* move;
        const char* san;
        bool mates;
    } cases[] = {
        {"1q5k/8/8/8/8/3n4/8/K7[] b - - 0 1", "b8b2", "Qb2#", true},   // contact, guarded
        {"2r4k/8/8/8/8/8/PP6/K7[] b - - 0 1", "c8c1", "Rc1+", false},  // b1 could be blocked
        {"7k/8/8/8/3n4/8/PP6/KN6[] b - - 0 1", "d4c2", "Nc2#", true},  // knight check
        {"7k/8/8/8/3n4/8/PP6/KN6[] b - - 0 1", "h8g8", "Kg8", false},  // no check at all
    };
    for (const Case& c : cases) {
        newRefereeGame(*game);
        setBoard(0, c.fen);
        const MoveOutcome r = refereeMove(*game, 0, c.move);
        ASSERT_EQ(r.fault, MoveFault::None) << c.fen;
        EXPECT_EQ(r.san, c.san) << c.fen;
        EXPECT_EQ(r.mates, c.mates) << c.fen;
    }
    // The distant check leaves white without a move and still not mated; in crazyhouse
    // the same position is mate.
    setBoard(0, "7k/8/8/8/8/8/PP6/K1r5[] w - - 0 1");
    EXPECT_EQ(legalMoveCount(game->board[0]), 0);
    EXPECT_EQ(refereeMated(game->board[0]), 0);
    selectCrazyhouse(game->board[0]);
    EXPECT_EQ(isMated(game->board[0]), 1);
    selectBughouse(game->board[0]);
}

TEST_F(RefereeFixture, RefusesWhatIsNoLegalMoveAndChangesNothing) {
    const Board before = game->board[0];
    EXPECT_EQ(refereeMove(*game, 0, "e2e5").fault, MoveFault::Illegal);
    EXPECT_EQ(refereeMove(*game, 0, "P@e4").fault, MoveFault::Illegal);  // empty hand
    EXPECT_EQ(refereeMove(*game, 0, "hello").fault, MoveFault::NotAMove);
    EXPECT_EQ(restoreProblem(before, game->board[0]), "");
    EXPECT_EQ(game->board[0].historyIndex, 1);
}

TEST_F(RefereeFixture, AlgebraicNotationNamesWhatTellsMovesApart) {
    struct Case {
        const char* fen;
        const char* move;
        const char* san;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/2N1K1N1[] w - - 0 1", "g1e2", "Nge2"},
        {"4k3/8/8/8/8/R7/8/R3K3[] w - - 0 1", "a3a2", "R3a2"},
        {"4k3/8/8/3p4/4P3/8/8/4K3[] w - - 0 1", "e4d5", "exd5"},
        {"4k3/8/8/8/8/8/8/4K2R[] w K - 0 1", "e1g1", "O-O"},
        {"4k3/8/8/8/8/8/8/4K3[N] w - - 0 1", "N@f6", "N@f6+"},
        {"7k/3P4/8/8/8/8/8/4K3[] w - - 0 1", "d7d8n", "d8=N"},
    };
    for (const Case& c : cases) {
        newRefereeGame(*game);
        setBoard(0, c.fen);
        const Move m = textToMove(game->board[0], c.move);
        EXPECT_EQ(moveToSan(game->board[0], m), c.san) << c.fen;
        // The engine reads the notation back as the same move.
        EXPECT_EQ(textToMove(game->board[0], c.san), m) << c.san;
    }
}

// The game file holds both boards' moves in the order played; the engine's game-file
// reader finds each board's moves in order and then the result.
TEST_F(RefereeFixture, GameFileIsReadBackByTheGameFileReader) {
    const std::vector<std::pair<int, const char*>> played = {
        {0, "e2e4"}, {1, "d2d4"}, {0, "d7d5"}, {1, "g8f6"}, {0, "e4d5"},  // pawn to B's black
        {1, "c2c4"}, {1, "P@e4"}, {0, "d8d5"}, {0, "b1c3"}, {0, "d5a5"},
    };
    for (const auto& [board, text] : played) {
        play(board, text);
        RecordedMove rec;
        rec.board = board;
        rec.colour = opposite(game->board[board].sideToMove);
        rec.number = game->board[board].historyIndex / 2;
        rec.clockAfterMs = 119500;
        rec.atMs = 0;
        game->moves.push_back(rec);
    }
    // The notation as recorded: replay to fill it in.
    {
        auto fresh = std::make_unique<RefereeGame>();
        newRefereeGame(*fresh);
        for (std::size_t i = 0; i < played.size(); ++i)
            game->moves[i].san = refereeMove(*fresh, played[i].first, played[i].second).san;
    }
    GameHeader h;
    h.event = "test \"quoted\"";
    h.site = "local";
    h.date = "2026.01.01";
    h.timeControl = "120+0";
    for (int s = 0; s < kSeats; ++s) h.player[s] = seatName(s);
    h.result = "0-1";
    h.termination = "A-white lost on time {really} 1-0";
    std::FILE* f = std::tmpfile();
    writeGameFile(f, h, *game);
    std::rewind(f);
    char text[kGameTokenSize];
    std::string all;
    while (std::fgets(text, sizeof text, f)) all += text;
    EXPECT_NE(all.find("[Event \"test \\\"quoted\\\"\"]"), std::string::npos) << all;
    EXPECT_NE(all.find("1A. e4 {119.5} 1B. d4 {119.5} 1a. d5 {119.5}"), std::string::npos) << all;
    EXPECT_NE(all.find("2b. P@e4 {119.5}"), std::string::npos) << all;

    const std::vector<std::string> expected[2] = {
        {"e4", "d5", "exd5", "Qxd5", "Nc3", "Qa5", "OVER"}, {"d4", "Nf6", "c4", "P@e4", "OVER"}};
    for (int board = 0; board < 2; ++board) {
        std::rewind(f);
        std::vector<std::string> got;
        int r = 0;
        do {
            r = nextBoardMove(f, board == 0 ? 'A' : 'B', text);
            got.push_back(text);
        } while (got.back() != "OVER" && got.size() < 50);
        EXPECT_EQ(r, 0) << "the result ends the game";
        EXPECT_EQ(got, expected[board]);
    }
    std::fclose(f);
}

}  // namespace
