#include "GameState.h"

#include <zt/app/GameWindow.h>
#include <zt/material/Material.h>
#include <zt/platform/Platform.h>
#include <zt/text/StrConverter.h>

#include <FL/Fl.H>
#include <FL/fl_ask.H>

#include <cstdio>
#include <string>

namespace {

const double GAME_SPHERE_RADIUS = 10.0;
const int GAME_SPHERE_DIVISION = 4;

void sizeBlock(ztut_BlockModel& block, double x, double y, double z) {
    block.setSize(x, y, z);
    block.contactBox.setSize(x, y, z);
    block.contactBox.setModel(&block);
}

// The texts are Shift_JIS bytes, as the game has always stored them; this file stays UTF-8.
const char* const GAME_TEXT_FIRST =
    "\x82\xe0\x82\xb6\x82\xe0\x82\xb6\x82\xbe\x81[\n"; // もじもじだー
const char* const GAME_TEXT_SECOND =
    "\x92\xc7\x89\xc1\x82\xb7\x82\xe9\x82\xbc\x81["; // 追加するぞー
const char* const GAME_SCORE_FORMAT = "\x83X\x83R\x83"
                                      "A: %d \n";               // スコア: %d
const char* const GAME_PI_FORMAT = "\x89~\x8e\xfc\x97\xa6: %f"; // 円周率: %f
const int GAME_SCORE = 256;
const double GAME_PI = 3.14;
const int GAME_TEXT_POINTS = 36;
// Room for 1023 characters and the terminator.
const int GAME_FORMAT_BUFFER = 1024;

const char* const GAME_IMAGE_FAILED = "画像読み込み失敗でごんす";
const char* const GAME_FONT_FAILED = "フォント読み込み失敗でごんす";

// FLTK font slot for the alert text; FLTK's own fonts have no Japanese glyphs.
const Fl_Font GAME_ALERT_FONT = FL_FREE_FONT;
const Fl_Fontsize GAME_ALERT_FONT_SIZE = 14;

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

void setupSprites(GameState& game, ztut_GameWindow& window,
                  const std::function<void(const char*)>& alert) {
    if (!game.picture.loadImage("grp/hit.png")) alert(GAME_IMAGE_FAILED);
    window.addOverlayModel(&game.picture);
    game.picture.glMoveTo(50, 50, 0);
    game.picture.setScale(2.0);

    if (!game.glyph.loadImage("grp/pop_font.png")) alert(GAME_IMAGE_FAILED);
    // The third 28 x 38 cell of the sheet, its top-left corner at the window's.
    game.glyph.setImageArea(56, 0, 28, 38);
    game.glyph.placeTopLeft(-400, 300);
    window.addOverlayModel(&game.glyph);

    if (!game.text.loadFont("C:/WINDOWS/Fonts/Meiryo.ttc")) alert(GAME_FONT_FAILED);
    game.text.getTextImage().setPointSize(GAME_TEXT_POINTS);
    game.text.writeText(GAME_TEXT_FIRST, TEXT_CODE_SJIS);
    game.text.writeText(GAME_TEXT_SECOND, TEXT_CODE_SJIS);
    char line[GAME_FORMAT_BUFFER];
    std::snprintf(line, sizeof line, GAME_SCORE_FORMAT, GAME_SCORE);
    // Clearing drops the two lines before, so the score and pi lines are all that shows.
    game.text.writeText(line, true, TEXT_CODE_SJIS);
    std::snprintf(line, sizeof line, GAME_PI_FORMAT, GAME_PI);
    game.text.writeText(line, TEXT_CODE_SJIS);
    game.text.glTranslate(100, 0, 0);
    window.addOverlayModel(&game.text);
}

void showGameAlert(const char* text) {
    // FLTK keeps the name's pointer, so it lives as long as the program.
    static const std::string fontName = " " + zt_platform::japaneseFontFamily();
    const Fl_Font font = fl_message_font_;
    const Fl_Fontsize size = fl_message_size_;
    if (fontName.size() > 1) {
        Fl::set_font(GAME_ALERT_FONT, fontName.c_str());
        fl_message_font(GAME_ALERT_FONT, GAME_ALERT_FONT_SIZE);
    }
    // The caption repeats the text so that the box can be told apart by its window name.
    fl_message_title(text);
    fl_alert("%s", text);
    fl_message_font(font, size);
}
