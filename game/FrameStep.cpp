/*
 * Turns one frame's key statuses into the sphere's displacement and the sound calls. Steering
 * rebuilds the horizontal part of move each frame and the dash adds to it, while the vertical part
 * and jumpState carry over between frames. Block contacts cut the displacement before the sphere
 * is moved, and the plane y = 0 is enforced on the new position afterwards, so the order of the
 * steps matters.
 */
#include "FrameStep.h"

#include <zt/app/GameWindow.h>

namespace {

void steer(GameState& game, const ztut_KeySource& keys) {
    game.move.x = 0;
    game.move.z = 0;
    // Later tests win: down over up, right over left.
    if (keys.specialKeyStatus(NAMED_KEY_UP) == KEY_HELD) game.move.z = -1;
    if (keys.specialKeyStatus(NAMED_KEY_DOWN) == KEY_HELD) game.move.z = 1;
    if (keys.specialKeyStatus(NAMED_KEY_LEFT) == KEY_HELD) game.move.x = -1;
    if (keys.specialKeyStatus(NAMED_KEY_RIGHT) == KEY_HELD) game.move.x = 1;
}

void dash(GameState& game, const ztut_KeySource& keys) {
    if (keys.keyStatus('x') == KEY_PRESSED) {
        // Uses the steering just set for this frame; with no arrow held the direction is zero and
        // the dash adds nothing.
        game.dashDir = zt_Vector(game.move.x, 0, game.move.z);
        game.dashCount = GAME_DASH_FRAMES;
    }
    if (game.dashCount > 0) {
        const int n = game.dashCount;
        game.dashCount = n - 1;
        // Fades linearly: along one axis 30 * 10 / 30 = 10 units in the first frame, 29 * 10 / 30
        // = 9.67 in the next, 0.33 in the last.
        game.move.x += n * (game.dashDir.x * GAME_DASH_SPEED) / GAME_DASH_FRAMES;
        game.move.z += n * (game.dashDir.z * GAME_DASH_SPEED) / GAME_DASH_FRAMES;
    }
}

void jump(GameState& game, const ztut_KeySource& keys) {
    double& speed = game.move.y;
    switch (game.jumpState) {
    case GAME_ON_GROUND:
        if (keys.keyStatus('z') == KEY_PRESSED) {
            game.jumpState = GAME_RISING;
            speed = GAME_JUMP_SPEED;
        } else {
            speed = GAME_GROUND_PROBE;
        }
        break;
    case GAME_RISING:
        // After take-off at 10 the speed runs 9, 8 down to 4, then 3.5 down to 0; one more frame
        // at 0 switches to falling.
        if (speed > 4)
            speed -= 1;
        else if (speed > 0)
            speed -= 0.5;
        else
            game.jumpState = GAME_FALLING;
        break;
    default:
        speed -= speed > -4 ? 0.5 : 1.0;
        break;
    }
}

// Lets each block shorten the motion in turn; true when one of them is below the sphere.
bool collide(GameState& game) {
    bool landed = false;
    for (ztut_BlockModel& block : game.blocks) {
        const zt_Vector position = game.sphere.getGlobalPosition().getVector();
        if (!block.contactBox.testMovingSphere(position, game.sphereRadius, game.move, game.push))
            continue;
        game.move -= game.push;
        // A negative push.y means downward motion was taken away, so the block is underfoot.
        if (game.push.y < 0) {
            game.move.y = 0;
            game.jumpState = GAME_ON_GROUND;
            landed = true;
        }
    }
    return landed;
}

// A sample is served every frame from its key press until it has played out.
void playOnKey(const ztut_KeySource& keys, int key, zt_AudioWavBuffer& sound,
               unsigned char& playing) {
    if (keys.keyStatus(key) == KEY_PRESSED) {
        playing = 1;
        sound.seek(0.0);
    }
    if (playing == 1) playing = sound.play() ? 1 : 0;
}

void music(GameState& game, const ztut_KeySource& keys) {
    const bool pressed = keys.keyStatus(' ') == KEY_PRESSED;
    if (pressed && game.bgmPlaying == 1) {
        game.bgmPlaying = 0;
        game.bgm.pause();
    } else if (pressed || game.bgmPlaying == 1) {
        // Also serves music already running; a false play() clears the flag, so the next space
        // tries again.
        game.bgmPlaying = game.bgm.play() ? 1 : 0;
    }
}

} // namespace

void frameStep(GameState& game, const ztut_KeySource& keys) {
    steer(game, keys);
    dash(game, keys);
    jump(game, keys);
    const bool landed = collide(game);
    game.sphere.glTranslate(game.move);
    // The ground plane gives no contact: a sphere resting there has been probed down to y = -0.5,
    // is set to falling here, and is put back to 0 and on the ground below.
    if (game.jumpState == GAME_ON_GROUND && !landed) game.jumpState = GAME_FALLING;

    game.place = game.sphere.getPosition().getVector();
    if (game.place.y < 0) {
        game.move.y = 0;
        game.place.y = 0;
        game.sphere.glMoveTo(game.place);
        game.jumpState = GAME_ON_GROUND;
    }

    playOnKey(keys, 'a', game.drumA, game.drumAPlaying);
    playOnKey(keys, 's', game.drumS, game.drumSPlaying);
    music(game, keys);
}

void runFrameLoop(GameState& game, ztut_GameWindow& window) {
    while (window.update())
        frameStep(game, window);
}
