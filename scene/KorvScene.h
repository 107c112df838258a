#pragma once

#include "KorvColor.h"
#include "KorvEventDispatcher.h"
#include "KorvFollowed.h"
#include "KorvString.h"
#include "KorvVector3.h"

#include <cstdint>
#include <vector>

namespace Korvid {

class Camera;
class OSFILE;
class SceneEntity;
class SceneLight;
class SceneMesh;

// One 3D layer: a flat list of top-level entities, a list of lights, a default camera
// and the scene-wide clear, ambient, fog and lighting settings. A scene that is not
// virtual joins the hub's scene manager when it is made; a virtual scene is drawn only
// through scene render textures. Every scene leaves the manager when it is destroyed. The
// scene watches what it lists: an entity that ends leaves every list, whatever else
// happened to its listeners, and a camera that ends stops being the scene's.
class Scene : public EventDispatcher {
public:
    Scene();
    explicit Scene(bool virtualScene);
    // Deletes the entities and custom entities while ownsChildren is on (else the entities
    // deletedWithHolder), one at a time from the live lists, and the default camera while
    // ownsCamera is on; render textures, lights and cameras of this scene stop using it.
    ~Scene() override;

    // Gives the entity the hub's renderer and appends it; no duplicate test.
    void addEntity(SceneEntity* entity);
    void addChild(SceneEntity* entity) { addEntity(entity); }
    // Removes the first occurrence; never deletes.
    virtual void removeEntity(SceneEntity* entity);
    // A light is both in the light list and among the entities.
    void addLight(SceneLight* light);
    void removeLight(SceneLight* light);

    // The indexed getters answer null for an index not below the count.
    unsigned int getNumEntities() const { return static_cast<unsigned int>(entities.size()); }
    SceneEntity* getEntity(unsigned int index) const;
    unsigned int getNumLights() const { return static_cast<unsigned int>(lights.size()); }
    SceneLight* getLight(unsigned int index) const;
    unsigned int getNumStaticGeometry() const { return static_cast<unsigned int>(staticGeometry.size()); }
    SceneMesh* getStaticGeometry(unsigned int index) const;
    // The first light, whatever the position; null without lights.
    SceneLight* getNearestLight(const Vector3& position) const;
    SceneEntity* getCustomEntityByType(const String& type) const;
    std::vector<SceneEntity*> getCustomEntitiesByType(const String& type) const;
    SceneEntity* getEntityAtScreenPosition(double x, double y) const;

    void setActiveCamera(Camera* camera);
    Camera* getActiveCamera() const { return activeCamera; }
    Camera* getDefaultCamera() const { return defaultCamera; }
    // Registration with the scene manager stays as it was.
    void setVirtual(bool virtualScene) { this->virtualScene = virtualScene; }
    bool isVirtual() const { return virtualScene; }
    void setEnabled(bool enabled) { this->enabled = enabled; }
    bool isEnabled() const { return enabled; }

    // Stores the switch and hands it to the renderer at once; Render leaves it alone.
    void enableLighting(bool enabled);
    void enableFog(bool enabled) { fogEnabled = enabled; }
    void setFogProperties(int mode, Color color, double density, double startDepth, double endDepth);

    // Steps the scene once per frame before it is drawn.
    virtual void Update();
    // Updates the entities, hands clear and ambient colours, lights and fog to the
    // renderer and draws the entities that pass culling, through the camera or, when it
    // is null, the active camera; nothing without either.
    virtual void Render(Camera* camera);
    // Draws the shadow casters' depth through the camera.
    virtual void RenderDepthOnly(Camera* camera);
    virtual void loadCollisionChild(SceneEntity* entity, bool autoCollide, int type);
    void generateLightmaps(double lightMapRes, double lightMapQuality, int numRadPasses);

    // Adds the meshes, custom entities and default-camera placement of a scene file and takes
    // its colours. A file that cannot be opened, or that ends early or holds an impossible
    // length or count, leaves the scene unchanged with a log line.
    void loadScene(const String& fileName);
    // Writes the colours, the static meshes and the custom entities; lights and cameras stay out.
    // The file is replaced whole (see ReplacingFile): false when it is not, the file as it was,
    // with a line naming it and the reason in the game's log.
    bool saveScene(const String& fileName);
    // One string of a scene file: a 32-bit byte count, then the bytes. The reader answers the
    // empty text for a string it cannot read; the writer cuts text to the format's 1023 bytes.
    // Only the reader is static; the writers are members that leave the scene unchanged.
    static String readString(OSFILE* file);
    void writeString(const String& text, OSFILE* file) const;
    // The position (x, y, z) and the rotation quaternion (w, x, y, z) as doubles.
    void writeEntityMatrix(SceneEntity* entity, OSFILE* file) const;

    Color clearColor;
    bool useClearColor = false;
    Color ambientColor;
    Color fogColor;
    bool enabled = true;
    bool ownsChildren = false;
    bool ownsCamera = true;
    bool hasLightmaps = false;

protected:
    // The entities the scene deletes end with it (see deleteEntities).
    void leaveHoldersAtEnd() override;
    // Whether the entity passes the camera's bounding-sphere test.
    static bool passesCulling(Camera* camera, SceneEntity* entity);

    // Whether the scene keeps a pointer to the entity; a derived scene adds its own records.
    virtual bool refersTo(const SceneEntity* entity) const;
    // Call before recording the entity: the scene learns when it ends (see forgetEntity).
    void watchEntity(SceneEntity* entity);
    // Call after dropping a record of the entity: stops watching it once nothing refers to it.
    void unwatchEntity(SceneEntity* entity);
    // Takes every entry of the entity out of the entity list.
    void removeEntityEntries(SceneEntity* entity);
    // A watched entity ended: every record of it goes. It must not be read. A derived scene
    // drops its own records, then calls this.
    virtual void forgetEntity(SceneEntity* entity);

    // Listed, not owned unless ownsChildren is on; every entity of these lists is watched.
    std::vector<SceneLight*> lights;
    std::vector<SceneMesh*> staticGeometry;
    std::vector<SceneEntity*> customEntities;
    bool virtualScene;
    // Owned while ownsCamera is on; both cameras are watched.
    Camera* defaultCamera;
    Camera* activeCamera;
    std::vector<SceneEntity*> entities;
    bool lightingEnabled = false;
    bool fogEnabled = false;
    // The graphics library's own fog defaults until setFogProperties.
    int32_t fogMode = 0;
    double fogDensity = 1;
    double fogStartDepth = 0;
    double fogEndDepth = 1;

private:
    friend class SceneFile;

    // Deletes the entities and custom entities while ownsChildren is on, else those
    // deletedWithHolder, each once (also one that was added twice); the rest stay listed.
    void deleteEntities();
    // Takes every record of the entity out of the lists and stops watching it.
    void dropEntity(SceneEntity* entity);
    void updateEntities();
    void handLightsToRenderer();
    void handLightToRenderer(SceneLight* light);
    // A watched camera ended: the active camera falls back to the default one.
    void forgetCamera(Camera* camera);

    Followed<&Scene::forgetEntity> entityWatches{this};
    Followed<&Scene::forgetCamera> cameraWatches{this};
};

} // namespace Korvid
