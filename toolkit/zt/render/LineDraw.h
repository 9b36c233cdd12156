#pragma once
// Draws a model's edges without lighting: the edges of an indexed face set in one colour, or
// the segments of a line shape with their own widths and, per segment, palette colours.

class zt_Model;

class zt_LineDraw {
public:
    virtual ~zt_LineDraw() = default;

    // Draws the model's edges with the model's matrix current; leaves GL_LIGHTING off.
    void drawLine(zt_Model& model);

    // On: face-set edges go to GL in one indexed array call; off: vertex by vertex.
    void setArrayMode(bool on) { arrayMode = on; }
    bool getArrayMode() const { return arrayMode; }

private:
    bool arrayMode = false;
};
