#pragma once
// Draws models whose shape is a texture, and keeps the process-wide registry of the GL textures
// made from images: first upload, re-sending changed pixels, binding, and deletion when an image
// is resized or released or a window goes.

#include <zt/render/FaceDraw.h>

class zt_GraphicsEngine;
class zt_IFSTexture;
class zt_Image;
class zt_Model;
class zt_RectTexture;
class zt_Texture;

namespace zt_render_internal {
class StateRecord;
}

class zt_TextureDraw {
public:
    zt_TextureDraw() = default;
    // Deletes every registered texture (process-wide).
    virtual ~zt_TextureDraw();
    zt_TextureDraw(const zt_TextureDraw&) = delete;
    zt_TextureDraw& operator=(const zt_TextureDraw&) = delete;

    // Draws one texture model with its matrix current; GL_LIGHTING is left as lighting says.
    // An image GL cannot take as a texture is reported once, class "zt_TextureDraw", method
    // "uploadTexture" (code 1, "Texture Too Large Error.": beyond the GL's largest texture;
    // code 2, "Texture Upload Error.": GL refused the pixels), and is not drawn until its
    // storage changes or every texture is released.
    void drawTexture(zt_Model& model, bool lighting);
    // Forgets the texture bound last; the engine calls it at the start of every frame.
    void resetBindCache() { lastBound = 0; }

    // On: smooth face-set textures go to GL in one indexed array call; off: vertex by vertex.
    // The rectangle texture has no arrays.
    void setArrayMode(bool on) {
        arrayMode = on;
        meshDraw.setArrayMode(on);
    }
    bool getArrayMode() const { return arrayMode; }
    // On: binding the texture bound last is skipped.
    void setTextureCacheMode(bool on) { cacheMode = on; }
    bool getTextureCacheMode() const { return cacheMode; }

    // Deletes the GL texture made from image, if the registry holds it (a GL context must be
    // current); the image then has no texture name and no pending update.
    static void releaseImageTexture(zt_Image& image);
    // Deletes every registered GL texture with one call and empties the registry.
    static void releaseAllTextures();
    // Bytes of texture storage in use: storage width x height x 4 summed over live textures
    // (INT_MAX at most).
    static int getTextureMemory();
    // Registry entries, deleted ones (name 0) included, in creation order.
    static int getRegistrySize();
    // Whether the image was refused as a texture and is not drawn.
    static bool isRefused(const zt_Image& image);
    // Makes the current GL context's largest texture side the limit of the picture readers
    // (zt_Image::setMaxTextureSide), so that pictures read from now on that it could not hold
    // are refused as they are read; the side, or 0 when no context answers.
    static int adoptTextureLimit();

private:
    friend class zt_GraphicsEngine;
    // The engine's record of the GL state set so far in its frame (see zt_FaceDraw).
    void useDrawState(zt_render_internal::StateRecord* state);

    void bindTexture(const zt_Texture& texture);
    // False, reported, the image refused, when GL cannot take it.
    bool uploadTexture(zt_Texture& texture);
    bool updateTexture(zt_Texture& texture);
    void drawRectTexture(const zt_RectTexture& rect);
    void drawIFSTexture(const zt_Model& model, const zt_IFSTexture& texture);

    // Draws the faces of face-set textures.
    zt_FaceDraw meshDraw;
    zt_render_internal::StateRecord* drawState = nullptr;
    bool arrayMode = false;
    bool cacheMode = false;
    unsigned int lastBound = 0;
};
