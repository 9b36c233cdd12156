// The engine beside a plain GL program that draws the same frame with GL's default state and sets
// everything again for every model: a frame of many models gives the same pixels. The models
// share one mesh, alternate smooth and flat, some are turned and some have materials of their
// own, so the engine's record of what it has set is crossed at every kind of change.
#include <zt/render/GraphicsEngine.h>

#include "support/BareGLWindow.h"
#include "support/RenderWindow.h"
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

// Builds one scene of 240 blocks with a parallel light and a camera, has the engine draw it, then
// draws it again with direct GL calls and requires that no pixel differs. The engine reaches the
// objects filled by SetUp() through the scene, while paintBare() reads placements, materials and
// mesh data from the same objects, so a changed position or colour reaches both frames. The
// background is written out in both places, and the two must change together. The engine's pixels
// are copied out before its window goes and the plain GL window opens.
constexpr int WIDTH = 240;
constexpr int HEIGHT = 180;
constexpr int COLUMNS = 20;
constexpr int ROWS = 12;
constexpr double DEGREES = 180.0 / 3.14159265358979323846;

void setColor(GLenum light, GLenum which, const zt_Color& c) {
    const GLfloat rgba[4] = {c.getR(), c.getG(), c.getB(), c.getA()};
    glLightfv(light, which, rgba);
}

void setFront(GLenum which, const zt_Color& c) {
    const GLfloat rgba[4] = {c.getR(), c.getG(), c.getB(), c.getA()};
    glMaterialfv(GL_FRONT, which, rgba);
}

class ManyModels : public testing::Test {
protected:
    void SetUp() override {
        ZT_NEED_DISPLAY();
        initPresetMaterials();
        mesh.generateBlock(8.0, 8.0, 8.0);
        // For i = 45 the block stands in column 5 of row 2, at x = -90 and z = -120; it is flat
        // because 45 is odd, turned by 4.5 because 3 divides it, and coloured (0, 0.5, 0.55)
        // because 5 divides it. The periods 2, 3 and 5 share no factor, so all eight combinations
        // turn up within 30 models.
        for (int i = 0; i < COLUMNS * ROWS; ++i) {
            zt_Model& m = models.emplace_back(&mesh);
            m.setSmoothShading(i % 2 == 0);
            m.glMoveTo(-190.0 + 20.0 * (i % COLUMNS), 4.0, -160.0 + 20.0 * (i / COLUMNS));
            if (i % 3 == 0) m.loRotate(0.0, 0.0, 0.0, AXIS_Y, 0.1 * i);
            zt_Material material = MatGreen;
            if (i % 5 == 0) material.setAmbientDiffuse(0.1 * (i % 9), 0.5, 0.05 * (i % 17));
            m.setMaterial(material);
            scene.addModel(&m);
        }
        lightModel.setMaterial(MatWhite);
        lightModel.glFocus(-1.0, -2.0, -1.5);
        scene.addModel(&lightModel);
        scene.setBackgroundColor(0.2, 0.3, 0.5);
        scene.setProjection(&view);
        camera.glMoveTo(0.0, 120.0, 220.0);
        camera.glFocus(0.0, 0.0, -20.0);
        scene.setCamera(&camera);
    }

    // The frame as a plain GL program draws it, in the engine's order of matrix operations.
    void paintBare() {
        glViewport(0, 0, WIDTH, HEIGHT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // The view keeps its angle in radians and gluPerspective wants degrees: 40 / DEGREES is
        // 0.698, and multiplying brings back 40. The casts matter too, since 240 / 180 in integers
        // would give an aspect of 1 instead of 1.333.
        gluPerspective(view.getFovy() * DEGREES, double(WIDTH) / double(HEIGHT), view.getNear(),
                       view.getFar());
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        gluLookAt(0.0, 0.0, 0.0, 0.0, 0.0, -1.0, 0.0, 1.0, 0.0);
        glClearColor(0.2f, 0.3f, 0.5f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // The per-pixel state the engine sets up once for a context.
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_NORMALIZE);
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_GREATER, 0.01f);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.0f, 1.0f);

        glPushMatrix();
        const zt_Angle c = camera.getAngle();
        const zt_HVector at = camera.getPosition();
        // GL multiplies each call on the right, so these four calls build the inverse of a model's
        // placement as done in the loop below: the same turns with opposite signs in the opposite
        // order, then the move by minus the position.
        glRotated(c.b * DEGREES, 0.0, 0.0, 1.0);
        glRotated(-c.p * DEGREES, 1.0, 0.0, 0.0);
        glRotated(c.h * DEGREES, 0.0, 1.0, 0.0);
        glTranslated(-at.x, -at.y, -at.z);

        const zt_Material& lightColors = *lightModel.getInheritedMaterial();
        setColor(GL_LIGHT0, GL_AMBIENT, *lightColors.getAmbient());
        setColor(GL_LIGHT0, GL_DIFFUSE, *lightColors.getDiffuse());
        setColor(GL_LIGHT0, GL_SPECULAR, *lightColors.getSpecular());
        const zt_HVector d = lightModel.getGlobalVec();
        // With w = 0 GL reads the position as the direction to the light, hence the minus signs:
        // light shining along (-1, -2, -1.5) comes from (1, 2, 1.5). glLightfv applies the
        // modelview matrix of this moment, so the call has to follow the camera's transforms and
        // precede any model's.
        const GLfloat towards[4] = {GLfloat(-d.x), GLfloat(-d.y), GLfloat(-d.z), 0.0f};
        glLightfv(GL_LIGHT0, GL_POSITION, towards);
        glEnable(GL_LIGHT0);
        glEnable(GL_LIGHTING);

        mesh.updateVertexNormals();
        mesh.updateFaceNormals();
        const std::vector<zt_FVector>& positions = mesh.getPositions();
        const std::vector<int32_t>& indices = mesh.getIndices();
        const std::vector<zt_FVector>& faceNormals = mesh.getFaceNormals();
        const int corners = mesh.getCornerCount();
        const GLenum primitive = mesh.getFaceType() == FACE_QUAD ? GL_QUADS : GL_TRIANGLES;
        for (const zt_Model& m : models) {
            glPushMatrix();
            const zt_HVector p = m.getPosition();
            const zt_Angle a = m.getAngle();
            glTranslated(p.x, p.y, p.z);
            glRotated(-a.h * DEGREES, 0.0, 1.0, 0.0);
            glRotated(a.p * DEGREES, 1.0, 0.0, 0.0);
            glRotated(-a.b * DEGREES, 0.0, 0.0, 1.0);
            glCullFace(GL_BACK);
            glEnable(GL_CULL_FACE);
            const zt_Material& material = *m.getInheritedMaterial();
            setFront(GL_AMBIENT, *material.getAmbient());
            setFront(GL_DIFFUSE, *material.getDiffuse());
            setFront(GL_SPECULAR, *material.getSpecular());
            setFront(GL_EMISSION, *material.getEmission());
            glMaterialf(GL_FRONT, GL_SHININESS, material.getShininess());
            if (m.getSmoothShading()) {
                glShadeModel(GL_SMOOTH);
                glEnableClientState(GL_VERTEX_ARRAY);
                glEnableClientState(GL_NORMAL_ARRAY);
                glVertexPointer(3, GL_FLOAT, 0, positions.data());
                glNormalPointer(GL_FLOAT, 0, mesh.getVertexNormals().data());
                glDrawElements(primitive, GLsizei(indices.size()), GL_UNSIGNED_INT, indices.data());
            } else {
                glShadeModel(GL_FLAT);
                glBegin(primitive);
                for (int f = 0; f < mesh.getFaceCount(); ++f) {
                    // One normal serves all corners of the face, since GL keeps the current normal
                    // until the next call. Corner k of face f sits at f * corners + k: with quads,
                    // corner 1 of face 2 is entry 9.
                    glNormal3fv(&faceNormals[f].x);
                    for (int k = 0; k < corners; ++k)
                        glVertex3fv(&positions[indices[f * corners + k]].x);
                }
                glEnd();
            }
            glPopMatrix();
        }
        glPopMatrix();
        glFlush();
    }

    zt_Scene scene;
    zt_Perspective view{40.0 / DEGREES, 1.0, 2000.0};
    zt_IndexFaceSet mesh;
    // A deque keeps its elements in place while it grows at the end, and the scene is given each
    // model's address before the next one is added; a vector could move them.
    std::deque<zt_Model> models;
    zt_Light light{LIGHT_PARALLEL};
    zt_Model lightModel{&light};
    zt_Model camera;
};

} // namespace

TEST_F(ManyModels, InArrayModeTheEngineDrawsThePixelsOfPlainGL) {
    std::vector<unsigned char> engine;
    {
        RenderWindow window(WIDTH, HEIGHT);
        window.widget().setScene(&scene);
        ASSERT_TRUE(window.engine().getArrayMode());
        // The second frame, drawn with the record of the first frame's state forgotten.
        ASSERT_TRUE(window.drawFrame());
        ASSERT_TRUE(window.drawFrame());
        engine = window.frame();
    }
    BareGLWindow bare(WIDTH, HEIGHT, [this] { paintBare(); });
    ASSERT_TRUE(bare.drawFrames());

    // The top-left corner shows the background.
    const std::size_t sky = (std::size_t(HEIGHT) - 1) * WIDTH * 4;
    int drawn = 0;
    for (std::size_t i = 0; i < engine.size(); i += 4)
        if (engine[i] != engine[sky] || engine[i + 1] != engine[sky + 1] ||
            engine[i + 2] != engine[sky + 2])
            ++drawn;
    // Two empty frames would match perfectly, so more than 4000 of the 43200 pixels must differ
    // from the background corner before the comparison means anything.
    EXPECT_GT(drawn, 4000);
    EXPECT_EQ(countDifferingPixels(engine, bare.frame()), 0);
}
