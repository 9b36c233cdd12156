#pragma once
// Everything the game owns besides its window, in the order it is built (members are destroyed
// in reverse), and the set-up phases that fill it: the scene, then the sounds and sprites.

#include <zt/app/SpriteModel.h>
#include <zt/audio/AudioOggBuffer.h>
#include <zt/audio/AudioStream.h>
#include <zt/math/Vector.h>
#include <zt/scene/Model.h>
#include <zt/util/CubicModel.h>

#include <functional>

class ztut_GameWindow;

// Obstacles the player stands on and is pushed out of.
constexpr int GAME_BLOCK_COUNT = 10;

// Where the player is in its jump.
enum GameJumpState : int { GAME_ON_GROUND = 0, GAME_RISING = 1, GAME_FALLING = 2 };

struct GameState {
    GameState() = default;
    // The listener must not follow the sphere once it is gone.
    ~GameState();
    GameState(const GameState&) = delete;
    GameState& operator=(const GameState&) = delete;

    ztut_SphereModel sphere;
    // Drawn floor; its top face is the plane y = 0. Never tested for contact.
    ztut_BlockModel ground;
    ztut_BlockModel blocks[GAME_BLOCK_COUNT];
    // This frame's displacement of the player (world units); y is the vertical speed.
    zt_Vector move;
    // The correction given by the last contact test.
    zt_Vector push;
    // Scratch copy of the sphere's position.
    zt_Vector place;
    // Steering direction captured when the dash started (y is 0).
    zt_Vector dashDir;
    int jumpState = GAME_ON_GROUND;
    // Dash frames left, 0..30.
    int dashCount = 0;
    // The view, hung behind and above the sphere.
    zt_Model camera;
    zt_AudioStream bgm;
    zt_AudioWavBuffer drumA;
    zt_AudioWavBuffer drumS;
    // Loaded, looped and placed at the origin, never played.
    zt_AudioWavBuffer chime;
    // 1 while the sound is being kept playing by the frame step.
    unsigned char bgmPlaying = 0;
    unsigned char drumAPlaying = 0;
    unsigned char drumSPlaying = 0;
    // Overlay sprites: a picture, two lines of text and one cell of a bitmap-font sheet.
    ztut_SpriteModel picture;
    ztut_SpriteModel text;
    ztut_SpriteModel glyph;
    // The radius the sphere is built with, used by the contact tests (world units).
    double sphereRadius = 10.0;
};

// Builds the sphere, the ground, the blocks and their contact boxes, resets the frame step's
// state, and hangs the camera, the window's camera from then on, behind the sphere.
void setupScene(GameState& game, ztut_GameWindow& window);

// Opens the music and the samples from the current folder and makes the listener follow the
// sphere; alert gets the fixed text of every sound that failed to open, in opening order.
void setupSounds(GameState& game, const std::function<void(const char*)>& alert);

// Builds the overlay sprites from the current folder and the system's Japanese font and enters
// them into the window's overlay; alert gets the fixed text of every failed load, in loading
// order. Run after setupScene, whose camera the sprites are fitted to.
void setupSprites(GameState& game, ztut_GameWindow& window,
                  const std::function<void(const char*)>& alert);

// Shows a failure text in FLTK's modal alert box, captioned with the same text, in a font that
// has Japanese glyphs; returns when the player closes it.
void showGameAlert(const char* text);
