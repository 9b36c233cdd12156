#pragma once
// The game's per-frame control, run once after every update() of the game window that returned
// true: steering, dash, jump, the blocks' contact response, the ground plane, drums and music.

#include "GameState.h"

#include <zt/app/KeyState.h>

// Dash frames after a press of X, and the dash's speed in its first frame (world units).
constexpr int GAME_DASH_FRAMES = 30;
constexpr double GAME_DASH_SPEED = 10.0;
// Vertical speed at take-off (world units per frame).
constexpr double GAME_JUMP_SPEED = 10.0;
// Downward probe on the ground, so that standing on a block is confirmed by contact each frame.
constexpr double GAME_GROUND_PROBE = -0.5;

class ztut_GameWindow;

// One frame of the game with the key statuses of the latest update().
void frameStep(GameState& game, const ztut_KeySource& keys);

// The frame loop: update() first, then a frame step after every update() that returns true;
// returns once one returns false, so a window closed before the first one runs no step.
void runFrameLoop(GameState& game, ztut_GameWindow& window);
