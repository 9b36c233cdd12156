#pragma once
// The root of every toolkit object: a fixed object-type code that the scene, the engine and
// the drawers switch on.

#include <cstdint>

// Object-type codes. The numbers are fixed: drawers and files rely on them.
enum zt_ObjectType : int32_t {
    TYPE_BASE = 0,
    TYPE_MODEL = 2,
    TYPE_DISPLAYLINK = 3,
    TYPE_SCENE = 4,
    TYPE_SHAPE = 5,
    TYPE_LINE = 7,
    TYPE_POINT = 9,
    TYPE_INDEXFACESET = 16,
    TYPE_LIGHT = 17,
    TYPE_IMAGE = 22,
    TYPE_TEXTURE = 24,
    TYPE_RECTTEXTURE = 25,
    TYPE_TRITEXTURE = 26,
    TYPE_MESHTEXTURE = 27,
    TYPE_IFSTEXTURE = 28,
    TYPE_UNICHAR = 29,
    TYPE_UNISTR = 30,
    TYPE_TEXTIMAGE = 31,
    TYPE_COLOR = 32,
    TYPE_MATERIAL = 33,
    TYPE_PALETTE = 34,
    TYPE_PLANE = 35,
    TYPE_WINDOW = 36,
    TYPE_PICKDATA = 37,
    TYPE_PROJECTION = 38,
    TYPE_PERSPECTIVE = 39,
    TYPE_FRUSTUM = 40,
    TYPE_ORTHO = 41,
    TYPE_SOLID = 46,
};

class zt_BaseObject {
    // Non-polymorphic on purpose: derived classes decide whether they need a vtable.

public:
    explicit zt_BaseObject(int32_t type = TYPE_BASE) : objectType(type) {}

    int32_t getObjectType() const { return objectType; }

protected:
    // Intermediate classes set their own code; the most derived constructor overwrites it.
    void setObjectType(int32_t type) { objectType = type; }

private:
    int32_t objectType;
};
