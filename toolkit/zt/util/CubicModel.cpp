/*
 * The sphere and block models refill the face set already installed as the shape, so neither calls
 * setShape again.
 */
#include <zt/util/CubicModel.h>

ztut_CubicModel::ztut_CubicModel() {
    setShape(&faceSet);
    setSmoothShading(true);
}

ztut_CubicModel::~ztut_CubicModel() {
    setShape(nullptr);
}

bool ztut_SphereModel::setSphere(int division, double radius) {
    return faceSet.generateSphere(division, radius);
}

void ztut_BlockModel::setSize(double x, double y, double z) {
    faceSet.generateBlock(x, y, z);
}
