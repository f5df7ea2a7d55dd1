/*
 * Declares the view of a shot, which owns its triangle's two buffers and listens to its model for
 * as long as both exist.
 */
#pragma once

#include <memory>

#include "game/view/GLBufferObject.h"
#include "game/view/GameObjectView.h"

class ProjectileModel;

// A shot: a small white triangle whose tip points along its flight.
class ProjectileView : public GameObjectView {
  public:
    GLBufferObject vertexBuffer;
    GLBufferObject indexBuffer;

    explicit ProjectileView(ProjectileModel* projectile);
    static std::unique_ptr<ProjectileView> create(ProjectileModel* projectile) {
        return std::make_unique<ProjectileView>(projectile);
    }
    ~ProjectileView() override;

    void draw(double interval, const Matrix& viewMatrix) override;

  private:
    ProjectileModel* projectile() const;
    // Static, so it has no this: the view it belongs to arrives as `context`.
    static bool stoppedAtWall(Atom eventID, void* eventData, void* context);
};
