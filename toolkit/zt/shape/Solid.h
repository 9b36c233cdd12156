#pragma once
// Base of the shapes built from vertices and edges of their own (the line shape); it marks them
// with TYPE_SOLID while their base part is built.

#include <zt/shape/ParserData.h>

class zt_Solid : public zt_ParserData {
public:
    zt_Solid() { setObjectType(TYPE_SOLID); }
};
