/*
 * Keeps what one window draws in three lists of unowned model pointers, plus a camera and a
 * projection. A model's shape, looked at when the model is added, decides between the light and
 * the model list. Camera and projection pointers start at owned defaults and return there in
 * clearAll, so they are never null. Projections are copied into one slot per kind, and a counter
 * tells of changes.
 */
#include <zt/scene/DisplayLink.h>

#include <zt/base/IDAdmin.h>
#include <zt/shape/Shape.h>

#include <algorithm>

namespace {

// Made by the first display link, so it outlives every display link of static storage too.
zt_IDAdmin& displayLinkIDs() {
    static zt_IDAdmin ids(1);
    return ids;
}

bool isLight(const zt_Model* m) {
    return m->getShape() && m->getShape()->getObjectType() == TYPE_LIGHT;
}

void removeAll(std::vector<zt_Model*>& list, const zt_Model* m) {
    list.erase(std::remove(list.begin(), list.end(), m), list.end());
}

// Removing first keeps a model from being listed twice: adding A to [A, B, C] gives [B, C, A].
void moveToEnd(std::vector<zt_Model*>& list, zt_Model* m) {
    removeAll(list, m);
    list.push_back(m);
}

} // namespace

zt_DisplayLink::zt_DisplayLink() : zt_DisplayLink(TYPE_DISPLAYLINK) {}

zt_DisplayLink::zt_DisplayLink(int32_t type)
    : zt_BaseObject(type), id(displayLinkIDs().allocate()), camera(&defaultCamera),
      projection(&perspective) {}

zt_DisplayLink::~zt_DisplayLink() {
    displayLinkIDs().release(id);
}

void zt_DisplayLink::addModel(zt_Model* m) {
    if (!m) return;
    moveToEnd(isLight(m) ? lights : models, m);
}

// Both lists are searched, since m's shape may have changed after it was added and no longer tell
// which list holds it.
void zt_DisplayLink::removeModel(const zt_Model* m) {
    removeAll(models, m);
    removeAll(lights, m);
}

void zt_DisplayLink::clearModels() {
    models.clear();
    lights.clear();
}

void zt_DisplayLink::addOverlayModel(zt_Model* m) {
    if (!m || isLight(m)) return;
    moveToEnd(overlays, m);
}

void zt_DisplayLink::removeOverlayModel(const zt_Model* m) {
    removeAll(overlays, m);
}

void zt_DisplayLink::clearOverlayModels() {
    overlays.clear();
}

void zt_DisplayLink::clearAll() {
    clearModels();
    clearOverlayModels();
    ++projectionVersion;
    camera = &defaultCamera;
    projection = &perspective;
}

void zt_DisplayLink::setCamera(zt_Model* m) {
    camera = m ? m : &defaultCamera;
}

void zt_DisplayLink::setProjection(const zt_ProjectBase* p) {
    if (!p) return;
    // The kind is checked against the record's class too, so a mislabelled record is not copied.
    switch (p->getMode()) {
    case PROJ_PERSPECTIVE:
        if (const auto* q = dynamic_cast<const zt_Perspective*>(p)) {
            // This is a copy, so later changes to the caller's record need another setProjection
            // call to count.
            perspective = *q;
            projection = &perspective;
        }
        break;
    case PROJ_FRUSTUM:
        if (const auto* q = dynamic_cast<const zt_Frustum*>(p)) {
            frustum = *q;
            projection = &frustum;
        }
        break;
    case PROJ_ORTHO:
        if (const auto* q = dynamic_cast<const zt_Ortho*>(p)) {
            ortho = *q;
            projection = &ortho;
        }
        break;
    default:
        break;
    }
    ++projectionVersion;
}
