/*
 * Shows the page where the player picks a class, with a row for each class and one for going back.
 * activate takes the selection from the session and, in the figures look, loads the figures; draw
 * puts out the texts in one call and then adds figures and stats. selectItem stores the choice in
 * the session and names the next transition. The class number is also the place in the text table,
 * the figures and the height bands, so these must keep the same order.
 */
#include "game/screens/ChooseClassState.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdio>

#include "audio/AudioManager.h"
#include "game/model/PlayerBerserkerModel.h"
#include "game/model/PlayerDuelistModel.h"
#include "game/model/PlayerRangerModel.h"
#include "game/model/PlayerSpeedsterModel.h"
#include "game/model/PlayerSpyModel.h"
#include "game/screens/GameSession.h"
#include "game/view/MenuText.h"
#include "game/view/PlayerView.h"
#include "graphics/GLBitmapFont.h"
#include "graphics/GLTexture.h"
#include "graphics/GLTextureAtlas.h"
#include "shell/Shell.h"

namespace {

constexpr int32_t CLASS_COUNT = 5;
// The row after the last class, so it must stay equal to CLASS_COUNT.
constexpr int32_t ITEM_BACK = 5;

// Larger heights are further up. itemAtHeight has its own bands for these rows, which must move
// with them.
struct ClassItem {
    const char* name;
    float nameY;
    const char* description;
    float descriptionY;
};
// In the order of the player classes. The reach is the first rank's, from the player's centre:
// the sword's arc, the arrow's flight standing still, the dash's run.
constexpr ClassItem CLASSES[CLASS_COUNT] = {
    {"Berserker", 0.75f, "Simple melee attack, easy to play; reach 2.25 tiles", 0.65625f},
    {"Ranger", 0.5f, "Shoot from a distance, lock with special action; arrows fly 7 tiles",
     0.40625f},
    {"Spy", 0.25f, "Stealth for extra damage with a sneak attack; reach 1.75 tiles", 0.15625f},
    {"Duelist", 0.0f, "Block to absorb damage and counterattack; reach 2 tiles", -0.09375f},
    {"Speedster", -0.25f, "Dash into enemies to attack them; a dash covers about 5 tiles",
     -0.34375f},
};
constexpr float NAME_SIZE = 0.09375f;
constexpr float DESCRIPTION_SIZE = 0.046875f;
constexpr float BACK_SIZE = 0.125f;
constexpr float BACK_Y = -0.75f;

}  // namespace

std::unique_ptr<ChooseClassState> ChooseClassState::create(GameSession* session) {
    return std::make_unique<ChooseClassState>(session);
}

// The buffers start without storage, as draw sizes them anew each time. The extra item is "Back".
ChooseClassState::ChooseClassState(GameSession* session)
    : MenuScreenState(session),
      vertexBuffer_(GL_ARRAY_BUFFER, 0, nullptr, GL_STREAM_DRAW),
      indexBuffer_(GL_ELEMENT_ARRAY_BUFFER, 0, nullptr, GL_STREAM_DRAW) {
    itemCount = CLASS_COUNT + 1;
}

void ChooseClassState::activate() {
    selectedIndex = session->playerClass;
    figures_.clear();
    if (session->look() == ViewLook::FIGURES) {
        for (int32_t index = 0; index < CLASS_COUNT; index++) {
            auto figure = std::make_unique<FigureDrawer>(session->resourceManager.get(),
                                                         FigureDrawer::playerFigure(index), false);
            if (figure->ready()) {
                figures_.push_back(std::move(figure));
            }
        }
        // All figures or none, because drawFigures picks them by class number. Had class 1 failed,
        // slot 1 would hold the figure of class 2 and slot 4 would not exist.
        if (figures_.size() != CLASS_COUNT) {
            figures_.clear();
        }
    }
    MenuScreenState::activate();
}

void ChooseClassState::deactivate() {
    figures_.clear();
    MenuScreenState::deactivate();
}

// Builds a short-lived player model just to read its health and speed, so the page shows the
// numbers the models carry. An unknown class becomes the Berserker in the switch and index 0
// below, which agree.
std::vector<std::string> ChooseClassState::statsLines(int32_t playerClass) {
    std::unique_ptr<PlayerModel> player;
    switch (playerClass) {
        case PLAYER_CLASS_RANGER:
            player = PlayerRangerModel::create(nullptr, CompassDirection::NORTH, {});
            break;
        case PLAYER_CLASS_SPY:
            player = PlayerSpyModel::create(nullptr, CompassDirection::NORTH, {});
            break;
        case PLAYER_CLASS_DUELIST:
            player = PlayerDuelistModel::create(nullptr, CompassDirection::NORTH, {});
            break;
        case PLAYER_CLASS_SPEEDSTER:
            player = PlayerSpeedsterModel::create(nullptr, CompassDirection::NORTH, {});
            break;
        default:
            player = PlayerBerserkerModel::create(nullptr, CompassDirection::NORTH, {});
            break;
    }
    constexpr const char* SPECIALS[CLASS_COUNT] = {"none", "aim lock", "stealth", "block", "dash"};
    // A maxSpeed of 0.05 tiles a step shows as "Speed 6.0 tiles/s".
    char speed[48];
    // Steps of the simulation per second.
    std::snprintf(speed, sizeof speed, "Speed %.1f tiles/s", player->maxSpeed * 120.0f);
    const int32_t index = playerClass >= 0 && playerClass < CLASS_COUNT ? playerClass : 0;
    return {"Health " + std::to_string(player->maxHealth), speed,
            std::string("Special: ") + SPECIALS[index]};
}

void ChooseClassState::drawFigures() const {
    if (figures_.empty()) {
        return;
    }
    // Wide windows use fixed columns and narrow ones pull them in: at 16:9 the figures stand at
    // -1.12 and the stats at 1.18, at 5:4 (1.25) they stand at -1.09 and 0.95.
    const float aspect = static_cast<float>(g_windowWidth) / static_cast<float>(g_windowHeight);
    // Left of the longest line and right of it, inside the screen.
    const float figureX = -std::min(1.12f, aspect - 0.16f);
    const float statsX = std::min(1.18f, aspect - 0.3f);
    glMatrixMode(GL_MODELVIEW);
    for (int32_t index = 0; index < CLASS_COUNT; index++) {
        const bool selected = index == selectedIndex;
        const float y = (CLASSES[index].nameY + CLASSES[index].descriptionY) / 2.0f + 0.02f;
        figures_[static_cast<size_t>(index)]->drawAt(
            figureX, y, selected ? 0.3f : 0.24f,
            selected ? FigureSheet::FRAME_ATTACK : FigureSheet::FRAME_STAND,
            PlayerView::classFillColor(index));
        const std::vector<std::string> lines = statsLines(index);
        // The lines go down in steps of 0.0625: for the first class 0.78, 0.7175 and 0.655.
        for (size_t line = 0; line < lines.size(); line++) {
            glLoadIdentity();
            MenuText::drawCenteredAt(
                font, lines[line], 0.0390625f, statsX,
                CLASSES[index].nameY + 0.03f - 0.0625f * static_cast<float>(line),
                selected ? MenuText::ORANGE : MenuText::WHITE);
        }
    }
}

// Index -1 goes back just as the "Back" row does, and other values outside the rows do nothing.
// The class is stored before the transition, so the state that follows finds it in the session.
void ChooseClassState::selectItem(int32_t index) {
    if (index >= 0 && index < CLASS_COUNT) {
        session->playerClass = index;
        if (session->preferenceIsTrue(Settings::SEEN_INSTRUCTIONS)) {
            transition("continue");
        } else {
            // The instructions have not been seen yet, so they come first, with a flag left in the
            // session for the states that follow.
            AudioManager::play("menu_ok");
            session->launch.instructionsBeforeGame = true;
            transition("instructions");
        }
    } else if (index == ITEM_BACK || index == -1) {
        AudioManager::play("menu_back");
        transition("back");
    }
}

// Goes over the same texts twice: the first pass counts vertices and indexes, the second writes
// them into buffers of just that size. Both passes use forEachText, so the counts match the data;
// a text emitted in one pass alone would break that.
void ChooseClassState::draw() {
    beginDrawing();
    if (font == nullptr) {
        return;
    }

    // Every text of the page as one list of coloured glyph quads, each centred on x = 0.
    auto forEachText = [this](auto&& emit) {
        for (int32_t index = 0; index < CLASS_COUNT; index++) {
            Color4f color = index == selectedIndex ? MenuText::ORANGE : MenuText::WHITE;
            emit(CLASSES[index].name, NAME_SIZE, CLASSES[index].nameY, color);
            emit(CLASSES[index].description, DESCRIPTION_SIZE, CLASSES[index].descriptionY, color);
        }
        emit("Back", BACK_SIZE, BACK_Y,
             selectedIndex == ITEM_BACK ? MenuText::ORANGE : MenuText::WHITE);
    };
    auto getVertices = [this](const char* text, float size, float y, Color4f color,
                              TexturedColoredVertex* vertices, GLushort* indexes,
                              unsigned int* vertexCount, unsigned int* indexCount) {
        // Moves the start left by half the width: a text measuring 8 at size 0.125 is 1.0 wide and
        // starts at x = -0.5.
        Vector2f offset = {-font->measureString(text) * size / 2.0f, y};
        // The running counts say where this text goes and come back raised by its share. With null
        // pointers nothing is written and the counts alone grow.
        font->getStringVerticesWithColor(
            text, size, offset, {0.0f, 0.0f}, color, GL_UNSIGNED_SHORT, *vertexCount,
            vertices == nullptr ? nullptr : vertices + *vertexCount,
            indexes == nullptr ? nullptr : indexes + *indexCount, vertexCount, indexCount);
    };

    unsigned int vertexCount = 0;
    unsigned int indexCount = 0;
    forEachText([&](const char* text, float size, float y, Color4f color) {
        getVertices(text, size, y, color, nullptr, nullptr, &vertexCount, &indexCount);
    });
    if (vertexCount == 0 || font->atlas == nullptr || font->atlas->texture == nullptr) {
        return;
    }

    // Mapping and unmapping act on whatever is bound to each target, so both buffers must be bound
    // first.
    vertexBuffer_.bind();
    indexBuffer_.bind();
    vertexBuffer_.respecify(vertexCount * sizeof(TexturedColoredVertex), nullptr, GL_STREAM_DRAW);
    indexBuffer_.respecify(indexCount * sizeof(GLushort), nullptr, GL_STREAM_DRAW);
    auto* vertices =
        static_cast<TexturedColoredVertex*>(glMapBuffer(GL_ARRAY_BUFFER, GL_WRITE_ONLY));
    auto* indexes = static_cast<GLushort*>(glMapBuffer(GL_ELEMENT_ARRAY_BUFFER, GL_WRITE_ONLY));
    if (vertices != nullptr && indexes != nullptr) {
        unsigned int filledVertices = 0;
        unsigned int filledIndexes = 0;
        forEachText([&](const char* text, float size, float y, Color4f color) {
            getVertices(text, size, y, color, vertices, indexes, &filledVertices, &filledIndexes);
        });
    }
    // Noted before unmapping, as the pointers are dead afterwards. Drawing has to wait until both
    // buffers are unmapped.
    bool mapped = vertices != nullptr && indexes != nullptr;
    glUnmapBuffer(GL_ARRAY_BUFFER);
    glUnmapBuffer(GL_ELEMENT_ARRAY_BUFFER);

    if (mapped) {
        constexpr GLsizei STRIDE = sizeof(TexturedColoredVertex);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        // With a buffer bound, these pointers are byte offsets into it, and so is the null index
        // pointer in glDrawElements.
        glVertexPointer(2, GL_FLOAT, STRIDE, bufferOffset(offsetof(TexturedColoredVertex, x)));
        glTexCoordPointer(2, GL_FLOAT, STRIDE, bufferOffset(offsetof(TexturedColoredVertex, s)));
        glColorPointer(4, GL_FLOAT, STRIDE, bufferOffset(offsetof(TexturedColoredVertex, r)));
        font->atlas->texture->activate();
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indexCount), GL_UNSIGNED_SHORT, nullptr);
        font->atlas->texture->deactivate();
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisableClientState(GL_COLOR_ARRAY);
    }
    // Unbound before the figures are drawn, since plain memory pointers passed there would
    // otherwise be taken as offsets.
    vertexBuffer_.unbind();
    indexBuffer_.unbind();
    drawFigures();
}

// The first number that y exceeds gives the row: y = 0.5 fails 0.625 but passes 0.375, so it is 1,
// the Ranger. A y exactly on a number belongs to the row below, and -0.375 or less is "Back".
int32_t ChooseClassState::itemAtHeight(float y) const {
    // Bands a quarter of the height apart from the top down, "Back" below them all.
    constexpr float BAND_TOPS[CLASS_COUNT] = {0.625f, 0.375f, 0.125f, -0.125f, -0.375f};
    for (int32_t index = 0; index < CLASS_COUNT; index++) {
        if (y > BAND_TOPS[index]) {
            return index;
        }
    }
    return ITEM_BACK;
}
