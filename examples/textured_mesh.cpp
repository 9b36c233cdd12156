// A mesh of its own with texture coordinates, shown with a picture: a turning board whose front
// shows a checkerboard drawn in code. Escape or the close box ends it.
#include <zt/app/GameWindow.h>
#include <zt/base/ErrorService.h>
#include <zt/image/Texture.h>
#include <zt/material/Material.h>
#include <zt/shape/IndexFaceSet.h>

int main() {
    // The toolkit's reports (a file that cannot be read, a value out of range) are dropped
    // unless a mode is picked: standard error shows each at once, with the file it concerns.
    setReportMode(REPORT_STDERR);

    ztut_GameWindow window;
    window.setSize(640, 480);
    window.setBackgroundColor(0.2, 0.25, 0.3);
    window.open();

    // One quad, corners counter-clockwise seen from the front, each with the point of the
    // picture it shows: s from the left edge, t from the bottom row.
    zt_IndexFaceSet board;
    board.buildMeshFlat(1, 4, {0, 1, 2, 3}, 4,
                        {{-30, -20, 0}, {30, -20, 0}, {30, 20, 0}, {-30, 20, 0}}, 0);
    board.setTextureCoords({{0, 0}, {3, 0}, {3, 2}, {0, 2}});

    // 64 x 64 pixels fill their storage, so coordinates beyond 1 repeat the picture.
    zt_Image picture(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const bool light = (x / 16 + y / 16) % 2 == 0;
            picture.setRGBA(x, y, light ? 240 : 40, light ? 200 : 60, light ? 120 : 160, 255);
        }

    // Neither mesh nor picture is owned; the picture's colours multiply the lit material's.
    zt_IFSTexture texture(&board, &picture);
    zt_Model model(&texture);
    model.setMaterial(MatWhite);
    model.setDrawMode(DRAW_TEXTURE | DRAW_BOTH_FACES);
    window.addModel(&model);

    while (window.update())
        model.loAngle(0.01, 0.0, 0.0);
    return 0;
}
