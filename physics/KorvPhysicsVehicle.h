#pragma once

#include "KorvAdopted.h"
#include "KorvPhysicsSceneEntity.h"
#include "KorvWatched.h"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <vector>

namespace Korvid {

// One wheel of a PhysicsVehicle: its index in the Bullet vehicle and the entity that shows
// it, owned by the vehicle (null once something else deleted it).
struct PhysicsVehicleWheelInfo {
    int wheelIndex;
    Watched<SceneEntity> wheelEntity;
};

// A car-like child of a PhysicsScene: a box chassis body driven by Bullet's raycast vehicle
// (x right, y up, z forward). The Bullet vehicle exists once a scene has added the vehicle;
// before that, and for wheel indexes not below the wheel count, the wheel operations do nothing.
class PhysicsVehicle : public PhysicsSceneEntity {
public:
    PhysicsVehicle(SceneEntity* entity, double mass, double friction, btDefaultVehicleRaycaster* raycaster);
    // Announces its end, then deletes the raycaster, the Bullet vehicle, the wheel entities
    // (their listeners run meanwhile), then the chassis.
    ~PhysicsVehicle() override;

    // Points and directions are in the chassis frame; the wheel starts from tuning, then takes
    // the given stiffness, damping relaxation and compression, friction slip and roll influence.
    void addWheel(Adopted<SceneEntity> wheelEntity, Vector3 connectionPoint, Vector3 wheelDirection, Vector3 wheelAxle,
        double suspensionRestLength, double wheelRadius, bool isFrontWheel, double suspensionStiffness = 20.0,
        double dampingRelaxation = 1.0, double dampingCompression = 4.0, double frictionSlip = 10000.0,
        double rollInfluence = 0.5);
    void applyEngineForce(double force, unsigned int wheel);
    void setSteeringValue(double value, unsigned int wheel);
    void setBrake(double brake, unsigned int wheel);
    // Places the chassis at the position, unrotated and at rest.
    void warpVehicle(Vector3 position);

    // Wheel entities take the wheels' world transforms as local matrices; then the chassis
    // entity follows its body. A deleted wheel entity is skipped.
    void Update() override;
    void removeFromWorld(btDiscreteDynamicsWorld* world) override;

    btRaycastVehicle::btVehicleTuning tuning;
    btDefaultVehicleRaycaster* vehicleRaycaster;
    btRaycastVehicle* vehicle = nullptr;
    std::vector<PhysicsVehicleWheelInfo> wheels;

private:
    // Whether the Bullet vehicle exists and has the wheel.
    bool hasWheel(unsigned int wheel) const;
};

} // namespace Korvid
