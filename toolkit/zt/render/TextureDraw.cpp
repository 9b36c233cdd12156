#include <zt/render/TextureDraw.h>

#include "StateRecord_internal.h"
#include <zt/base/ErrorService.h>
#include <zt/image/Image.h>
#include <zt/image/Texture.h>
#include <zt/scene/Model.h>
#include <zt/shape/IndexFaceSet.h>

#include <GL/gl.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace {

void releaseHook(zt_Image& image);

// Lives from the first texture call to the end of the process; while it lives, resizing or
// destroying an image deletes the texture made from it.
struct TextureRegistry {
    std::vector<GLuint> names;
    std::vector<zt_Image*> owners;
    // Storage bytes of each entry's texture, so that the sum stays right whatever the image
    // does to its storage afterwards.
    std::vector<long long> bytes;
    long long memory = 0;
    // Images GL refused as textures; each leaves when its storage changes or goes (the release
    // hook), so that none is tried again every frame.
    std::vector<const zt_Image*> refused;

    // Clears entry i and takes its texture out of the sum.
    void forget(std::size_t i) {
        names[i] = 0;
        owners[i] = nullptr;
        memory -= bytes[i];
        bytes[i] = 0;
    }
    // The live entry that holds name, or the size of the lists.
    std::size_t find(GLuint name) const {
        if (name == 0) return names.size();
        return static_cast<std::size_t>(std::find(names.begin(), names.end(), name) -
                                        names.begin());
    }

    TextureRegistry() { zt_Image::setTextureReleaseHook(&releaseHook); }
    ~TextureRegistry() { zt_Image::setTextureReleaseHook(nullptr); }
    TextureRegistry(const TextureRegistry&) = delete;
    TextureRegistry& operator=(const TextureRegistry&) = delete;
};

TextureRegistry& registry() {
    static TextureRegistry instance;
    return instance;
}

void releaseHook(zt_Image& image) {
    zt_TextureDraw::releaseImageTexture(image);
}

long long storageBytes(const zt_Image& image) {
    return 4LL * image.getBufWidth() * image.getBufHeight();
}

// Whether GL can make a texture of the image's storage: within its largest side, and taken by
// a proxy texture, which also weighs what the implementation can allocate.
bool fitsTexture(const zt_Image& image) {
    GLint maxSide = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
    if (image.getBufWidth() > maxSide || image.getBufHeight() > maxSide) return false;
    glTexImage2D(GL_PROXY_TEXTURE_2D, 0, GL_RGBA, image.getBufWidth(), image.getBufHeight(), 0,
                 GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    GLint width = 0;
    glGetTexLevelParameteriv(GL_PROXY_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    return width == image.getBufWidth();
}

// Sends the whole storage to the bound texture; false when GL did not take it (out of memory),
// its errors then taken so that none is left pending.
bool sendWholeImage(const zt_Image& image) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.getBufWidth(), image.getBufHeight(), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, image.getBufPointer());
    GLint width = 0;
    GLint height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    if (width == image.getBufWidth() && height == image.getBufHeight()) return true;
    // GL keeps one flag per kind of error; a few calls take them all.
    for (int i = 0; i < 8 && glGetError() != GL_NO_ERROR; ++i) {
    }
    return false;
}

bool refuse(const zt_Image& image, int code) {
    registry().refused.push_back(&image);
    return reportError("zt_TextureDraw", "uploadTexture", code,
                       code == 1 ? "Texture Too Large Error." : "Texture Upload Error.");
}

void forgetRefusal(const zt_Image& image) {
    std::vector<const zt_Image*>& refused = registry().refused;
    refused.erase(std::remove(refused.begin(), refused.end(), &image), refused.end());
}

// Sends the changed rectangle (logical pixels, y from the top), clipped to the picture.
void sendArea(const zt_Image& image, const zt_ImageArea& area) {
    const long x0 = std::max(0L, long(area.x));
    const long y0 = std::max(0L, long(area.y));
    const long x1 = std::min(long(image.getWidth()), long(area.x) + area.w);
    const long y1 = std::min(long(image.getHeight()), long(area.y) + area.h);
    if (x0 >= x1 || y0 >= y1 || !image.getBufPointer()) return;
    const long w = x1 - x0;
    const long h = y1 - y0;
    const long height = image.getHeight();
    const long rowBytes = long(image.getBufWidth()) * 4;
    // Logical row y is storage row height - 1 - y; the block is laid out bottom-up likewise.
    std::vector<unsigned char> block(static_cast<std::size_t>(w * h * 4));
    for (long i = 0; i < h; ++i) {
        const unsigned char* src =
            image.getBufPointer() + (height - 1 - (y0 + i)) * rowBytes + x0 * 4;
        std::memcpy(block.data() + (h - 1 - i) * w * 4, src, static_cast<std::size_t>(w * 4));
    }
    glTexSubImage2D(GL_TEXTURE_2D, 0, GLint(x0), GLint(height - y0 - h), GLsizei(w), GLsizei(h),
                    GL_RGBA, GL_UNSIGNED_BYTE, block.data());
}

} // namespace

zt_TextureDraw::~zt_TextureDraw() {
    releaseAllTextures();
}

void zt_TextureDraw::useDrawState(zt_render_internal::StateRecord* state) {
    drawState = state;
    meshDraw.useDrawState(state);
}

void zt_TextureDraw::drawTexture(zt_Model& model, bool lighting) {
    if (!(model.getDrawMode() & DRAW_TEXTURE)) return;
    auto* texture = dynamic_cast<zt_Texture*>(model.getShape());
    if (!texture || !texture->getImage()) return;
    const int mode = texture->getMaterialMode();
    if (mode == SHAPE_MATERIAL_NONE) return;
    zt_render_internal::StateRecord unknown;
    zt_render_internal::StateRecord& state = drawState ? *drawState : unknown;
    const zt_Palette* palette = texture->getPalette();
    const zt_Material* chosen =
        mode == SHAPE_MATERIAL_CHOSEN && palette ? palette->get(texture->getMaterialID()) : nullptr;
    state.applyMaterial(chosen ? *chosen : *model.getInheritedMaterial(), lighting);

    const zt_Image& image = *texture->getImage();
    // A refused image draws nothing rather than a quad in the material's colour.
    bool ready = !isRefused(image);
    if (ready && !glIsTexture(image.getTexName()))
        ready = uploadTexture(*texture);
    else if (ready && image.getUpdate())
        ready = updateTexture(*texture);
    if (ready) {
        bindTexture(*texture);
        model.onTextureBind(image.getTexName());
        // The hook of a derived model may have changed any state the record holds.
        if (!zt_render_internal::hasQuietHooks(model)) state.forget();
        if (const auto* rect = dynamic_cast<const zt_RectTexture*>(texture))
            drawRectTexture(*rect);
        else if (const auto* faces = dynamic_cast<const zt_IFSTexture*>(texture))
            drawIFSTexture(model, *faces);
    }
    state.setLighting(lighting);
}

void zt_TextureDraw::bindTexture(const zt_Texture& texture) {
    GLint env = GL_MODULATE;
    if (texture.getTextureFunction() == TEXFUNC_REPLACE) env = GL_REPLACE;
    if (texture.getTextureFunction() == TEXFUNC_DECAL) env = GL_DECAL;
    const unsigned int name = texture.getImage()->getTexName();
    if (!cacheMode || name != lastBound) {
        glEnable(GL_TEXTURE_2D);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, env);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        glBindTexture(GL_TEXTURE_2D, name);
    }
    lastBound = name;
}

bool zt_TextureDraw::uploadTexture(zt_Texture& texture) {
    zt_Image& image = *texture.getImage();
    if (!fitsTexture(image)) return refuse(image, 1);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    if (texture.getFilterMode() == FILTER_NEAREST || texture.getFilterMode() == FILTER_LINEAR) {
        const GLint filter = texture.getFilterMode() == FILTER_NEAREST ? GL_NEAREST : GL_LINEAR;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    }
    // What was bound here is no longer what the cache remembers.
    lastBound = 0;
    if (!sendWholeImage(image)) {
        glDeleteTextures(1, &name);
        return refuse(image, 2);
    }
    image.setTexName(name);
    image.setUpdate(false);
    TextureRegistry& r = registry();
    // An entry this image still owns names a texture GL no longer knows here (its context went);
    // the entry must not outlive the image, so it is retired.
    for (std::size_t i = 0; i < r.owners.size(); ++i)
        if (r.owners[i] == &image) r.forget(i);
    r.names.push_back(name);
    r.owners.push_back(&image);
    r.bytes.push_back(storageBytes(image));
    r.memory += storageBytes(image);
    return true;
}

bool zt_TextureDraw::updateTexture(zt_Texture& texture) {
    zt_Image& image = *texture.getImage();
    glBindTexture(GL_TEXTURE_2D, image.getTexName());
    lastBound = 0;
    GLint width = 0;
    GLint height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    if (width == image.getBufWidth() && height == image.getBufHeight()) {
        const zt_ImageArea area = image.getUpdateArea();
        if (area.w <= 0 || area.h <= 0)
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE,
                            image.getBufPointer());
        else
            sendArea(image, area);
    } else {
        const bool fits = fitsTexture(image);
        glBindTexture(GL_TEXTURE_2D, image.getTexName());
        if (!fits || !sendWholeImage(image)) {
            releaseImageTexture(image);
            return refuse(image, fits ? 2 : 1);
        }
        TextureRegistry& r = registry();
        const std::size_t i = r.find(image.getTexName());
        if (i < r.names.size()) {
            r.memory += storageBytes(image) - r.bytes[i];
            r.bytes[i] = storageBytes(image);
        }
    }
    image.setUpdate(false);
    return true;
}

void zt_TextureDraw::drawRectTexture(const zt_RectTexture& rect) {
    const zt_Image& image = *rect.getImage();
    if (image.getBufWidth() < ZT_IMAGE_MIN_STORAGE || image.getBufHeight() < ZT_IMAGE_MIN_STORAGE)
        return;
    float s0 = 0.0f, t0 = 0.0f, s1 = 0.0f, t1 = 0.0f;
    if (rect.getRepeatMode()) {
        rect.getRepeatCount(s1, t1);
    } else {
        const float a = float(image.getWidth()) / float(image.getBufWidth());
        const float b = float(image.getHeight()) / float(image.getBufHeight());
        const zt_TexCoord start = rect.getTextureCoord(0);
        const zt_TexCoord end = rect.getTextureCoord(1);
        s0 = a * start.s;
        t0 = b * start.t;
        s1 = a * end.s;
        t1 = b * end.t;
    }
    const float w = rect.getRectWidth() / 2.0f;
    const float h = rect.getRectHeight() / 2.0f;
    glNormal3f(0.0f, 0.0f, 1.0f);
    glBegin(GL_QUADS);
    glTexCoord2f(s0, t0);
    glVertex3f(-w, -h, 0.0f);
    glTexCoord2f(s1, t0);
    glVertex3f(w, -h, 0.0f);
    glTexCoord2f(s1, t1);
    glVertex3f(w, h, 0.0f);
    glTexCoord2f(s0, t1);
    glVertex3f(-w, h, 0.0f);
    glEnd();
}

// The texture holds the image's whole storage, of which the picture fills the lower left part;
// the texture matrix maps the mesh's picture coordinates onto that part.
void zt_TextureDraw::drawIFSTexture(const zt_Model& model, const zt_IFSTexture& texture) {
    zt_IndexFaceSet* mesh = texture.getMesh();
    const zt_Image& image = *texture.getImage();
    if (!mesh || image.getBufWidth() <= 0 || image.getBufHeight() <= 0) return;
    const float a = float(image.getWidth()) / float(image.getBufWidth());
    const float b = float(image.getHeight()) / float(image.getBufHeight());
    const bool scaled = a != 1.0f || b != 1.0f;
    if (scaled) {
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glScalef(a, b, 1.0f);
        glMatrixMode(GL_MODELVIEW);
    }
    meshDraw.drawTexturedFace(model, *mesh, model.getDrawMode());
    if (scaled) {
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
    }
}

void zt_TextureDraw::releaseImageTexture(zt_Image& image) {
    // Its storage changes or goes: a refused image may fit now, and must not be remembered.
    forgetRefusal(image);
    const unsigned int name = image.getTexName();
    if (name == 0) return;
    TextureRegistry& r = registry();
    const std::size_t i = r.find(name);
    if (i == r.names.size()) return;
    const GLuint doomed = name;
    glDeleteTextures(1, &doomed);
    image.setUpdate(false);
    image.setTexName(0);
    r.forget(i);
}

void zt_TextureDraw::releaseAllTextures() {
    TextureRegistry& r = registry();
    r.refused.clear();
    if (r.names.empty()) return;
    glDeleteTextures(static_cast<GLsizei>(r.names.size()), r.names.data());
    for (zt_Image* owner : r.owners) {
        if (!owner) continue;
        owner->setUpdate(false);
        owner->setTexName(0);
    }
    r.names.clear();
    r.owners.clear();
    r.bytes.clear();
    r.memory = 0;
}

int zt_TextureDraw::getTextureMemory() {
    return static_cast<int>(std::min<long long>(registry().memory, INT_MAX));
}

int zt_TextureDraw::getRegistrySize() {
    return static_cast<int>(registry().names.size());
}

bool zt_TextureDraw::isRefused(const zt_Image& image) {
    const std::vector<const zt_Image*>& refused = registry().refused;
    return std::find(refused.begin(), refused.end(), &image) != refused.end();
}

int zt_TextureDraw::adoptTextureLimit() {
    GLint side = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
    if (side <= 0) return 0;
    zt_Image::setMaxTextureSide(side);
    return side;
}
