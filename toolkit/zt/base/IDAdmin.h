#pragma once
// Hands out integer identifiers from a first value upwards and takes them back; a released
// identifier is handed out again before any new one, the most recently released first.

#include <cstdint>
#include <vector>

class zt_IDAdmin {
public:
    // Identifiers start at firstID; values below INT_MIN + 1 are raised to it so that
    // firstID - 1, the answer for "none", exists.
    explicit zt_IDAdmin(int firstID = 1);
    virtual ~zt_IDAdmin();

    // Forgets every identifier and starts again at firstID.
    void reset(int firstID);
    // The last released identifier if any, else one above the highest ever given; firstID - 1
    // when the identifier range is exhausted.
    int allocate();
    // False when id is not in use.
    bool release(int id);
    // Takes a released identifier back into use; false when id was never given or is in use.
    bool reclaim(int id);

    bool isInUse(int id) const;
    int countInUse() const;
    // firstID - 1 when none is in use.
    int highestInUse() const;
    // The smallest identifier in use above id; firstID - 1 when there is none.
    int nextInUse(int id) const;

    int getFirstID() const { return firstID; }

private:
    int firstID;
    int topID;
    std::vector<int> freeList;
    std::vector<uint8_t> inUse;
};
