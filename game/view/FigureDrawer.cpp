#include "game/view/FigureDrawer.h"

#include <GL/glew.h>

#include <utility>

#include "framework/ResourceManager.h"
#include "game/model/EnemyCatalog.h"
#include "game/view/GameObjectView.h"
#include "graphics/GLTexture.h"
#include "graphics/GLTextureAtlas.h"

FigureDrawer::FigureDrawer(ResourceManager* resourceManager, std::string figure, bool boss)
    : resourceManager_(resourceManager), figure_(std::move(figure)), boss_(boss) {
    if (resourceManager_ == nullptr) {
        return;
    }
    atlas_ =
        resourceManager_->referenceResource<GLTextureAtlas>("texture_atlas", FigureSheet::ATLAS);
    if (atlas_ == nullptr || atlas_->texture == nullptr) {
        return;
    }
    ready_ = !figure_.empty();
    for (int32_t frame = 0; frame < FigureSheet::FRAME_COUNT && ready_; frame++) {
        for (bool gear : {false, true}) {
            const std::string name =
                FigureSheet::entryName(figure_, static_cast<FigureSheet::Frame>(frame), gear);
            ready_ = ready_ && atlas_->hasKey(name);
            entries_[static_cast<size_t>(2 * frame + (gear ? 1 : 0))] = atlas_->lookup(name);
        }
    }
}

FigureDrawer::~FigureDrawer() {
    if (atlas_ != nullptr) {
        resourceManager_->releaseResource("texture_atlas", FigureSheet::ATLAS);
    }
}

std::string FigureDrawer::playerFigure(int32_t playerClass) {
    if (playerClass < 0 ||
        static_cast<size_t>(playerClass) >= std::size(FigureSheet::PLAYER_FIGURES)) {
        return "";
    }
    return FigureSheet::PLAYER_FIGURES[playerClass];
}

std::string FigureDrawer::enemyFigure(int32_t enemyType) {
    const EnemyKind* kind = EnemyCatalog::kind(enemyType);
    return kind != nullptr ? kind->fileName : "";
}

float FigureDrawer::span() const {
    return boss_ ? FigureSheet::BOSS_SPAN : FigureSheet::FIGURE_SPAN;
}

void FigureDrawer::drawEntry(const AtlasEntry& entry, const Matrix& matrix, float size,
                             uint32_t color) {
    const float h = size / 2;
    const float vertices[16] = {
        -h, -h, entry.left,  entry.bottom, h,  -h, entry.right, entry.bottom,
        h,  h,  entry.right, entry.top,    -h, h,  entry.left,  entry.top,
    };
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(matrix.m);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, 4 * sizeof(float), vertices);
    glTexCoordPointer(2, GL_FLOAT, 4 * sizeof(float), vertices + 2);
    setColor(color);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

void FigureDrawer::draw(const Matrix& matrix, FigureSheet::Frame frame, uint32_t bodyColor,
                        uint32_t gearColor, float scale) const {
    if (!ready_ || frame < 0 || frame >= FigureSheet::FRAME_COUNT) {
        return;
    }
    const float size = span() * scale;
    atlas_->texture->activate();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    drawEntry(entries_[static_cast<size_t>(2 * frame)], matrix, size, bodyColor);
    drawEntry(entries_[static_cast<size_t>(2 * frame + 1)], matrix, size, gearColor);
    atlas_->texture->deactivate();
    glDisable(GL_BLEND);
}

void FigureDrawer::drawAt(float x, float y, float size, FigureSheet::Frame frame,
                          uint32_t bodyColor) const {
    const float scale = size / span();
    draw(Matrix().translated(x, y, 0.0f).scaled(scale, scale, 1.0f), frame, bodyColor);
}
