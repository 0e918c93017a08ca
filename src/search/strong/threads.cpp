// The helper threads of the strong search: made when a search first needs them (and
// again only when the thread setting changes), each with its own worker, waiting on a
// condition between searches; a search wakes them all, and the main worker's end sets
// the abort flag they read at every node and waits until the last is back.
#include "search/strong/threads.h"

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>

#include "eval/eval.h"
#include "platform/platform.h"
#include "position/bughouse.h"
#include "search/strong/strong.h"

namespace {

// Far beyond any machine the engine meets; the setting's own cap is the hardware's.
constexpr int kMaxStrongThreads = 256;

// Helper i searches depth d unless ((d + the root's game ply + phase) / size) is odd: the
// first two helpers take every other depth, the next four every other pair, and so on.
constexpr int kPatterns = 20;
constexpr int kSkipSize[kPatterns] = {1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4};
constexpr int kSkipPhase[kPatterns] = {0, 1, 0, 1, 2, 3, 0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 6, 7};

constexpr auto kRelaxed = std::memory_order_relaxed;

struct Helper {
    StrongWorker* worker;
    JoinableThread thread;
    unsigned seenRound;  // the last search it took part in
    // The partner's state as the search began, for its evaluation: the tells that change
    // the engine's own record run on the main thread while the helpers search.
    BughouseState agreement;
    // Its counts for the main worker's reports, on a cache line of their own.
    alignas(64) std::atomic<std::int64_t> nodes, quiesces, tableHits;
};

struct Crew {
    std::mutex lock;
    std::condition_variable wake;  // for the helpers: a search, or leave
    std::condition_variable idle;  // for the main worker: the last helper is back
    std::atomic<bool> abort{false};
    Helper* helpers[kMaxStrongThreads] = {};
    int count = 0;       // helpers made and waiting (or searching)
    int keep = 0;        // helpers with a higher index leave
    int searching = 0;   // helpers not yet back from this search
    unsigned round = 0;  // one step a search
};

// Made on first use and never destroyed: helpers may still wait on it at exit.
Crew& crew() {
    static Crew* c = new Crew();
    return *c;
}

int requestedThreads = 1;

void publishHelper(StrongWorker& w) {
    Helper& h = *crew().helpers[w.index - 1];
    h.nodes.store(w.nodes, kRelaxed);
    h.quiesces.store(w.quiesces, kRelaxed);
    h.tableHits.store(w.tableHits, kRelaxed);
}

void* helperLoop(void* arg) {
    Helper& h = *static_cast<Helper*>(arg);
    evaluationBughouse = &h.agreement;
    Crew& c = crew();
    std::unique_lock<std::mutex> hold(c.lock);
    for (;;) {
        c.wake.wait(hold, [&] { return c.round != h.seenRound || h.worker->index > c.keep; });
        if (h.worker->index > c.keep) return nullptr;
        h.seenRound = c.round;
        hold.unlock();
        strongIterate(*h.worker);
        publishHelper(*h.worker);
        hold.lock();
        if (--c.searching == 0) c.idle.notify_all();
    }
}

void freeHelper(Helper* h) {
    std::free(h->worker);
    h->~Helper();
    std::free(h);
}

// The engine may end inside a search ("quit", the end of the input): the helpers stop
// before the exit tears anything down.
void stopHelpersAtExit() { stopHelpers(); }

// Makes or ends helpers until there are n; between searches only. Without the memory
// or a thread for more, the search runs on those there are.
void resizeCrew(int n) {
    Crew& c = crew();
    if (n < c.count) {
        {
            std::lock_guard<std::mutex> hold(c.lock);
            c.keep = n;
        }
        c.wake.notify_all();
        for (int i = n; i < c.count; ++i) {
            joinThread(c.helpers[i]->thread);
            freeHelper(c.helpers[i]);
            c.helpers[i] = nullptr;
        }
        c.count = n;
        return;
    }
    {
        std::lock_guard<std::mutex> hold(c.lock);
        c.keep = n;
    }
    static bool exitHook = false;
    if (!exitHook && n > 0) exitHook = std::atexit(stopHelpersAtExit) == 0;
    while (c.count < n) {
        void* wm = std::calloc(1, sizeof(StrongWorker));
        // Its counts' cache line needs the alignment calloc does not promise.
        constexpr std::size_t kHelperBytes =
            (sizeof(Helper) + alignof(Helper) - 1) / alignof(Helper) * alignof(Helper);
        void* hm = std::aligned_alloc(alignof(Helper), kHelperBytes);
        if (!wm || !hm) {
            std::free(wm);
            std::free(hm);
            break;
        }
        std::memset(hm, 0, kHelperBytes);
        Helper* h = new (hm) Helper();
        h->worker = new (wm) StrongWorker();
        h->worker->index = c.count + 1;
        h->seenRound = c.round;
        c.helpers[c.count] = h;
        if (startJoinableThread(helperLoop, h, h->thread) != 0) {
            c.helpers[c.count] = nullptr;
            freeHelper(h);
            break;
        }
        ++c.count;
    }
    std::lock_guard<std::mutex> hold(c.lock);
    c.keep = c.count;
}

}  // namespace

int strongMaxThreads() {
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : n > unsigned(kMaxStrongThreads) ? kMaxStrongThreads : int(n);
}

bool setStrongThreads(int n) {
    if (n < 1 || n > strongMaxThreads()) return false;
    requestedThreads = n;
    return true;
}

int strongThreads() { return requestedThreads; }

bool helperSkipsDepth(const StrongWorker& w, int depth) {
    if (w.index == 0) return false;
    const int i = (w.index - 1) % kPatterns;
    return (depth + w.rootHistoryIndex + kSkipPhase[i]) / kSkipSize[i] % 2 != 0;
}

void startHelpers(const StrongWorker& main) {
    Crew& c = crew();
    if (c.count != requestedThreads - 1) resizeCrew(requestedThreads - 1);
    if (c.count == 0) return;
    c.abort.store(false, kRelaxed);
    // Only the main worker's end stops a helper.
    SearchLimits limits = main.limits;
    limits.infinite = true;
    limits.ponder = false;
    limits.depth = 0;
    limits.nodes = 0;
    for (int i = 0; i < c.count; ++i) {
        Helper& h = *c.helpers[i];
        StrongWorker& w = *h.worker;
        copyBoard(main.board, w.board);
        w.table = main.table;
        w.links = WorkerLinks{};
        w.links.publishCounts = publishHelper;
        w.links.abort = &c.abort;
        prepareWorker(w, limits);
        h.agreement = bughouseState;
        publishHelper(w);
    }
    {
        std::lock_guard<std::mutex> hold(c.lock);
        c.searching = c.count;
        ++c.round;
    }
    c.wake.notify_all();
}

void stopHelpers() {
    Crew& c = crew();
    if (c.count == 0) return;
    c.abort.store(true, kRelaxed);
    std::unique_lock<std::mutex> hold(c.lock);
    c.idle.wait(hold, [&] { return c.searching == 0; });
}

void holdStrongHelpers() { stopHelpers(); }

HelperCounts helperCounts() {
    Crew& c = crew();
    HelperCounts sum{0, 0, 0};
    for (int i = 0; i < c.count; ++i) {
        sum.nodes += c.helpers[i]->nodes.load(kRelaxed);
        sum.quiesces += c.helpers[i]->quiesces.load(kRelaxed);
        sum.tableHits += c.helpers[i]->tableHits.load(kRelaxed);
    }
    return sum;
}

void forEachHelper(void (*f)(StrongWorker&)) {
    Crew& c = crew();
    for (int i = 0; i < c.count; ++i) f(*c.helpers[i]->worker);
}
