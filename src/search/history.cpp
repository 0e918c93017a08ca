// History table: which target squares of quiet moves and drops were best, kept as
// preferred-square sets that the quiet-move generator emits first.
#include "position/board.h"
#include "search/search.h"
#include "search/strong/strong.h"
#include "search/worker.h"

void historyReset(SearchWorker& w) {
    strongClearHistory();
    for (PieceType t = 0; t < 7; ++t)
        for (Colour side = 0; side < 2; ++side)
            for (int drop = 0; drop < 2; ++drop)
                w.preferredSquares[t][side][drop] = kStartingPreferredSquares[t][side][drop];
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
    if (w.preferredSquares[piece][side][drop] & squareBit[t]) return;
    // Give up the first member, in a fixed order, that has done worse; the king's own
    // sets are never searched.
    for (PieceType p = kPawn; p <= kQueen; ++p) {
        for (int d = 0; d < 2; ++d) {
            for (Bitboard set = w.preferredSquares[p][side][d]; set; set &= set - 1) {
                Square s = lowestSquare(set);
                if (w.historyCount[s][p][side][d] < count) {
                    w.preferredSquares[p][side][d] ^= squareBit[s];
                    w.preferredSquares[piece][side][drop] |= squareBit[t];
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
