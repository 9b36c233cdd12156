/*
 * Exercises an allocator of integer identifiers that counts up from a first value and hands out
 * released ones again before it grows. The value one below the first identifier means "none":
 * allocate, highestInUse and nextInUse return it when they have nothing to give, and a walk over
 * the identifiers starts from it. Each test builds its own allocator, so the tests share no state.
 */
#include <zt/base/IDAdmin.h>

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

std::vector<int> allocateN(zt_IDAdmin& ids, int n) {
    std::vector<int> out;
    for (int i = 0; i < n; ++i)
        out.push_back(ids.allocate());
    return out;
}

// Feeds each result back into nextInUse until "none" returns. With first identifier 1 and 2
// released, the walk goes 0, 1, 3, 0 and collects 1 and 3.
std::vector<int> inUse(const zt_IDAdmin& ids) {
    std::vector<int> out;
    const int none = ids.getFirstID() - 1;
    for (int id = ids.nextInUse(none); id != none; id = ids.nextInUse(id))
        out.push_back(id);
    return out;
}

} // namespace

TEST(IDAdmin, ReusesTheLastReleasedFirst) {
    zt_IDAdmin ids(1);
    EXPECT_EQ(allocateN(ids, 3), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(ids.release(2));
    EXPECT_TRUE(ids.release(1));
    // 1 was released last and comes back first, then 2; with nothing left to reuse, the third call
    // grows to 4.
    EXPECT_EQ(allocateN(ids, 3), (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(ids.countInUse(), 4);
}

TEST(IDAdmin, ReleaseRefusals) {
    zt_IDAdmin ids(1);
    allocateN(ids, 3);
    EXPECT_TRUE(ids.release(2));
    EXPECT_FALSE(ids.release(2));
    EXPECT_FALSE(ids.release(0));
    // 4 lies just past the highest identifier handed out so far, so it is refused like the
    // extremes below.
    EXPECT_FALSE(ids.release(4));
    EXPECT_FALSE(ids.release(INT_MIN));
    EXPECT_FALSE(ids.release(INT_MAX));
    // A double release must not hand the identifier out twice.
    EXPECT_EQ(ids.allocate(), 2);
    EXPECT_EQ(ids.allocate(), 4);
}

TEST(IDAdmin, CountsAndHighest) {
    zt_IDAdmin ids(1);
    EXPECT_EQ(ids.countInUse(), 0);
    EXPECT_EQ(ids.highestInUse(), 0);
    allocateN(ids, 3);
    ids.release(2);
    EXPECT_EQ(ids.countInUse(), 2);
    EXPECT_EQ(ids.highestInUse(), 3);
    ids.release(3);
    // With 3 gone, the search has to step over the free 2 to reach 1.
    EXPECT_EQ(ids.highestInUse(), 1);
    ids.release(1);
    EXPECT_EQ(ids.highestInUse(), 0);
    EXPECT_EQ(ids.countInUse(), 0);
}

TEST(IDAdmin, IteratesInUse) {
    zt_IDAdmin ids(1);
    allocateN(ids, 3);
    ids.release(2);
    EXPECT_EQ(ids.nextInUse(0), 1);
    EXPECT_EQ(ids.nextInUse(1), 3);
    EXPECT_EQ(ids.nextInUse(3), 0);
    // A start below the range begins at the first identifier, whereas one above it gives "none".
    EXPECT_EQ(ids.nextInUse(-100), 1);
    EXPECT_EQ(ids.nextInUse(INT_MIN), 1);
    EXPECT_EQ(ids.nextInUse(INT_MAX), 0);
    EXPECT_EQ(inUse(ids), (std::vector<int>{1, 3}));
}

TEST(IDAdmin, Reclaim) {
    zt_IDAdmin ids(1);
    allocateN(ids, 3);
    ids.release(3);
    ids.release(2);
    // Unlike allocate, reclaim takes one chosen identifier, and it has to be a released one: 7 was
    // not handed out yet, 0 is "none" and 1 is in use.
    EXPECT_TRUE(ids.reclaim(2));
    EXPECT_TRUE(ids.isInUse(2));
    EXPECT_FALSE(ids.reclaim(2));
    EXPECT_FALSE(ids.reclaim(7));
    EXPECT_FALSE(ids.reclaim(0));
    EXPECT_FALSE(ids.reclaim(1));
    EXPECT_EQ(ids.countInUse(), 2);
    // 2 left the free list: the next allocation reuses 3, then grows.
    EXPECT_EQ(ids.allocate(), 3);
    EXPECT_EQ(ids.allocate(), 4);
}

TEST(IDAdmin, OtherFirstIDsAndReset) {
    zt_IDAdmin audio(0);
    EXPECT_EQ(allocateN(audio, 2), (std::vector<int>{0, 1}));
    EXPECT_EQ(audio.nextInUse(-1), 0);
    EXPECT_FALSE(audio.release(-1));

    zt_IDAdmin negative(-5);
    EXPECT_EQ(allocateN(negative, 2), (std::vector<int>{-5, -4}));
    EXPECT_EQ(negative.highestInUse(), -4);

    audio.reset(10);
    EXPECT_EQ(audio.countInUse(), 0);
    EXPECT_FALSE(audio.isInUse(0));
    // The reset moves "none" along with the first identifier, from -1 to 9.
    EXPECT_EQ(audio.highestInUse(), 9);
    EXPECT_EQ(audio.allocate(), 10);
}

TEST(IDAdmin, ExhaustedRangeGivesNone) {
    zt_IDAdmin ids(INT_MAX - 1);
    EXPECT_EQ(ids.allocate(), INT_MAX - 1);
    EXPECT_EQ(ids.allocate(), INT_MAX);
    // The range holds two identifiers, so the third call returns "none", here INT_MAX - 2. The
    // failed call leaves the count at 2, and a release makes allocation possible again.
    EXPECT_EQ(ids.allocate(), INT_MAX - 2);
    EXPECT_EQ(ids.countInUse(), 2);
    EXPECT_EQ(ids.nextInUse(INT_MAX - 1), INT_MAX);
    EXPECT_TRUE(ids.release(INT_MAX));
    EXPECT_EQ(ids.allocate(), INT_MAX);

    // The lowest first identifier is raised so that "none" stays representable.
    zt_IDAdmin low(INT_MIN);
    // One below INT_MIN does not fit in an int, so counting starts at INT_MIN + 1 and INT_MIN
    // serves as "none".
    EXPECT_EQ(low.allocate(), INT_MIN + 1);
    EXPECT_EQ(low.nextInUse(INT_MIN + 1), INT_MIN);
}
