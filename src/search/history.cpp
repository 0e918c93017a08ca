// History table: which target squares of quiet moves and drops were best, kept as
// preferred-square sets that the quiet-move generator emits first.
#include "position/board.h"
#include "search/search.h"
#include "search/strong/strong.h"
#include "search/worker.h"

void historyReset(SearchWorker& w) {
    strongClearHistory();
    // d3, d4, d5, d6, e3, e4, e5, e6
    constexpr Bitboard centre = 0x3C3C000000ull;
    for (PieceType t = 0; t < 7; ++t)
        for (Colour side = 0; side < 2; ++side) {
            preferredSquares[t][side][0] = t >= kPawn ? centre : 0;
            preferredSquares[t][side][1] = 0;
        }
    for (auto& sq : w.historyCount)
        for (auto& type : sq)
            for (auto& side : type) side[0] = side[1] = 0;
}

void historyUpdate(SearchWorker& w, Move move, int weight) {
    const Colour side = w.board.sideToMove;
    const Square t = moveTo(move);
    const PieceType piece = movePiece(move);
    const int drop = moveFrom(move) == kDropFrom ? 1 : 0;
    std::uint64_t& count = w.historyCount[t][piece][side][drop];
    count += std::uint64_t(weight);
    if (preferredSquares[piece][side][drop] & squareBit[t]) return;
    // Give up the first member, in a fixed order, that has done worse; the king's own
    // sets are never searched.
    for (PieceType p = kPawn; p <= kQueen; ++p) {
        for (int d = 0; d < 2; ++d) {
            for (Bitboard set = preferredSquares[p][side][d]; set; set &= set - 1) {
                Square s = lowestSquare(set);
                if (w.historyCount[s][p][side][d] < count) {
                    preferredSquares[p][side][d] ^= squareBit[s];
                    preferredSquares[piece][side][drop] |= squareBit[t];
                    return;
                }
            }
        }
    }
}

void historyAge(SearchWorker& w) {
    strongAgeHistory();
    for (auto& sq : w.historyCount)
        for (PieceType t = kPawn; t <= kKing; ++t)
            for (auto& side : sq[t]) side[0] /= 5, side[1] /= 5;
}
