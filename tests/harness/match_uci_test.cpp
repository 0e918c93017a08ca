// The UCI match runner's judgement: the strict reading of UCI moves on the crazyhouse
// referee's board, the ends of a game, and the reading of the engines' lines.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "harness/match/crazyhouse_referee.h"
#include "harness/match/uci_engine.h"
#include "harness/match/uci_match.h"
#include "protocol/xboard_fixture.h"
#include "support.h"

namespace {

// Gives each test its own game. SetUp runs the protocol and referee initialisers before newZhGame,
// so every test begins at the start position with an empty move record.
struct UciRefereeFixture : testing::Test {
    std::unique_ptr<ZhGame> game = std::make_unique<ZhGame>();
    void SetUp() override {
        initXboardForTests();
        zhRefereeInit();
        newZhGame(*game);
    }
    // Puts a FEN on the board and restarts the game record with it. A failed ASSERT returns from
    // this helper only, so the calling test goes on with the failure recorded.
    void setBoard(const char* fen) {
        char error[128];
        ASSERT_EQ(setupFen(game->board, fen, error, sizeof error), 0) << error;
        // The new position counts as its own first occurrence. Keys left from an earlier position
        // would otherwise enter the repetition count.
        game->keys.assign(1, game->board.hashKey);
        game->moves.clear();
    }
};

// The brackets after the placement hold the pieces in hand, White's in capitals and Black's in
// small letters; here both hands are empty.
constexpr const char* kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[] w KQkq - 0 1";
constexpr const char* kCastles = "r3k2r/8/8/8/8/8/8/R3K2R[] w KQkq - 0 1";
constexpr const char* kCastlesBlack = "r3k2r/8/8/8/8/8/8/R3K2R[] b KQkq - 0 1";
constexpr const char* kPromotion = "4k3/1P6/8/8/8/8/8/4K3[] w - - 0 1";
// White holds a knight and a pawn, Black a queen, so a queen drop by White has to be refused
// although a queen is in hand on the board.
constexpr const char* kHands = "4k3/8/8/8/8/8/8/4K3[NPq] w - - 0 1";
// The en passant square is d6: the pawn on e5 may move there diagonally although the square is
// empty, while f6, just as empty, stays closed to it.
constexpr const char* kPassant = "4k3/8/8/3pP3/8/8/8/4K3[] w - d6 0 1";

// One move text tried on one position. The san field is compared only when the fault is None, so
// its empty string in the refused rows is not an expectation.
struct MoveCase {
    const char* fen;
    const char* text;
    // Illegal is for text with the form of a UCI move that the position does not allow, such as
    // e2e4q; NotAMove is for text without that form, such as E2E4 or K@f3.
    MoveFault fault;
    const char* san;  // for an accepted move
};

// Every form a UCI engine may write, and the near misses a lenient reader would let
// through: algebraic forms, capital promotions, castling from the wrong side's squares,
// drops of pieces not in hand or of the wrong colour.
const MoveCase kMoves[] = {
    {kStart, "e2e4", MoveFault::None, "e4"},
    {kStart, "g1f3", MoveFault::None, "Nf3"},
    {kStart, "e2e5", MoveFault::Illegal, ""},
    {kStart, "e7e5", MoveFault::Illegal, ""},  // black's move with white to move
    {kStart, "e3e4", MoveFault::Illegal, ""},  // from an empty square
    {kStart, "e2e4q", MoveFault::Illegal, ""},
    {kStart, "e1g1", MoveFault::Illegal, ""},  // castling through the own pieces
    {kStart, "P@e4", MoveFault::Illegal, ""},  // nothing in hand
    {kStart, "Nf3", MoveFault::NotAMove, ""},
    {kStart, "E2E4", MoveFault::NotAMove, ""},
    {kStart, "e2e4e", MoveFault::NotAMove, ""},
    {kStart, "e2-e4", MoveFault::NotAMove, ""},
    {kStart, "0000", MoveFault::NotAMove, ""},
    {kStart, "", MoveFault::NotAMove, ""},
    {kCastles, "e1g1", MoveFault::None, "O-O"},
    {kCastles, "e1c1", MoveFault::None, "O-O-O"},
    {kCastles, "e8g8", MoveFault::Illegal, ""},  // black's castling with white to move
    {kCastles, "e1h1", MoveFault::Illegal, ""},  // king takes rook is no UCI castling
    {kCastles, "O-O", MoveFault::NotAMove, ""},
    {kCastlesBlack, "e8c8", MoveFault::None, "O-O-O"},
    {kCastlesBlack, "e1g1", MoveFault::Illegal, ""},
    {kPromotion, "b7b8q", MoveFault::None, "b8=Q+"},
    {kPromotion, "b7b8n", MoveFault::None, "b8=N"},
    {kPromotion, "b7b8r", MoveFault::None, "b8=R+"},
    {kPromotion, "b7b8", MoveFault::Illegal, ""},
    {kPromotion, "b7b8Q", MoveFault::NotAMove, ""},
    {kPromotion, "b7b8k", MoveFault::NotAMove, ""},
    {kPromotion, "b7b8=q", MoveFault::NotAMove, ""},
    {kHands, "N@f3", MoveFault::None, "N@f3"},
    {kHands, "P@d7", MoveFault::None, "P@d7+"},
    {kHands, "P@e8", MoveFault::Illegal, ""},  // pawns never on the last rank
    {kHands, "P@a1", MoveFault::Illegal, ""},
    {kHands, "N@e1", MoveFault::Illegal, ""},  // onto the king
    {kHands, "Q@d1", MoveFault::Illegal, ""},  // the queen is black's
    {kHands, "B@d1", MoveFault::Illegal, ""},
    {kHands, "n@f3", MoveFault::NotAMove, ""},
    {kHands, "K@f3", MoveFault::NotAMove, ""},
    {kPassant, "e5d6", MoveFault::None, "exd6"},
    {kPassant, "e5f6", MoveFault::Illegal, ""},
};

// Each row sets up its position anew, so no row depends on the moves of the one before it.
TEST_F(UciRefereeFixture, ReadsUciMovesStrictly) {
    for (const MoveCase& c : kMoves) {
        setBoard(c.fen);
        const std::string before = zhFen(*game);
        // The ply limit of 300 is far away from a single move, so it cannot end the game here.
        const ZhOutcome r = zhPlay(*game, c.text, 300);
        EXPECT_EQ(r.fault, c.fault) << c.fen << " " << c.text;
        if (c.fault == MoveFault::None) {
            EXPECT_EQ(r.san, c.san) << c.text;
            // Writing the accepted move back must give the same text, so castling returns as e1g1
            // and a promotion keeps its small letter.
            EXPECT_EQ(uciMoveText(r.move), c.text);
            EXPECT_EQ(game->moves.size(), 1u);
        } else {
            EXPECT_FALSE(r.reason.empty()) << c.text;
            // A refused move changes nothing.
            EXPECT_EQ(zhFen(*game), before) << c.text;
            EXPECT_TRUE(game->moves.empty()) << c.text;
        }
        // Checked after accepted and refused moves alike: neither may leave the board
        // inconsistent.
        EXPECT_EQ(boardProblem(game->board), "") << c.text;
    }
}

// Both hands start empty, so the pawn dropped on c6 can only be the one taken on d5. The king move
// in between gives White the turn again, and from c6 the pawn attacks the king on d7, hence the
// plus sign.
TEST_F(UciRefereeFixture, CapturedPiecesGoToTheCapturersHand) {
    setBoard("4k3/8/8/3p4/4P3/8/8/4K3[] w - - 0 1");
    ASSERT_EQ(zhPlay(*game, "e4d5", 300).fault, MoveFault::None);
    ASSERT_EQ(zhPlay(*game, "e8d7", 300).fault, MoveFault::None);
    const ZhOutcome r = zhPlay(*game, "P@c6", 300);
    EXPECT_EQ(r.fault, MoveFault::None);
    EXPECT_EQ(r.san, "P@c6+");
}

// Mate under the crazyhouse rule: a distant check that a drop could only parry with a
// piece in hand is mate when the hand is empty (the bughouse rule waits for a piece).
TEST_F(UciRefereeFixture, EndsAtMateStalemateRepetitionAndThePlyLimit) {
    // The pawns on f7, g7 and h7 shut the king in, and with an empty hand Black can put nothing
    // between a8 and g8.
    setBoard("6k1/5ppp/8/8/8/8/8/R5K1[] w - - 0 1");
    ZhOutcome r = zhPlay(*game, "a1a8", 300);
    EXPECT_EQ(r.end, ZhEnd::Mate);
    EXPECT_EQ(r.san, "Ra8#");

    // The same position with a black knight in hand: a drop on any square from b8 to f8 parries
    // the check, so the game goes on.
    setBoard("6k1/5ppp/8/8/8/8/8/R5K1[n] w - - 0 1");
    r = zhPlay(*game, "a1a8", 300);
    EXPECT_EQ(r.end, ZhEnd::None);
    EXPECT_EQ(r.san, "Ra8+");

    // From f7 the queen covers g8, g7 and h7 without giving check. Black's hand must be empty for
    // this to be stalemate, since a drop would be a legal move.
    setBoard("7k/8/4Q3/8/8/8/8/K7[] w - - 0 1");
    EXPECT_EQ(zhPlay(*game, "e6f7", 300).end, ZhEnd::Stalemate);

    // The start position's third occurrence with white to move, after eight plies.
    newZhGame(*game);
    // Four plies bring both knights home, so the start position stands on the board before the
    // first ply, after ply index 3 and again after index 7, where the third occurrence ends the
    // game.
    const char* knights[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    for (int ply = 0; ply < 8; ++ply) {
        r = zhPlay(*game, knights[ply % 4], 300);
        ASSERT_EQ(r.fault, MoveFault::None);
        EXPECT_EQ(r.end, ply == 7 ? ZhEnd::Repetition : ZhEnd::None) << ply;
    }

    newZhGame(*game);
    // The limit counts the plies of the whole game: with a limit of 3 the first two moves leave it
    // open and the third ends it.
    EXPECT_EQ(zhPlay(*game, "e2e4", 3).end, ZhEnd::None);
    EXPECT_EQ(zhPlay(*game, "e7e5", 3).end, ZhEnd::None);
    EXPECT_EQ(zhPlay(*game, "g1f3", 3).end, ZhEnd::PlyLimit);
}

// Without moves the command stops at "startpos". The longer game ends with a drop of the pawn won
// by e4d5, so the list must carry drops in their P@d4 form as well as board moves.
TEST_F(UciRefereeFixture, PositionCommandListsTheMovesPlayed) {
    EXPECT_EQ(positionCommand(*game), "position startpos");
    for (const char* m : {"e2e4", "d7d5", "e4d5", "d8d5", "b1c3", "d5a5", "P@d4"})
        ASSERT_EQ(zhPlay(*game, m, 300).fault, MoveFault::None) << m;
    EXPECT_EQ(positionCommand(*game), "position startpos moves e2e4 d7d5 e4d5 d8d5 b1c3 d5a5 P@d4");
}

TEST(UciLines, ReadsBestmoveInfoAndTheVariantOption) {
    // The same object serves all the calls, so the empty ponder and move expected further down
    // also show that a reading leaves nothing behind from the line before.
    BestMove b;
    EXPECT_TRUE(readBestMove("bestmove e2e4 ponder e7e5", b));
    EXPECT_EQ(b.move, "e2e4");
    EXPECT_EQ(b.ponder, "e7e5");
    EXPECT_TRUE(readBestMove("bestmove P@e4", b));
    EXPECT_EQ(b.move, "P@e4");
    EXPECT_EQ(b.ponder, "");
    // A bare "bestmove" is still read as an answer, with an empty move; the referee then refuses
    // the empty text as NotAMove.
    EXPECT_TRUE(readBestMove("bestmove", b));
    EXPECT_EQ(b.move, "");
    EXPECT_FALSE(readBestMove("info string bestmove e2e4", b));

    // A note is the score in pawns with its sign, then a slash and the depth: cp 249 at depth 12
    // gives +2.49/12, not the seldepth of 19. Mate scores get a # instead, a missing depth drops
    // the slash, and a line without a score, or free text after "info string", gives nothing.
    const std::pair<const char*, const char*> notes[] = {
        {"info depth 12 seldepth 19 multipv 1 score cp 249 nodes 7 time 204 pv b1c3 d5a5",
         "+2.49/12"},
        {"info depth 8 score cp -120 lowerbound nodes 5", "-1.20/8"},
        {"info depth 9 score mate -3 pv e2e4", "#-3/9"},
        {"info score mate 2", "#2"},
        {"info depth 5 currmove e2e4 currmovenumber 1", ""},
        {"info string score cp 5 depth 3", ""},
        {"bestmove e2e4", ""},
    };
    for (const auto& [line, note] : notes) EXPECT_EQ(infoNote(line), note) << line;

    // The return value says whether the line declares UCI_Variant at all; the flag says whether
    // crazyhouse is among its values.
    bool crazyhouse = false;
    EXPECT_TRUE(readVariantOption(
        "option name UCI_Variant type combo default chess var chess var crazyhouse var giveaway",
        crazyhouse));
    EXPECT_TRUE(crazyhouse);
    EXPECT_TRUE(
        readVariantOption("option name UCI_Variant type combo default crazyhouse var "
                          "crazyhouse",
                          crazyhouse));
    EXPECT_TRUE(crazyhouse);
    // The flag is still true from the previous call and must be cleared here: crazyhouse960 only
    // begins with the wanted name and does not count.
    EXPECT_TRUE(readVariantOption(
        "option name UCI_Variant type combo default chess var chess var crazyhouse960",
        crazyhouse));
    EXPECT_FALSE(crazyhouse);
    EXPECT_FALSE(readVariantOption("option name Hash type spin default 16", crazyhouse));

    // The text is split at the equals sign, so a name may contain spaces; without an equals sign
    // there is no command.
    EXPECT_EQ(setOptionCommand("Hash=64"), "setoption name Hash value 64");
    EXPECT_EQ(setOptionCommand("Skill Level=3"), "setoption name Skill Level value 3");
    EXPECT_EQ(setOptionCommand("Hash"), "");
}

TEST(UciMatchOptions, ReadsSecondsTimeControls) {
    struct Case {
        const char* text;
        bool ok;
        int base, inc;
    };
    // Seconds become milliseconds, so 0.5 gives 500. A zero base, a missing or negative increment
    // and trailing characters are all refused.
    const Case cases[] = {{"5+0.1", true, 5000, 100}, {"10", true, 10000, 0},
                          {"0.5+0", true, 500, 0},    {"0+1", false, 0, 0},
                          {"5+", false, 0, 0},        {"abc", false, 0, 0},
                          {"5+0.1x", false, 0, 0},    {"5+-1", false, 0, 0}};
    for (const Case& c : cases) {
        // Starting from -1 makes an output that was never written fail the comparison.
        int base = -1, inc = -1;
        EXPECT_EQ(parseSecondsControl(c.text, base, inc), c.ok) << c.text;
        if (!c.ok) continue;
        EXPECT_EQ(base, c.base) << c.text;
        EXPECT_EQ(inc, c.inc) << c.text;
    }
}

// The table counts each game for both engines by who had which colour.
TEST(UciMatchSummary, CountsResultsPerEngineWhicheverColourItHad) {
    UciMatchOptions o;
    o.engine[0].label = "first";
    o.engine[1].label = "second";
    // The white, winner and loser fields hold engine indexes, not colours. The drawn third game
    // leaves winner and loser at their defaults.
    std::vector<UciGameReport> games(3);
    games[0] = {.number = 1,
                .white = 0,
                .winner = 0,
                .loser = 1,
                .result = "1-0",
                .ending = "mate",
                .termination = ""};
    games[1] = {.number = 2,
                .white = 1,
                .winner = 1,
                .loser = 0,
                .result = "1-0",
                .ending = "flag",
                .termination = ""};
    games[2] = {
        .number = 3, .white = 0, .result = "1/2-1/2", .ending = "repetition", .termination = ""};
    // Only the first engine gets a longest think, 500 of 2000 ms or 25.0%; the second engine's row
    // must show a dash instead.
    games[1].longestShare[0] = 0.25, games[1].longestMs[0] = 500, games[1].longestOfMs[0] = 2000;
    games[1].longestPly[0] = 7;
    // Each engine has one win, one draw and one loss, so 1.5 points. The first lost game 2 on
    // time, which puts the 1 in its time column. The expected text includes the column spacing.
    const std::string s = uciMatchSummary(o, games);
    // games won drawn lost score time illegal crash
    EXPECT_NE(s.find("first                    3    1     1    1    1.5     1       0     0  "
                     "25.0% (500 of 2000 ms, game 2 ply 7)"),
              std::string::npos)
        << s;
    EXPECT_NE(s.find("second                   3    1     1    1    1.5     0       0     0  -"),
              std::string::npos)
        << s;
    // Game 1 was won by the first engine and game 2 by the second, both with White, so the colour
    // count gives White two wins.
    EXPECT_NE(s.find("white won 2, black won 0, drawn 1"), std::string::npos) << s;
    EXPECT_NE(s.find("mate 1, stalemate 0, repetition 1, plies 0, flag 1"), std::string::npos) << s;
}

}  // namespace
