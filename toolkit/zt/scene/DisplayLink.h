#pragma once
// What one window draws: the models drawn with depth test, the lights, the overlays drawn on top
// without depth test, the camera model and the projection in use. The lists do not own models.

#include <zt/base/BaseObject.h>
#include <zt/scene/Model.h>
#include <zt/scene/Projection.h>

#include <vector>

class zt_DisplayLink : public zt_BaseObject {
public:
    // Takes the next display-link identifier (from 1, released ones first).
    zt_DisplayLink();
    // Releases the identifier; the listed models are not touched.
    virtual ~zt_DisplayLink();
    // The camera may point at the owned default camera, and the identifier is unique.
    zt_DisplayLink(const zt_DisplayLink&) = delete;
    zt_DisplayLink& operator=(const zt_DisplayLink&) = delete;

    // Appends m to the light list when its shape is a light, else to the model list; a model
    // already there moves to the end. Null does nothing.
    void addModel(zt_Model* m);
    // Removes m from the model and the light list.
    void removeModel(const zt_Model* m);
    void clearModels();
    // Appends m to the overlay list, moving it to the end when already there; lights and null
    // are refused.
    void addOverlayModel(zt_Model* m);
    void removeOverlayModel(const zt_Model* m);
    void clearOverlayModels();
    // Empties every list, restores the default camera and the perspective slot, and counts a
    // projection change.
    void clearAll();

    // The model whose global placement is the eye; null restores the default camera.
    void setCamera(zt_Model* m);
    // Never null.
    zt_Model* getCamera() const { return camera; }
    // The owned camera at the origin looking along -z, used while no other is set.
    zt_Model* getDefaultCamera() { return &defaultCamera; }

    // Copies p into the slot of its kind and uses that slot; every call, even for a record of
    // another kind, counts a projection change. Null does nothing.
    void setProjection(const zt_ProjectBase* p);
    // The slot in use: a zt_Perspective, zt_Frustum or zt_Ortho by its getMode().
    const zt_ProjectBase* getProjection() const { return projection; }
    // Changes whenever a projection is set or everything is cleared.
    int getProjectionVersion() const { return projectionVersion; }

    // The lists in drawing order.
    const std::vector<zt_Model*>& getModelList() const { return models; }
    const std::vector<zt_Model*>& getLightList() const { return lights; }
    const std::vector<zt_Model*>& getOverlayList() const { return overlays; }
    int getID() const { return id; }

protected:
    // For derived classes that carry their own object type.
    explicit zt_DisplayLink(int32_t type);

private:
    std::vector<zt_Model*> models;
    std::vector<zt_Model*> lights;
    std::vector<zt_Model*> overlays;
    int id;
    zt_Model defaultCamera;
    zt_Model* camera;
    zt_Perspective perspective;
    zt_Frustum frustum;
    zt_Ortho ortho;
    const zt_ProjectBase* projection;
    int projectionVersion = 0;
};
