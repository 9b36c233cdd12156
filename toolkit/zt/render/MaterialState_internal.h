#pragma once
// Puts a material or a colour into the fixed-function GL state, as every drawer applies them.

class zt_Color;
class zt_Material;

// With lighting: enables GL_LIGHTING and sets the front ambient, diffuse, specular, emission
// and shininess, in that order. Without: disables lighting and sets the current colour to the
// material's ambient colour.
void zt_applyMaterial(const zt_Material& material, bool lighting);
// Sets the current colour to a colour's four components.
void zt_applyColor(const zt_Color& color);
