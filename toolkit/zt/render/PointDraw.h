#pragma once
// Draws a model's vertices as points without lighting: the vertices of an indexed face set, the
// points of a point set, or the end points of a line shape with their own sizes.

class zt_Model;

class zt_PointDraw {
public:
    virtual ~zt_PointDraw() = default;

    // Draws the model's vertices with the model's matrix current; leaves GL_LIGHTING off.
    void drawPoint(zt_Model& model);

    // On: whole position arrays go to GL in one call where possible; off: point by point.
    void setArrayMode(bool on) { arrayMode = on; }
    bool getArrayMode() const { return arrayMode; }

private:
    bool arrayMode = false;
};
