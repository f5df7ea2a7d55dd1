/*
 * Draws the pause menu in two layers, translucent quads from buffer objects and then text on top.
 * One unit quad, built at construction, is scaled for both the dimming and the panel. Each draw
 * reads the selection and confirmation afresh through the stored pointers, so the view needs no
 * update calls, but what they point to must outlive it, as must the resource manager used again at
 * destruction.
 */
#include "game/screens/PauseScreenView.h"

#include "framework/ItemConfirmation.h"
#include "framework/ResourceManager.h"
#include "game/view/MenuText.h"
#include "graphics/GLBitmapFont.h"
#include "shell/Shell.h"

namespace {

// Corners run around the quad, as the triangle fan needs: it draws 0-1-2 and 0-2-3. Reaching from
// -1 to 1, the quad turns scale factors into half sizes.
constexpr GLfloat QUAD_VERTICES[] = {-1.0f, -1.0f, 1.0f, -1.0f, 1.0f, 1.0f, -1.0f, 1.0f};
constexpr GLubyte QUAD_INDEXES[] = {0, 1, 2, 3};

constexpr float TEXT_SIZE = 0.0625f;

}  // namespace

std::unique_ptr<PauseScreenView> PauseScreenView::create(ResourceManager* resourceManager,
                                                         const int32_t* selection,
                                                         const ItemConfirmation* confirmation) {
    return std::make_unique<PauseScreenView>(resourceManager, selection, confirmation);
}

PauseScreenView::PauseScreenView(ResourceManager* resourceManager, const int32_t* selection,
                                 const ItemConfirmation* confirmation)
    : vertexBuffer_(GL_ARRAY_BUFFER, sizeof(QUAD_VERTICES), QUAD_VERTICES, GL_STATIC_DRAW),
      indexBuffer_(GL_ELEMENT_ARRAY_BUFFER, sizeof(QUAD_INDEXES), QUAD_INDEXES, GL_STATIC_DRAW),
      resourceManager_(resourceManager),
      font_(resourceManager->referenceResource<GLBitmapFont>("bitmapfont", "font.json")),
      selection_(selection),
      confirmation_(confirmation) {}

PauseScreenView::~PauseScreenView() {
    if (font_ != nullptr) {
        resourceManager_->releaseResource("bitmapfont", "font.json");
    }
}

void PauseScreenView::draw() {
    float aspect = static_cast<float>(g_windowWidth) / static_cast<float>(g_windowHeight);

    // Dim the game: the quad covers the whole projection.
    vertexBuffer_.bind();
    indexBuffer_.bind();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Stretches x from 1 to aspect, so the quad reaches the sides of the window.
    glScalef(aspect, 1.0f, 1.0f);
    glColor4f(0.0f, 0.0f, 0.0f, clearOfPlayer_ ? 0.45f : 0.75f);
    glEnableClientState(GL_VERTEX_ARRAY);
    // With the buffers bound, the null pointers here and in glDrawElements mean offset zero into
    // them.
    glVertexPointer(2, GL_FLOAT, 0, nullptr);
    glDrawElements(GL_TRIANGLE_FAN, 4, GL_UNSIGNED_BYTE, nullptr);
    // The panel: a darker band across the half away from the player.
    const float shift = clearOfPlayer_ ? (playerY_ > 0.0f ? -0.55f : 0.5f) : 0.0f;
    if (clearOfPlayer_) {
        glLoadIdentity();
        // For a player at 0.4, shift is -0.55 and the panel spans -0.80 to -0.24; for one at -0.3
        // it spans 0.25 to 0.81.
        glTranslatef(0.0f, shift + 0.03f, 0.0f);
        glScalef(0.6f, 0.28f, 1.0f);
        glColor4f(0.05f, 0.04f, 0.08f, 0.8f);
        glDrawElements(GL_TRIANGLE_FAN, 4, GL_UNSIGNED_BYTE, nullptr);
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisable(GL_BLEND);
    // A buffer left bound would make later client-side pointers be read as offsets into it.
    vertexBuffer_.unbind();
    indexBuffer_.unbind();

    // Drops the quad's scaling, which would otherwise distort and displace the text.
    glLoadIdentity();
    int32_t selection = *selection_;
    MenuText::drawCentered(font_, "PAUSE", TEXT_SIZE, shift + 0.21875f, MenuText::WHITE);
    MenuText::drawCentered(font_, "Resume", TEXT_SIZE, shift - 0.03125f,
                           selection == 0 ? MenuText::ORANGE : MenuText::WHITE);
    // Only "End game" can ask; without a confirmation object it keeps its plain label.
    const bool asking = confirmation_ != nullptr && confirmation_->isArmed(1);
    MenuText::drawCentered(font_, asking ? ItemConfirmation::askingLabel("End game") : "End game",
                           TEXT_SIZE, shift - 0.15625f,
                           selection == 1 ? MenuText::ORANGE : MenuText::WHITE);
    if (!note.empty()) {
        MenuText::drawCentered(font_, note, TEXT_SIZE * 0.75f, shift - 0.40625f, MenuText::WHITE);
    }
}
