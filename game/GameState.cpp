#include "GameState.h"

#include "app/GameWindow.h"
#include "scene/Material.h"

namespace {

const double GAME_SPHERE_RADIUS = 10.0;
const int GAME_SPHERE_DIVISION = 4;

void sizeBlock(ztut_BlockModel& block, double x, double y, double z) {
    block.setSize(x, y, z);
    block.contactBox.setSize(x, y, z);
    block.contactBox.setModel(&block);
}

} // namespace

GameState::~GameState() {
    zt_AudioBase::setListenerModel(nullptr);
}

void setupScene(GameState& game, ztut_GameWindow& window) {
    game.sphere.setSphere(GAME_SPHERE_DIVISION, GAME_SPHERE_RADIUS);
    game.sphere.setMaterial(MatAmber);
    game.sphere.glMoveTo(0, 0, 0);
    window.addModel(&game.sphere);
    game.sphereRadius = GAME_SPHERE_RADIUS;

    sizeBlock(game.ground, 1000, 1, 1000);
    game.ground.glMoveTo(0, -0.5, 0);
    game.ground.setMaterial(MatBrown);
    window.addModel(&game.ground);

    for (int i = 0; i < GAME_BLOCK_COUNT; ++i) {
        ztut_BlockModel& block = game.blocks[i];
        sizeBlock(block, 30, 60, 30);
        block.glMoveTo(60.0 * i - 100.0, 0, -50);
        block.setMaterial(MatGreen);
        window.addModel(&block);
    }

    game.move = zt_Vector(0, 0, 0);
    game.push = zt_Vector(0, 0, 0);
    game.place = zt_Vector(0, 0, 0);
    game.jumpState = GAME_ON_GROUND;
    game.dashCount = 0;
    game.dashDir = zt_Vector(0, 0, 0);

    window.setCamera(&game.camera);
    game.camera.glMoveTo(0, 100, 400);
    game.camera.glFocus(0, 0, 0);
    game.camera.setParent(&game.sphere, false);
}

void setupSounds(GameState& game, const std::function<void(const char*)>& alert) {
    if (!game.bgm.open("BGM\\stage_01.ogg")) alert("bgm open failed.");
    game.bgm.setLoopMode(true);
    if (!game.drumA.open("drum\\BDTIGHT2.wav")) alert("se0 open failed.");
    if (!game.drumS.open("drum\\SDCRKRM.wav")) alert("se1 open failed.");
    if (!game.chime.open("SE\\iPhone.wav")) alert("se3D open failed.");
    game.chime.setLoopMode(true);
    game.chime.setPosition(zt_Vector(0, 0, 0));
    game.chime.setReferenceDistance(100.0);
    zt_AudioBase::setListenerModel(&game.sphere);
    game.bgmPlaying = 0;
    game.drumAPlaying = 0;
    game.drumSPlaying = 0;
}
