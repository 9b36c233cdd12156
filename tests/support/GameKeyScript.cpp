/*
 * Plays scripted key presses by keeping the keys held in the previous and the current round.
 */
#include "GameKeyScript.h"

namespace {

// Bit 1 means held before and bit 2 held now: 0 up, 1 just released, 2 just pressed, 3 still held.
zt_KeyStatus status(const std::set<int>& before, const std::set<int>& now, int key) {
    return static_cast<zt_KeyStatus>((before.count(key) ? 1 : 0) + (now.count(key) ? 2 : 0));
}

} // namespace

void GameKeyScript::next(const std::string& characters, const std::vector<int>& named) {
    characterBefore = characterNow;
    namedBefore = namedNow;
    characterNow = std::set<int>(characters.begin(), characters.end());
    namedNow = std::set<int>(named.begin(), named.end());
}

zt_KeyStatus GameKeyScript::keyStatus(int key) const {
    return status(characterBefore, characterNow, key);
}

zt_KeyStatus GameKeyScript::specialKeyStatus(int code) const {
    return status(namedBefore, namedNow, code);
}
