/*
 * Checks how move words turn into the text sent to an interface, and how typed text turns back
 * into move words. The writing side needs no position; the reading side runs on the shared
 * gameBoard, which a test sets up from a FEN before it reads anything, because the piece type and
 * the side to move come from that board. Coordinate text is read without a legality test, while
 * algebraic text must single out one move the position offers. Refused text yields a word that
 * isMove rejects and that prints as an empty text, which lets the tables write "" for a refusal.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>

#include "protocol/protocol.h"
#include "protocol/xboard_fixture.h"
#include "support.h"

namespace {

// The empty brackets mean that neither side has a piece in hand. Drops read from this position,
// such as "Q@d5", therefore show that the coordinate reader does not consult the hands.
constexpr const char* kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[] w KQkq - 0 1";

// The buffer starts full of x, so a character or terminator that moveToText fails to write shows
// up in the compared text. The check on the result also covers words that stand for no move: they
// give an empty text but still count as success, because a fault means a missing piece letter.
std::string text(Move m) {
    char buffer[8] = "xxxxxxx";
    EXPECT_TRUE(moveToText(m, buffer)) << std::hex << m;
    return buffer;
}

// Runs the callable with standard output redirected and returns what it printed. Calls must not be
// nested, as GoogleTest allows one capture of stdout at a time. An expectation that fails inside
// the callable prints into the captured text, so the outer comparison then fails as well and shows
// it.
template <class Run>
std::string captured(Run run) {
    testing::internal::CaptureStdout();
    run();
    return testing::internal::GetCapturedStdout();
}

// Castling is written as the king's own two-square move, and a promotion as a capital letter with
// no equals sign. Squares run from 0 (a1) to 63 (h8), so 64 is the first number past the board;
// both ends of that range are in the table.
TEST(MoveText, Forms) {
    struct {
        Move m;
        const char* expected;
    } cases[] = {
        {makeMoveWord(sq("e2"), sq("e4"), kPawn), "e2e4"},
        {makeMoveWord(sq("a1"), sq("h8"), kBishop), "a1h8"},
        {makeMoveWord(sq("e7"), sq("e8"), kPawn, kQueen), "e7e8Q"},
        {makeMoveWord(sq("b7"), sq("a8"), kPawn, kKnight), "b7a8N"},
        {makeMoveWord(sq("g2"), sq("h1"), kPawn, kRook), "g2h1R"},
        {makeMoveWord(sq("c7"), sq("c8"), kPawn, kBishop), "c7c8B"},
        {makeMoveWord(sq("e1"), sq("g1"), kKing), "e1g1"},
        {makeMoveWord(sq("e8"), sq("c8"), kKing), "e8c8"},
        {makeMoveWord(kDropFrom, sq("e4"), kPawn), "P@e4"},
        {makeMoveWord(kDropFrom, sq("h8"), kPawn), "P@h8"},
        {makeMoveWord(kDropFrom, sq("a1"), kQueen), "Q@a1"},
        {makeMoveWord(kDropFrom, sq("f7"), kKnight), "N@f7"},
        // Words that stand for no move, or name no square, give an empty text.
        {kNoMove, ""},
        {makeMoveWord(sq("e2"), sq("e4"), kPawn) | kNoMove, ""},
        {0xFFFFFFFFu, ""},
        {makeMoveWord(65, sq("e4"), kPawn), ""},
        {makeMoveWord(sq("e2"), 64, kPawn), ""},
        {makeMoveWord(kDropFrom, 64, kPawn), ""},
        {makeMoveWord(kDropFrom, 200, kQueen), ""},
    };
    for (auto& c : cases) EXPECT_EQ(text(c.m), c.expected) << std::hex << c.m;
}

// Types 1 to 6 map to P, R, N, B, Q, K in that order, so rook is 2 and knight is 3. Reordering the
// piece constants would break this line.
TEST(MoveText, LettersAndTheirComplaints) {
    EXPECT_EQ(std::string("PRNBQK"), std::string({pieceToChar(1), pieceToChar(2), pieceToChar(3),
                                                  pieceToChar(4), pieceToChar(5), pieceToChar(6)}));
    for (char c : std::string("PRNBQK")) EXPECT_EQ(pieceToChar(charToPiece(c)), c);
    // Small letters name the same types, and the way back always gives the capital: 'n' becomes
    // type 3, which becomes 'N'.
    for (char c : std::string("prnbqk")) EXPECT_EQ(pieceToChar(charToPiece(c)), c - 'a' + 'A');
    // The last two characters are negative where char is signed, so a reader that used them
    // directly as a table index would reach in front of the table.
    for (char c : std::string("xX@ 0=\x80\xff")) EXPECT_EQ(charToPiece(c), kNone) << int(c);
    // Tested apart from the loop above because a std::string built from a literal stops at the
    // first null character and would never contain it.
    EXPECT_EQ(charToPiece('\0'), kNone);
    EXPECT_EQ(colorToChar(kWhite), 'W');
    EXPECT_EQ(colorToChar(kBlack), 'B');

    // A type or colour without a letter gives a blank, and the notation prints nothing:
    // the complaint is its caller's to print.
    EXPECT_EQ(captured([] { EXPECT_EQ(pieceToChar(0), ' '); }), "");
    // Type 7 is one past the king, the first number above the valid range, as 0 is the one just
    // below it.
    EXPECT_EQ(captured([] { EXPECT_EQ(pieceToChar(7), ' '); }), "");
    EXPECT_EQ(captured([] { EXPECT_EQ(colorToChar(2), ' '); }), "");
    EXPECT_EQ(captured([] { EXPECT_EQ(colorToChar(-1), ' '); }), "");
    // The exact wording matters, newline included: giveMove prints this complaint in front of the
    // move, and the newline keeps "move" at the start of its own line.
    EXPECT_STREQ(kBadPieceComplaint, "Bad piece in pieceToChar()\n");
    EXPECT_STREQ(kBadColourComplaint, "Bad color in colorToChar()\n");
}

TEST(MoveText, AWordWithoutItsPieceLetterIsReturnedAsAFault) {
    // A drop of no piece, or a promotion to a type without a letter, keeps the blank in
    // its text; the other letters of the text are written as always.
    struct {
        Move m;
        const char* expected;
    } cases[] = {
        {makeMoveWord(kDropFrom, sq("d5"), 0), " @d5"},
        {makeMoveWord(kDropFrom, sq("a1"), 7), " @a1"},
        {makeMoveWord(sq("e7"), sq("e8"), kPawn, 7), "e7e8 "},
    };
    for (auto& c : cases) {
        char buffer[8] = "xxxxxxx";
        // Starts as true so that the false expected below can come from moveToText alone. The
        // surrounding capture proves that the fault is reported by the return value and not by
        // printing.
        bool lettered = true;
        EXPECT_EQ(captured([&] { lettered = moveToText(c.m, buffer); }), "");
        EXPECT_FALSE(lettered) << c.expected;
        EXPECT_STREQ(buffer, c.expected);
    }
}

// A real move gives a "move" line, while a word that stands for no move gives a complaint with
// both squares as two hexadecimal digits. Squares are counted up each file, file times 8 plus
// rank, both from 0: e2 is 4*8+1 = 33, printed as 21, and e4 is 4*8+3 = 35, printed as 23.
TEST(GiveMove, MoveLineOrComplaint) {
    EXPECT_EQ(captured([] { giveMove(makeMoveWord(sq("g1"), sq("f3"), kKnight)); }), "move g1f3\n");
    EXPECT_EQ(captured([] { giveMove(makeMoveWord(kDropFrom, sq("g7"), kBishop)); }),
              "move B@g7\n");
    EXPECT_EQ(captured([] { giveMove(makeMoveWord(sq("a7"), sq("a8"), kPawn, kQueen)); }),
              "move a7a8Q\n");
    // kNoMove alone leaves both square fields at zero, hence 00 to 00. Combined with a real move,
    // as in the next case, it keeps the squares but still prevents the move from being sent.
    EXPECT_EQ(captured([] { giveMove(kNoMove); }), "Illegal move: 00 to 00 in giveMove()\n");
    EXPECT_EQ(captured([] { giveMove(makeMoveWord(sq("e2"), sq("e4"), kPawn) | kNoMove); }),
              "Illegal move: 21 to 23 in giveMove()\n");
    EXPECT_EQ(captured([] { giveMove(0xFFFFFFFFu); }), "Illegal move: FF to FF in giveMove()\n");
    // The front end prints the notation's complaint before the line it sends.
    EXPECT_EQ(captured([] { giveMove(makeMoveWord(kDropFrom, sq("d5"), 0)); }),
              "Bad piece in pieceToChar()\nmove  @d5\n");
}

// Binds to the one global board, so a position left by an earlier test is still there when the
// next begins. Each test has to call setUpFen before it reads.
class CoordinateReader : public ::testing::Test {
   protected:
    Board& b = gameBoard;
    void SetUp() override { initXboardForTests(); }
    Move read(const char* t) { return coordinateToMove(b, t); }
};

TEST_F(CoordinateReader, CastlingForms) {
    setUpFen(b, "r3k2r/8/8/8/8/8/8/R3K2R[] w KQkq - 0 1");
    const Move wq = makeMoveWord(sq("e1"), sq("c1"), kKing);
    const Move wk = makeMoveWord(sq("e1"), sq("g1"), kKing);
    const Move bq = makeMoveWord(sq("e8"), sq("c8"), kKing);
    const Move bk = makeMoveWord(sq("e8"), sq("g8"), kKing);
    // White is to move, so even "e8c8" comes back as White's e1c1. Capital file letters are
    // accepted here because these forms are matched as castling; elsewhere "E2E4" is no move.
    for (const char* t : {"O-O-O", "o-o-o", "0-0-0", "O-O-O+", "e1c1", "E1C1", "e8c8", "E8c8"})
        EXPECT_EQ(read(t), wq) << t;
    // "0-0-O" and "O-O-" count as king-side: the first two signs already make a castling, and a
    // third part that does not match is ignored like any other trailing text.
    for (const char* t : {"O-O", "o-o", "0-0", "O-O#", "O-O-", "0-0-O", "e1g1", "e1G1", "e8g8"})
        EXPECT_EQ(read(t), wk) << t;
    // The side to move decides whose castling a form means.
    setSideToMove(b, kBlack);
    for (const char* t : {"O-O-O", "0-0-0", "e1c1", "e8c8"}) EXPECT_EQ(read(t), bq) << t;
    for (const char* t : {"O-O", "o-o", "e1g1", "e8g8"}) EXPECT_EQ(read(t), bk) << t;
    // Mixed forms are no castling.
    for (const char* t : {"O-0", "0-o", "O_O", "OO", "O-", "o"}) EXPECT_FALSE(isMove(read(t))) << t;
}

TEST_F(CoordinateReader, KingSquareFormsNeedAKingThere) {
    // No king on e1 or e8: "e1c1" is a plain coordinate move of whatever stands on e1.
    setUpFen(b, "r2k3r/8/8/8/8/8/8/R3QK1R[] w - - 0 1");
    EXPECT_EQ(read("e1c1"), makeMoveWord(sq("e1"), sq("c1"), kQueen));
    // With a queen on e1 the castling form does not apply, and the plain coordinate form takes
    // small file letters only, so nothing is left to match.
    EXPECT_FALSE(isMove(read("E1C1")));
    // A king of either colour on e8 makes "e8g8" castling, here White's.
    setUpFen(b, "4K3/8/8/8/8/8/8/7k[] w - - 0 1");
    // White's king stands on e8, e1 is empty and there are no castling rights, yet the answer is
    // e1g1. The reader only translates; whoever uses the move must test its legality.
    EXPECT_EQ(read("e8g8"), makeMoveWord(sq("e1"), sq("g1"), kKing));
}

TEST_F(CoordinateReader, MovesDropsAndPromotions) {
    // White holds a queen and a knight but no pawn, and the pawn on e7 faces the king on e8.
    // "P@e4" and "e7e8Q" are read all the same, since neither the hand nor the target square is
    // tested.
    setUpFen(b, "r3k3/4P3/8/8/8/8/8/4K2R[QNp] w - - 0 1");
    struct {
        const char* t;
        Move expected;
    } cases[] = {
        {"e1e2", makeMoveWord(sq("e1"), sq("e2"), kKing)},
        {"e1e2+", makeMoveWord(sq("e1"), sq("e2"), kKing)},
        {"h1h8 and more", makeMoveWord(sq("h1"), sq("h8"), kRook)},
        {"a8a1", makeMoveWord(sq("a8"), sq("a1"), kRook)},  // no legality test
        {"c3c4", makeMoveWord(sq("c3"), sq("c4"), kNone)},  // empty from-square
        {"e7e8q", makeMoveWord(sq("e7"), sq("e8"), kPawn, kQueen)},
        {"e7e8Q", makeMoveWord(sq("e7"), sq("e8"), kPawn, kQueen)},
        {"e7e8=Q", makeMoveWord(sq("e7"), sq("e8"), kPawn, kQueen)},
        {"e7e8n", makeMoveWord(sq("e7"), sq("e8"), kPawn, kKnight)},
        {"e7e8=r+", makeMoveWord(sq("e7"), sq("e8"), kPawn, kRook)},
        {"e7e8x", kNoMove},
        {"e7e8=", kNoMove},
        {"e7e8=x", kNoMove},
        {"e7e8==Q", kNoMove},
        {"P@e4", makeMoveWord(kDropFrom, sq("e4"), kPawn)},
        {"p@e4", makeMoveWord(kDropFrom, sq("e4"), kPawn)},
        {"Q@h7", makeMoveWord(kDropFrom, sq("h7"), kQueen)},
        {"n@a1+", makeMoveWord(kDropFrom, sq("a1"), kKnight)},
        {"X@e4", kNoMove},
        {"@@e4", kNoMove},
        {"P@i4", kNoMove},
        {"P@e9", kNoMove},
        {"P@E4", kNoMove},
        {"E2E4", kNoMove},
        {"e2E4", kNoMove},
        {"i2i4", kNoMove},
        {"e0e4", kNoMove},
        {"e2e9", kNoMove},
        {"Nf3", kNoMove},
        {"e4", kNoMove},
        {"", kNoMove},
        {"e", kNoMove},
        {"e2", kNoMove},
        {"e2e", kNoMove},
        {"\x80\xff\x01\x7f", kNoMove},
    };
    for (auto& c : cases) {
        Move m = read(c.t);
        // A refusal may be any word that isMove rejects, so it is not compared with kNoMove
        // itself.
        if (isMove(c.expected))
            EXPECT_EQ(m, c.expected) << c.t;
        else
            EXPECT_FALSE(isMove(m)) << c.t << " gave " << std::hex << m;
    }
}

// The texts must be in the form moveToText writes, with capital piece letters and no "=", or they
// would not come back unchanged. Several are illegal here, such as "e1g1" with the bishop and
// knight still in between.
TEST_F(CoordinateReader, TextsRoundTrip) {
    setUpFen(b, kStart);
    for (const char* t : {"e2e4", "g1f3", "b1a3", "P@e4", "Q@d5", "a7a8Q", "b2b1N", "e1g1"})
        EXPECT_EQ(text(read(t)), t);
}

// The reader is given a word of up to 511 characters ending exactly where the buffer
// ends, so that the sanitizers see any read past the text.
TEST_F(CoordinateReader, NeverReadsPastTheText) {
    setUpFen(b, kStart);
    const std::string words[] = {"",     "0",    "0-",     "0-0-",   "O-O-O", "e",
                                 "e1",   "e1c",  "e7e8",   "e7e8=",  "P@",    "P@e",
                                 "Q@h7", "\xff", "e2e4QQ", "e1g1ab", "x"};
    for (const std::string& w : words) {
        std::string exact = w;
        // The heap block is exactly the text plus its terminator. Reading from the std::string
        // instead could hide an overrun, as its storage may be larger than the text.
        char* copy = new char[exact.size() + 1];
        std::copy(exact.begin(), exact.end(), copy);
        copy[exact.size()] = '\0';
        read(copy);
        delete[] copy;
    }
    std::string longWord(511, 'e');
    EXPECT_FALSE(isMove(read(longWord.c_str())));
    // Replaces five characters by five, so the word stays 511 long. The first four name the move
    // and the long tail is ignored.
    longWord.replace(0, 5, "e2e4+");
    EXPECT_EQ(read(longWord.c_str()), makeMoveWord(sq("e2"), sq("e4"), kPawn));
}

class AlgebraicReader : public ::testing::Test {
   protected:
    Board& b = gameBoard;
    void SetUp() override { initXboardForTests(); }
    // Each case: the text and the coordinate text of the move it names ("" for none).
    struct Case {
        const char* t;
        const char* expected;
    };
    // Reads each text on the same board without setting it up again, so a reading that left the
    // board changed could spoil the cases after it; boardProblem is asked after each one for that
    // reason. A refused move goes through text() as an empty string.
    void check(const char* fen, std::initializer_list<Case> cases) {
        setUpFen(b, fen);
        for (const Case& c : cases) {
            Move m = textToMove(b, c.t);
            EXPECT_EQ(text(m), c.expected) << c.t << " in " << fen;
            EXPECT_EQ(boardProblem(b), "") << c.t;
        }
    }
};

// Unlike the coordinate reader, this one needs a piece that can make the move: "e5" and "Ke2" are
// well formed but give nothing here. Small piece letters are accepted, capital file letters are
// not.
TEST_F(AlgebraicReader, StartPosition) {
    check(kStart, {{"Nf3", "g1f3"},
                   {"nf3", "g1f3"},
                   {"Nf3+", "g1f3"},
                   {"Nf3#+", "g1f3"},
                   {"Ngf3", "g1f3"},
                   {"N1f3", "g1f3"},
                   {"Ng1f3", "g1f3"},
                   {"e4", "e2e4"},
                   {"e3", "e2e3"},
                   {"Pe4", "e2e4"},
                   {"g1f3", "g1f3"},  // coordinates come first
                   {"Ng1-f3", ""},
                   {"N1-f3", ""},
                   {"Nf", ""},  // a piece move needs its destination
                                // rank
                   {"E4", ""},
                   {"e5", ""},
                   {"e2", ""},  // occupied: no pawn push goes there
                   {"e9", ""},
                   {"e0", ""},
                   {"i3", ""},
                   {"Ke2", ""},
                   {"Xf3", ""},
                   {"xe4", ""},
                   {"1e4", ""},
                   {"2e4", ""},  // a from-rank needs something before it
                   {"+", ""},
                   {"+#+", ""},
                   {"", ""},
                   {"=Q", ""},
                   {"e4=", ""},
                   {"\xff\xfe", ""}});
}

// Text that fits two pieces is refused, not guessed. The file or rank given must leave exactly
// one: with rooks on e1 and e3, "Ree2" still fits both, while "R1e2" names one. An "x" demands a
// capture, but a capture may be written without it.
TEST_F(AlgebraicReader, DisambiguationByFileAndRank) {
    // Knights on b1 and f3 both reach d2; only the b1 knight reaches c3.
    check("4k3/8/8/4p3/8/5N2/8/1N2K3[N] w - - 0 1", {{"Nd2", ""},
                                                     {"Nbd2", "b1d2"},
                                                     {"Nfd2", "f3d2"},
                                                     {"N1d2", "b1d2"},
                                                     {"N3d2", "f3d2"},
                                                     {"Nb1d2", "b1d2"},
                                                     {"Nc3", "b1c3"},
                                                     {"Nfc3", ""},
                                                     {"Nxe5", "f3e5"},
                                                     {"Ne5", "f3e5"},
                                                     {"Nxd2", ""},  // nothing to take
                                                     {"Na4", ""},   // only a drop goes there
                                                     {"N@a4", "N@a4"}});
    // Rooks on e1 and e3 both reach e2.
    check("k7/8/8/8/8/4R3/8/4R1K1[] w - - 0 1",
          {{"Re2", ""}, {"R1e2", "e1e2"}, {"R3e2", "e3e2"}, {"Ree2", ""}, {"Rf1", "e1f1"}});
}

TEST_F(AlgebraicReader, PawnCapturesAndOpenRanks) {
    // "de" names just the two files: the d4 pawn's one capture on the e-file is on e5, so it means
    // d4e5. With an "x" the rank must be given, which is why "dxe" is refused.
    check("4k3/8/8/2p1p3/3P4/8/8/4K3[] w - - 0 1", {{"dxe5", "d4e5"},
                                                    {"dxc5", "d4c5"},
                                                    {"de", "d4e5"},
                                                    {"dc", "d4c5"},
                                                    {"de5", "d4e5"},
                                                    {"d5", "d4d5"},
                                                    {"dxe", ""},
                                                    {"xe5", ""},
                                                    {"dxd5", ""},
                                                    {"exd5", ""}});
    // Two d-pawns can take on the e-file: the open rank is ambiguous.
    check("4k3/4r3/3P4/4p3/3P4/8/8/4K3[] w - - 0 1",
          {{"de", ""}, {"de5", "d4e5"}, {"dxe7", "d6e7"}, {"d6e7", "d6e7"}});
    // En passant: the destination is empty but is the en-passant square.
    check("4k3/8/8/2PpP3/8/8/8/4K3[] w - d6 0 1",
          {{"exd6", "e5d6"}, {"cxd6", "c5d6"}, {"Exd6", ""}, {"Pxd6", ""}, {"c6", "c5c6"}});
}

TEST_F(AlgebraicReader, Promotions) {
    // The pawn on c7 can push to c8 or take the rook on d8. The piece must be named after "=",
    // with no queen assumed when it is missing: "c8" and "c8Q" are both refused, though the
    // coordinate form does take a bare letter.
    check("3rk3/2P5/8/8/8/8/8/4K3[] w - - 0 1", {{"c8=Q", "c7c8Q"},
                                                 {"c8=q", "c7c8Q"},
                                                 {"c8=N+", "c7c8N"},
                                                 {"c8=R", "c7c8R"},
                                                 {"c8=B", "c7c8B"},
                                                 {"cxd8=Q", "c7d8Q"},
                                                 {"cd=Q", "c7d8Q"},
                                                 {"c7c8=Q", "c7c8Q"},
                                                 {"c8Q", ""},
                                                 {"c8", ""},
                                                 {"c8=K", ""},
                                                 {"c8=X", ""},
                                                 {"c8=", ""},
                                                 {"cxd8", ""}});
}

TEST_F(AlgebraicReader, NeverReadsPastTheText) {
    setUpFen(b, kStart);
    const std::string words[] = {"",   "+",   "#",  "=",    "=Q",    "Q=Q", "x",     "xe4",
                                 "1",  "e",   "e4", "4",    "N",     "Nf",  "Nxf",   "x4",
                                 "=4", "bxc", "a1", "\xff", "\x80x", "+e4", "e4++++"};
    for (const std::string& w : words) {
        // An exact heap block lets a sanitizer catch a read in front of the text as well as behind
        // it. Words such as "+" and "=Q" matter here, as nothing stands before their suffix.
        char* copy = new char[w.size() + 1];
        std::copy(w.begin(), w.end(), copy);
        copy[w.size()] = '\0';
        textToMove(b, copy);
        delete[] copy;
    }
    std::string longWord(511, '+');
    EXPECT_FALSE(isMove(textToMove(b, longWord.c_str())));
    longWord.replace(0, 3, "Nf3");  // the check signs behind it are skipped
    EXPECT_EQ(text(textToMove(b, longWord.c_str())), "g1f3");
    // 508 fillers and "Nf3" again make 511 characters. A valid move at the end must not be picked
    // out of the text in front of it.
    longWord.assign(508, 'x');
    longWord += "Nf3";
    EXPECT_FALSE(isMove(textToMove(b, longWord.c_str())));
    EXPECT_EQ(boardProblem(b), "");
}

}  // namespace
