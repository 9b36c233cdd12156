#pragma once
// A key source for the game's frame step in tests: each frame names the keys that are down, and
// a key's status follows from its last two samples as the game window derives it.

#include <zt/app/KeyState.h>

#include <set>
#include <string>
#include <vector>

class GameKeyScript : public ztut_KeySource {
public:
    // Moves to the next frame with these character keys (lower case, ' ' for Space) and named
    // keys down.
    void next(const std::string& characters, const std::vector<int>& named = {});

    zt_KeyStatus keyStatus(int key) const override;
    zt_KeyStatus specialKeyStatus(int code) const override;

private:
    std::set<int> characterNow, characterBefore;
    std::set<int> namedNow, namedBefore;
};
