/*
 * Checks a script's bytes as a tree of records and publishes the root only if the check passes.
 * Run walks the tree with an explicit stack: Enter tests a node and its four lists before pushing
 * it, then Run follows the branch ends of the node on top. The first failure is stored in mProblem
 * and ends the walk. The stack, the bitmap of visited positions and the byte budget span the whole
 * walk and are not reset, so a checker serves one Run.
 */
#include "game/core/level/script/cScriptImage.h"

#include <cstring>

#include "engine/core/base/PPrint.h"

namespace {

// Static storage keeps pointers to this node valid for the whole program, and its zero counts make
// every list null.
constexpr cScriptNode EMPTY_ROOT = {};

// One node being checked: where it is, how deep, and which of its branch ends comes next.
struct cCheckFrame {
    uint64_t node;
    uint64_t branches;
    int32_t branchCount;
    int32_t next;                               // branch index * 2 + (0 then, 1 else)
};

// The check of one file: nodes are entered once each, depth first, on a stack as deep as the tree may be.
class cScriptCheck {
public:
    cScriptCheck(const uint8_t* bytes, size_t size) : mpBytes(bytes), mSize(size), mBudget(size) {}

    cScriptImage::cProblem Run() {
        // The records are later read in place through casts, and their 32-bit fields need this
        // alignment.
        if (((uintptr_t)mpBytes & 3) != 0) {
            return {"bytes that are not 4-aligned in memory", 0};
        }
        // The visited bitmap covers MAX_SIZE bytes only, so this limit must hold before the first
        // Enter.
        if (mSize > cScriptImage::MAX_SIZE) {
            return {"more bytes than a script may have", cScriptImage::MAX_SIZE};
        }
        if (!Enter(0, 0)) {
            return mProblem;
        }
        while (mDepth > 0) {
            cCheckFrame& frame = mStack[mDepth - 1];
            if (frame.next >= 2 * frame.branchCount) {
                --mDepth;
                continue;
            }
            // 28 is the size of a branch record. With next = 3 this picks branch 1, and the line
            // below reads its else offset, 4 bytes in.
            const uint64_t branch = frame.branches + 28 * (uint64_t)(frame.next / 2);
            const uint32_t offset = Word(branch + 4 * (uint64_t)(frame.next % 2));
            // Advanced before Enter, so that this frame goes on with its next end once the child
            // is popped.
            ++frame.next;
            // The cast wraps as 32-bit offsets do: branch 100 with offset 0xFFFFFFC4 leads back to
            // node 40.
            if (offset != 0 && !Enter((uint32_t)(branch + offset), mDepth)) {
                return mProblem;
            }
        }
        return {};
    }

private:
    uint32_t Word(uint64_t at) const {
        uint32_t value;
        std::memcpy(&value, mpBytes + at, sizeof(value));
        return value;
    }

    bool Fail(const char* what, uint64_t at) {
        mProblem = {what, at};
        return false;
    }

    // Checks that count records of size bytes at offset from the node lie inside the file; answers their
    // start in start.
    bool List(uint64_t node, uint32_t offset, int32_t count, uint64_t size, uint64_t* start) {
        *start = (uint32_t)(node + offset);        // offsets wrap round as 32-bit numbers
        // An empty list passes whatever its offset holds, as nothing is read through it.
        if (count <= 0) {
            return true;
        }
        if (offset == 0) {
            return Fail("a list of records without an offset", node);
        }
        if ((*start & 3) != 0) {
            return Fail("a misaligned list of records", *start);
        }
        const uint64_t bytes = (uint64_t)count * size;
        // The start is compared first, so the subtraction cannot wrap below zero.
        if (*start > mSize || bytes > mSize - *start) {
            return Fail("records past the end", *start);
        }
        // In a 100-byte file the root takes 32 and two branches 56, leaving 12: a further 32-byte
        // node could only lie over records already counted.
        if (bytes > mBudget) {
            return Fail("records that lie over others", *start);
        }
        mBudget -= bytes;
        return true;
    }

    // Checks the node at `at`, `depth` below the root, and pushes it.
    bool Enter(uint64_t at, int depth) {
        // This also keeps the push below inside mStack, because depth equals the number of frames
        // already there.
        if (depth >= cScriptImage::MAX_DEPTH) {
            return Fail("nodes nested more than 64 deep", at);
        }
        if ((at & 3) != 0) {
            return Fail("a misaligned node", at);
        }
        if (at > mSize || mSize - at < sizeof(cScriptNode)) {
            return Fail(at == 0 ? "fewer bytes than a node" : "a node past the end", at);
        }
        // Indexing is in range only after the bounds test above. Position 260 is 4-byte unit 65,
        // so word 1, bit 1.
        uint64_t& word = mVisited[at / 4 / 64];
        const uint64_t bit = 1ull << (at / 4 % 64);
        if ((word & bit) != 0) {
            return Fail("a node reached twice", at);
        }
        word |= bit;
        if (mBudget < sizeof(cScriptNode)) {
            return Fail("records that lie over others", at);
        }
        mBudget -= sizeof(cScriptNode);

        cScriptNode node;
        std::memcpy(&node, mpBytes + at, sizeof(node));
        uint64_t spawns, objects, branches, actions;
        if (!List(at, node.spawnOffset, node.spawnCount, sizeof(cSpawnRecord), &spawns) ||
            !List(at, node.objectOffset, node.objectCount, sizeof(cLevelObject), &objects) ||
            !List(at, node.branchOffset, node.branchCount, sizeof(cScriptBranch), &branches) ||
            !List(at, node.actionOffset, node.actionCount, sizeof(cScriptAction), &actions)) {
            return false;
        }
        mStack[mDepth++] = {at, branches, node.branchCount > 0 ? node.branchCount : 0, 0};
        return true;
    }

    const uint8_t* mpBytes;
    size_t mSize;
    uint64_t mBudget;
    cScriptImage::cProblem mProblem;
    cCheckFrame mStack[cScriptImage::MAX_DEPTH];
    int mDepth = 0;
    uint64_t mVisited[cScriptImage::MAX_SIZE / 4 / 64] = {};    // one bit per 4-byte position
};

} // namespace

const cScriptNode& cScriptImage::EmptyRoot() {
    return EMPTY_ROOT;
}

cScriptImage::cProblem cScriptImage::Check(const void* bytes, size_t size) {
    if (bytes == nullptr) {
        return {"no bytes", 0};
    }
    cScriptCheck check((const uint8_t*)bytes, size);
    return check.Run();
}

bool cScriptImage::Read(const void* bytes, size_t size, const char* name) {
    const cProblem problem = Check(bytes, size);
    // A refused file also drops the image held before, so GetRoot never returns a stale tree.
    if (problem.what != nullptr) {
        Clear();
        VRDX::printf("Level script %s%s%s(%zu bytes): %s at byte %llu; it runs as an empty script\n",
                     name != nullptr ? "\"" : "", name != nullptr ? name : "", name != nullptr ? "\" " : "", size,
                     problem.what, (unsigned long long)problem.at);
        return false;
    }
    mpBytes = (const uint8_t*)bytes;
    mSize = size;
    mpRoot = reinterpret_cast<const cScriptNode*>(mpBytes);
    return true;
}

void cScriptImage::Clear() {
    mpRoot = &EMPTY_ROOT;
    mpBytes = nullptr;
    mSize = 0;
}
