// Textured meshes beside a plain GL program that uploads the same pictures and draws the same
// meshes with their texture coordinates: in array mode and in immediate mode, smooth and flat,
// with a picture that fills its storage and one that does not, the frames are the same pixels.
#include <zt/render/GraphicsEngine.h>

#include "support/BareGLWindow.h"
#include "support/RenderWindow.h"
#include <zt/image/Texture.h>
#include <zt/scene/Light.h>
#include <zt/scene/Model.h>
#include <zt/scene/Projection.h>
#include <zt/scene/Scene.h>
#include <zt/shape/IndexFaceSet.h>

#include <FL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace {

// Draws a textured quad, two textured blocks and an untextured block, first through the engine and
// then with direct GL calls, and requires equal pixels in array and immediate mode. SetUp() paints
// the pictures and places the models; engineFrame() returns the engine's pixels, and paintBare()
// reads the same models, camera and light, uploads the pictures itself and passes each mesh to
// sendMesh(). The background colour and the wide picture's size are written out again in
// paintBare(), so a change to them in SetUp() has to be made there too.
constexpr int WIDTH = 200;
constexpr int HEIGHT = 150;
constexpr double DEGREES = 180.0 / 3.14159265358979323846;

void setLight(GLenum which, const zt_Color& c) {
    const GLfloat rgba[4] = {c.getR(), c.getG(), c.getB(), c.getA()};
    glLightfv(GL_LIGHT0, which, rgba);
}

void setFront(GLenum which, const zt_Color& c) {
    const GLfloat rgba[4] = {c.getR(), c.getG(), c.getB(), c.getA()};
    glMaterialfv(GL_FRONT, which, rgba);
}

// A picture whose every pixel differs from its neighbours, so that a coordinate off by one
// texel shows.
void paintPicture(zt_Image& image, int width, int height) {
    ASSERT_TRUE(image.newImage(width, height));
    // Stepping right adds 37 to red and 5 to green, and blue is a checkerboard of 8 x 8 cells:
    // pixel (7, 0) is (3, 35, 40), its red wrapped from 259, and pixel (8, 0) is (40, 40, 240).
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setRGBA(x, y, (x * 37 + y * 11) % 256, (x * 5 + y * 53) % 256,
                          ((x / 8 + y / 8) % 2) * 200 + 40, 255);
}

class TexturedMeshes : public testing::Test {
protected:
    void SetUp() override {
        ZT_NEED_DISPLAY();
        initPresetMaterials();
        // A quad showing the whole of a picture that fills only part of its storage.
        paintPicture(wide, 100, 50);
        const std::vector<zt_Vector> square = {
            {-20, -10, 0}, {20, -10, 0}, {20, 10, 0}, {-20, 10, 0}};
        ASSERT_TRUE(quad.buildMeshFlat(1, 4, {0, 1, 2, 3}, 4, square, 0));
        // The quad is 40 x 20 and the picture 100 x 50, so 2.5 picture pixels fall on one unit
        // both ways and the picture is not stretched.
        ASSERT_TRUE(quad.setTextureCoords({{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
        // A block whose corners repeat a picture that fills its storage, twice across.
        paintPicture(tile, 64, 64);
        block.generateBlock(16, 16, 16);
        std::vector<zt_TexCoord> coords;
        // Vertex 0 gets (2, 1.5), vertex 1 (0, 1.5), vertex 2 (2, -0.5) and vertex 3 (0, -0.5),
        // and vertices 4 to 7 repeat these. Values outside 0..1 need the texture to wrap by
        // repeating.
        for (int v = 0; v < 8; ++v)
            coords.push_back({v % 2 ? 0.0f : 2.0f, (v / 2) % 2 ? -0.5f : 1.5f});
        ASSERT_TRUE(block.setTextureCoords(coords));

        // Two models share blockTexture and only the second is set to smooth below, so one texture
        // is drawn both ways. The last model takes the block itself, whose texture coordinates are
        // set but must go unused.
        models.emplace_back(&quadTexture);
        models.emplace_back(&blockTexture);
        models.emplace_back(&blockTexture);
        models.emplace_back(&block);
        models[0].setSmoothShading(true);
        models[0].glMoveTo(-25, 18, -10);
        models[0].loRotate(0, 0, 0, AXIS_Y, 0.3);
        models[1].glMoveTo(20, 20, 0);
        models[1].glFocus(-1, -0.6, 2);
        models[2].setSmoothShading(true);
        models[2].glMoveTo(20, -22, 0);
        models[2].glFocus(1, 0.5, 2);
        models[2].setMaterial(MatCream);
        // An untextured mesh after them: the texture must be off again for it.
        models[3].glMoveTo(-25, -22, 0);
        models[3].setMaterial(MatRubyTone);
        models[3].setSmoothShading(true);
        for (zt_Model& m : models)
            scene.addModel(&m);
        models[0].setMaterial(MatWhite);
        models[1].setMaterial(MatWhite);
        lightModel.setMaterial(MatWhite);
        lightModel.glFocus(-1.0, -1.5, -2.0);
        scene.addModel(&lightModel);
        scene.setBackgroundColor(0.1, 0.2, 0.3);
        scene.setProjection(&view);
        camera.glMoveTo(0, 10, 120);
        camera.glFocus(0, 0, 0);
        scene.setCamera(&camera);
    }

    // What the engine draws, in array or immediate mode.
    std::vector<unsigned char> engineFrame(bool arrays) {
        RenderWindow window(WIDTH, HEIGHT);
        window.widget().setScene(&scene);
        window.engine().setArrayMode(arrays);
        // EXPECT stands here because ASSERT only compiles in a function returning void. The pixels
        // are returned by value, so they outlive the window.
        EXPECT_TRUE(window.drawFrame());
        EXPECT_TRUE(window.drawFrame());
        return window.frame();
    }

    static GLuint upload(const zt_Image& image) {
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        // GL's default minifying filter reads mipmaps, and with only level 0 uploaded the texture
        // would count as incomplete and the mesh would be drawn untextured.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // The whole storage is uploaded, not just the painted part, so a picture smaller than its
        // storage needs its coordinates scaled down when drawn.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.getBufWidth(), image.getBufHeight(), 0,
                     GL_RGBA, GL_UNSIGNED_BYTE, image.getBufPointer());
        return name;
    }

    // Takes one of three routes: smooth with vertex arrays, smooth vertex by vertex, or flat. Flat
    // meshes go vertex by vertex even in array mode, since an array holds one normal per vertex
    // while a corner shared by several faces needs a different normal for each.
    static void sendMesh(zt_IndexFaceSet& mesh, bool smooth, bool arrays, bool textured) {
        const std::vector<zt_FVector>& positions = mesh.getPositions();
        const std::vector<zt_TexCoord>& coords = mesh.getTextureCoords();
        const std::vector<int32_t>& indices = mesh.getIndices();
        const int corners = mesh.getCornerCount();
        const GLenum primitive = corners == 4 ? GL_QUADS : GL_TRIANGLES;
        glShadeModel(smooth ? GL_SMOOTH : GL_FLAT);
        if (smooth) {
            mesh.updateVertexNormals();
            const std::vector<zt_FVector>& normals = mesh.getVertexNormals();
            if (arrays) {
                glEnableClientState(GL_VERTEX_ARRAY);
                glEnableClientState(GL_NORMAL_ARRAY);
                glVertexPointer(3, GL_FLOAT, 0, positions.data());
                glNormalPointer(GL_FLOAT, 0, normals.data());
                if (textured) {
                    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
                    glTexCoordPointer(2, GL_FLOAT, 0, coords.data());
                } else {
                    // Client state outlives the draw call: without this, the array left enabled by
                    // the textured block would still feed coordinates to the untextured one after
                    // it.
                    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
                }
                glDrawElements(primitive, GLsizei(indices.size()), GL_UNSIGNED_INT, indices.data());
                return;
            }
            glBegin(primitive);
            for (const int32_t v : indices) {
                // glVertex3fv takes up whatever normal and texture coordinate are current, so both
                // have to be set before it.
                glNormal3fv(&normals[v].x);
                if (textured) glTexCoord2fv(&coords[v].s);
                glVertex3fv(&positions[v].x);
            }
            glEnd();
            return;
        }
        mesh.updateFaceNormals();
        glBegin(primitive);
        for (int f = 0; f < mesh.getFaceCount(); ++f) {
            glNormal3fv(&mesh.getFaceNormals()[f].x);
            for (int k = 0; k < corners; ++k) {
                const int32_t v = indices[f * corners + k];
                if (textured) glTexCoord2fv(&coords[v].s);
                glVertex3fv(&positions[v].x);
            }
        }
        glEnd();
    }

    // The frame as a plain GL program draws it. In immediate mode the engine keeps point and
    // line smoothing on, which the software renderer lets change how it splits a quad.
    void paintBare(bool arrays) {
        glViewport(0, 0, WIDTH, HEIGHT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(view.getFovy() * DEGREES, double(WIDTH) / HEIGHT, view.getNear(),
                       view.getFar());
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0.1f, 0.2f, 0.3f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_NORMALIZE);
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_GREATER, 0.01f);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.0f, 1.0f);
        glEnable(GL_CULL_FACE);
        if (!arrays) {
            glEnable(GL_POINT_SMOOTH);
            glEnable(GL_LINE_SMOOTH);
        }
        // upload() hands over ownership of the names; they are deleted at the end of the frame, so
        // painting several frames does not pile up textures.
        const GLuint wideName = upload(wide);
        const GLuint tileName = upload(tile);

        const zt_Angle c = camera.getAngle();
        const zt_HVector at = camera.getPosition();
        // The inverse of a model's placement: the turns used for the models below, with opposite
        // signs and in opposite order, then the move by minus the position, here (0, -10, -120).
        glRotated(c.b * DEGREES, 0.0, 0.0, 1.0);
        glRotated(-c.p * DEGREES, 1.0, 0.0, 0.0);
        glRotated(c.h * DEGREES, 0.0, 1.0, 0.0);
        glTranslated(-at.x, -at.y, -at.z);
        const zt_Material& lightColors = *lightModel.getInheritedMaterial();
        setLight(GL_AMBIENT, *lightColors.getAmbient());
        setLight(GL_DIFFUSE, *lightColors.getDiffuse());
        setLight(GL_SPECULAR, *lightColors.getSpecular());
        const zt_HVector d = lightModel.getGlobalVec();
        // w = 0 makes this a direction towards the light, the reverse of the way it shines. GL
        // transforms it by the modelview matrix current at the call, so it must come after the
        // camera's transforms.
        const GLfloat towards[4] = {GLfloat(-d.x), GLfloat(-d.y), GLfloat(-d.z), 0.0f};
        glLightfv(GL_LIGHT0, GL_POSITION, towards);
        glEnable(GL_LIGHT0);
        glEnable(GL_LIGHTING);
        // Modulating multiplies the texel by the lit colour: a channel of 240 under a lit value of
        // 0.5 gives 120.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);

        for (zt_Model& m : models) {
            glPushMatrix();
            const zt_HVector p = m.getPosition();
            const zt_Angle a = m.getAngle();
            glTranslated(p.x, p.y, p.z);
            glRotated(-a.h * DEGREES, 0.0, 1.0, 0.0);
            glRotated(a.p * DEGREES, 1.0, 0.0, 0.0);
            glRotated(-a.b * DEGREES, 0.0, 0.0, 1.0);
            const zt_Material& material = *m.getInheritedMaterial();
            setFront(GL_AMBIENT, *material.getAmbient());
            setFront(GL_DIFFUSE, *material.getDiffuse());
            setFront(GL_SPECULAR, *material.getSpecular());
            setFront(GL_EMISSION, *material.getEmission());
            glMaterialf(GL_FRONT, GL_SHININESS, material.getShininess());
            if (m.getShape() == &quadTexture) {
                glEnable(GL_TEXTURE_2D);
                glBindTexture(GL_TEXTURE_2D, wideName);
                // The picture fills 100 x 50 of its 128 x 64 storage.
                glMatrixMode(GL_TEXTURE);
                glLoadIdentity();
                // Coordinate s = 1 becomes 0.78125, which is column 100 of 128, the picture's
                // right edge; t = 1 becomes row 50 of 64. Unscaled, the quad would also show the
                // unpainted storage.
                glScalef(100.0f / 128.0f, 50.0f / 64.0f, 1.0f);
                glMatrixMode(GL_MODELVIEW);
                sendMesh(quad, m.getSmoothShading(), arrays, true);
                // The texture matrix would otherwise stay scaled for the block models, whose
                // coordinates are used as they are.
                glMatrixMode(GL_TEXTURE);
                glLoadIdentity();
                glMatrixMode(GL_MODELVIEW);
            } else if (m.getShape() == &blockTexture) {
                glEnable(GL_TEXTURE_2D);
                glBindTexture(GL_TEXTURE_2D, tileName);
                sendMesh(block, m.getSmoothShading(), arrays, true);
            } else {
                glDisable(GL_TEXTURE_2D);
                sendMesh(block, m.getSmoothShading(), arrays, false);
            }
            glPopMatrix();
        }
        glFlush();
        glDeleteTextures(1, &wideName);
        glDeleteTextures(1, &tileName);
    }

    zt_Scene scene;
    zt_Perspective view{40.0 / DEGREES, 1.0, 1000.0};
    zt_Image wide, tile;
    zt_IndexFaceSet quad, block;
    // Each pairs a mesh with a picture by address, so those members are declared above: members
    // are built in order of declaration and destroyed in reverse.
    zt_IFSTexture quadTexture{&quad, &wide};
    zt_IFSTexture blockTexture{&block, &tile};
    std::deque<zt_Model> models;
    zt_Light light{LIGHT_PARALLEL};
    zt_Model lightModel{&light};
    zt_Model camera;
};

} // namespace

TEST_F(TexturedMeshes, TheEngineDrawsThePixelsOfPlainGLInBothModes) {
    for (const bool arrays : {true, false}) {
        SCOPED_TRACE(arrays ? "array mode" : "immediate mode");
        const std::vector<unsigned char> engine = engineFrame(arrays);
        BareGLWindow bare(WIDTH, HEIGHT, [this, arrays] { paintBare(arrays); });
        ASSERT_TRUE(bare.drawFrames());
        // Most of the frame is meshes, and the textured ones show many colours.
        int background = 0;
        // The background 0.1, 0.2, 0.3 times 255 is 25.5, 51 and 76.5, expected in the frame as
        // 26, 51 and 77.
        for (std::size_t i = 0; i < engine.size(); i += 4)
            if (engine[i] == 26 && engine[i + 1] == 51 && engine[i + 2] == 77) ++background;
        // Fewer than 22500 of the 30000 pixels may be background, so over a quarter has to show
        // models; two empty frames would otherwise count as equal.
        EXPECT_LT(background, WIDTH * HEIGHT * 3 / 4);
        EXPECT_EQ(countDifferingPixels(engine, bare.frame()), 0);
    }
}
