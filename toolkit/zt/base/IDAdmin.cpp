/*
 * Tracks identifiers as a contiguous range from firstID to topID, with one inUse flag for each. An
 * identifier in that range is either flagged 1 or listed once in freeList, and allocate(),
 * release() and reclaim() change both together to keep it so.
 */
#include <zt/base/IDAdmin.h>

#include <algorithm>
#include <climits>

zt_IDAdmin::zt_IDAdmin(int first) {
    reset(first);
}

zt_IDAdmin::~zt_IDAdmin() = default;

void zt_IDAdmin::reset(int first) {
    firstID = std::max(first, INT_MIN + 1);
    topID = firstID - 1;
    freeList.clear();
    inUse.clear();
}

int zt_IDAdmin::allocate() {
    if (!freeList.empty()) {
        const int id = freeList.back();
        freeList.pop_back();
        // Subtracted in 64 bits, because a negative firstID and a large id can lie further apart
        // than an int holds.
        inUse[static_cast<std::size_t>(int64_t{id} - firstID)] = 1;
        return id;
    }
    if (topID == INT_MAX) return firstID - 1;
    ++topID;
    inUse.push_back(1);
    return topID;
}

bool zt_IDAdmin::release(int id) {
    // Also stops a second release from listing the id twice, which would give it to two owners.
    if (!isInUse(id)) return false;
    freeList.push_back(id);
    inUse[static_cast<std::size_t>(int64_t{id} - firstID)] = 0;
    return true;
}

bool zt_IDAdmin::reclaim(int id) {
    if (id < firstID || id > topID || isInUse(id)) return false;
    inUse[static_cast<std::size_t>(int64_t{id} - firstID)] = 1;
    // Left in the list, the id would be handed out again by allocate() while in use.
    freeList.erase(std::remove(freeList.begin(), freeList.end(), id), freeList.end());
    return true;
}

bool zt_IDAdmin::isInUse(int id) const {
    if (id < firstID || id > topID) return false;
    return inUse[static_cast<std::size_t>(int64_t{id} - firstID)] == 1;
}

int zt_IDAdmin::countInUse() const {
    // With firstID 1, topID 5 and two released: 5 - 2 - 1 + 1 = 3.
    return static_cast<int>(int64_t{topID} - static_cast<int64_t>(freeList.size()) - firstID + 1);
}

int zt_IDAdmin::highestInUse() const {
    for (std::size_t i = inUse.size(); i > 0; --i)
        if (inUse[i - 1]) return static_cast<int>(firstID + static_cast<int64_t>(i - 1));
    return firstID - 1;
}

int zt_IDAdmin::nextInUse(int id) const {
    // An id below firstID starts the search at index 0; the 64-bit sum keeps INT_MAX + 1 from
    // overflowing.
    const int64_t start = std::max<int64_t>(int64_t{id} + 1, firstID) - firstID;
    for (int64_t i = start; i < static_cast<int64_t>(inUse.size()); ++i)
        if (inUse[static_cast<std::size_t>(i)]) return static_cast<int>(firstID + i);
    return firstID - 1;
}
