/*
 * Paints the game's figures and decorations from simple shapes and packs the pictures into one
 * atlas with a named region for each. For a figure, each frame number becomes a Pose, a painter
 * function draws that pose through a Pen, and the Pen's two pictures, body and gear, are kept side
 * by side under the frame's index. The Pen maps figure space to pixels through a stack of
 * transforms, so painters work in tiles around the origin and must pop what they push. The outline
 * comes after the last shape, because it is computed from the finished pixels. writeFigureSheet
 * then crops the figure frames, places them and the decorations on a Shelf, and hands atlas and
 * regions to the writer.
 */
#include "tools/content/FigurePainter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "game/view/FigureSheet.h"

namespace {

using FigureSheet::Frame;

constexpr float kPi = std::numbers::pi_v<float>;
// Shelf starts a new row when a picture would pass this width. The height is fixed as well, and
// writeFigureSheet reports it when the rows need more.
constexpr int kAtlasWidth = 2048;
constexpr int kAtlasHeight = 1024;
// The one link between tiles and pixels: Pen sizes its canvases with it and shape converts
// distances with it, so painters can stay in tiles at whatever resolution is set.
constexpr int kPixelsPerTile = FigureSheet::PIXELS_PER_TILE;

// Fixed colours of the gear.
constexpr uint32_t kSteel = 0xC9CFD9;
constexpr uint32_t kDarkSteel = 0x4A505C;
constexpr uint32_t kWood = 0x7A4E2A;
constexpr uint32_t kDarkWood = 0x4E3119;
constexpr uint32_t kGold = 0xD9B23A;
constexpr uint32_t kIvory = 0xEFE6CC;
constexpr uint32_t kEye = 0x141414;
constexpr uint32_t kString = 0xE8E8E8;
constexpr uint32_t kOutline = 0x0E0E14;
constexpr uint32_t kFlame = 0xFFB02E;
constexpr uint32_t kFlameCore = 0xFFF2B0;

struct Vec {
    float x, y;
};
Vec operator+(Vec a, Vec b) {
    return {a.x + b.x, a.y + b.y};
}
Vec operator-(Vec a, Vec b) {
    return {a.x - b.x, a.y - b.y};
}
Vec operator*(Vec a, float k) {
    return {a.x * k, a.y * k};
}
float dot(Vec a, Vec b) {
    return a.x * b.x + a.y * b.y;
}
float length(Vec a) {
    return std::sqrt(dot(a, a));
}

// An affine map of figure space (tiles, +y ahead) onto itself.
struct Affine {
    // The defaults are the identity, which is what a new Pen starts with and what bodyTransform
    // returns for an upright pose.
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;  // x' = a x + b y + tx, y' = c x + d y + ty
    Vec apply(Vec p) const { return {a * p.x + b * p.y + tx, c * p.x + d * p.y + ty}; }
    // Applies this map first and next second, so rotation(...).then(scaling(...)) turns a point
    // and then squashes the turned result. Swapping the two gives a different picture whenever the
    // scaling is uneven.
    Affine then(const Affine& next) const {
        return {next.a * a + next.b * c,
                next.a * b + next.b * d,
                next.c * a + next.d * c,
                next.c * b + next.d * d,
                next.a * tx + next.b * ty + next.tx,
                next.c * tx + next.d * ty + next.ty};
    }
    // Needs a determinant other than zero, so a scaling by 0 must not reach the stack. The shift
    // is found by sending the old shift through the inverted linear part and negating it, so that
    // applying the map and then its inverse returns the same point.
    Affine inverse() const {
        const float det = a * d - b * c;
        Affine inv{d / det, -b / det, -c / det, a / det, 0, 0};
        inv.tx = -(inv.a * tx + inv.b * ty);
        inv.ty = -(inv.c * tx + inv.d * ty);
        return inv;
    }
    // The square root of the area factor, which is the exact length factor for turns and even
    // scalings. For uneven ones it is a mean of the directions: 1.12 by 0.62 gives about 0.83, so
    // edges come out slightly softer one way and sharper the other.
    float scale() const { return std::sqrt(std::fabs(a * d - b * c)); }
    // A positive angle turns counter-clockwise, from ahead (+y) towards the figure's left (-x).
    // The shift is chosen so that the pivot maps to itself, which keeps a weapon in the hand it
    // turns about.
    static Affine rotation(Vec pivot, float angle) {
        const float cs = std::cos(angle), sn = std::sin(angle);
        Affine r{cs, -sn, sn, cs, 0, 0};
        r.tx = pivot.x - (r.a * pivot.x + r.b * pivot.y);
        r.ty = pivot.y - (r.c * pivot.x + r.d * pivot.y);
        return r;
    }
    // The shift is added after scaling and is not multiplied by sx or sy.
    static Affine scaling(float sx, float sy, Vec shift = {0, 0}) {
        return {sx, 0, 0, sy, shift.x, shift.y};
    }
};

// Draws shapes given in figure space into a square picture, anti-aliased by their distance
// fields: one evaluation per pixel inside a shape's bounds, so a sheet of hundreds of frames
// paints in a moment. Shapes go to the body (greys, tinted when drawn) or to the gear.
class Pen {
  public:
    // The canvases are declared before size_ and so are initialised before it. That is why they
    // call pixels(span) themselves: reading size_ here would read a value that is not yet set.
    explicit Pen(float span)
        : body(pixels(span), pixels(span)), gear(pixels(span), pixels(span)), size_(pixels(span)) {}

    int size() const { return size_; }
    // The transform of the shapes drawn from now on, applied before the pose's.
    void push(const Affine& local) {
        // The enclosing transform is saved for pop. The new one runs local first and the enclosing
        // one after it, so nested parts move along with whatever holds them.
        stack_.push_back(current_);
        current_ = local.then(current_);
    }
    // Must match an earlier push, since back() and pop_back() on an empty stack are undefined.
    void pop() {
        current_ = stack_.back();
        stack_.pop_back();
    }

    // The shapes below hand shape() a box and a function that gives the distance to the edge in
    // local units, negative inside and positive outside.
    void disc(bool onGear, Vec c, float r, Rgba color) {
        shape(onGear, c - Vec{r, r}, c + Vec{r, r}, color,
              [=](Vec p) { return length(p - c) - r; });
    }
    // The distance is an approximation, exact when rx equals ry. With rx 0.4 and ry 0.2, a point
    // 0.04 beyond the end of the long axis yields (0.44 / 0.4 - 1) * 0.2 = 0.02, so the edge is
    // softer there. Both radii must be above zero.
    void ellipse(bool onGear, Vec c, float rx, float ry, Rgba color) {
        const float m = std::min(rx, ry);
        shape(onGear, c - Vec{rx, ry}, c + Vec{rx, ry}, color, [=](Vec p) {
            const Vec q = {(p.x - c.x) / rx, (p.y - c.y) / ry};
            return (length(q) - 1.0f) * m;
        });
    }
    // Measures to the nearest point of the segment from a to b, found by clamping the projection t
    // to 0..1, which rounds the ends. If a equals b, the 1e-9 floor avoids a division by zero, t
    // becomes 0 and the shape is a disc.
    void capsule(bool onGear, Vec a, Vec b, float r, Rgba color) {
        const Vec lo = {std::min(a.x, b.x) - r, std::min(a.y, b.y) - r};
        const Vec hi = {std::max(a.x, b.x) + r, std::max(a.y, b.y) + r};
        shape(onGear, lo, hi, color, [=](Vec p) {
            const Vec ab = b - a;
            const float t = std::clamp(dot(p - a, ab) / std::max(dot(ab, ab), 1e-9f), 0.0f, 1.0f);
            return length(p - (a + ab * t)) - r;
        });
    }
    // A convex polygon, either winding.
    void polygon(bool onGear, const std::vector<Vec>& points, Rgba color) {
        // Needs at least one point, since the bounds start from points[0].
        Vec lo = points[0], hi = points[0];
        float area = 0;
        for (size_t i = 0; i < points.size(); i++) {
            lo = {std::min(lo.x, points[i].x), std::min(lo.y, points[i].y)};
            hi = {std::max(hi.x, points[i].x), std::max(hi.y, points[i].y)};
            const Vec& p = points[i];
            const Vec& q = points[(i + 1) % points.size()];
            // Sums twice the signed area, which is positive for counter-clockwise points. The sign
            // then turns the edge normals outwards for either winding.
            area += p.x * q.y - q.x * p.y;
        }
        const float sign = area > 0 ? 1.0f : -1.0f;
        // The points are captured by reference. That holds because shape() has finished with the
        // function before polygon returns; storing it for later would leave it dangling.
        shape(onGear, lo, hi, color, [=, &points](Vec p) {
            // The polygon is the overlap of the half-planes behind its edges, so the largest
            // signed distance decides: one edge with the point on its outer side is enough to put
            // it outside.
            float inside = -1e9f;
            for (size_t i = 0; i < points.size(); i++) {
                const Vec a = points[i];
                const Vec e = points[(i + 1) % points.size()] - a;
                // The outward unit normal of the edge. A counter-clockwise bottom edge (1, 0)
                // gives (0, -1), which points down and out of the shape.
                const Vec n = Vec{e.y, -e.x} * (sign / std::max(length(e), 1e-9f));
                inside = std::max(inside, dot(p - a, n));
            }
            return inside;
        });
    }
    // A band between two circles about c, from angle `from` to `to` (radians from +x).
    void arc(bool onGear, Vec c, float inner, float outer, float from, float to, Rgba color) {
        // Pieces span a little over 0.2 radians, with at least two of them. The ranger's
        // quarter-turn bow is 1.57 / 0.2 = 7 pieces and a full ring 6.28 / 0.2 = 31. Each piece is
        // a four-sided polygon, so the curve is made of short straight edges.
        const int segments = std::max(2, static_cast<int>(std::fabs(to - from) / 0.2f));
        for (int i = 0; i < segments; i++) {
            const float a0 = from + (to - from) * static_cast<float>(i) / segments;
            const float a1 = from + (to - from) * static_cast<float>(i + 1) / segments;
            polygon(onGear,
                    {c + Vec{std::cos(a0), std::sin(a0)} * inner,
                     c + Vec{std::cos(a0), std::sin(a0)} * outer,
                     c + Vec{std::cos(a1), std::sin(a1)} * outer,
                     c + Vec{std::cos(a1), std::sin(a1)} * inner},
                    color);
        }
    }

    // A dark edge around everything drawn, under the gear, so that a figure stands out from any
    // floor.
    void outline() {
        // The edge is collected in its own canvas because coverage() reads the gear: writing there
        // during the scan would let the edge grow from its own pixels. For the same reason a
        // second call would widen the outline.
        RgbaCanvas edge(size_, size_);
        for (int y = 0; y < size_; y++) {
            for (int x = 0; x < size_; x++) {
                float around = 0;
                for (int dy = -2; dy <= 2; dy++) {
                    for (int dx = -2; dx <= 2; dx++) {
                        // Keeps offsets such as (2, 1), with 4 + 1 = 5, and drops the four corners
                        // (2, 2), with 8, which makes the edge round and not square.
                        if (dx * dx + dy * dy > 5) {
                            continue;
                        }
                        const int sx = x + dx, sy = y + dy;
                        if (sx >= 0 && sy >= 0 && sx < size_ && sy < size_) {
                            around = std::max(around, coverage(sx, sy));
                        }
                    }
                }
                const float own = coverage(x, y);
                // Fully covered pixels need no edge. Partly covered ones get it, so the dark
                // colour shows through the soft rim of the shape and leaves no pale gap. Its
                // strength follows the strongest neighbour: 0.3 nearby gives an edge of 0.27.
                if (around > 0 && own < 1) {
                    edge.at(x, y) = rgbaFromHex(kOutline, 0.9f * around);
                }
            }
        }
        // The gear lies over its edge.
        for (int y = 0; y < size_; y++) {
            for (int x = 0; x < size_; x++) {
                // Takes the gear pixel out, puts the edge in its place and blends the gear back
                // over it. Blending the edge straight onto the gear would darken the rims of the
                // gear instead.
                const Rgba top = gear.at(x, y);
                gear.at(x, y) = edge.at(x, y);
                gear.blend(x, y, top, 1.0f);
            }
        }
    }

    // Both canvases are public so that paintFigure can move them out once the frame is done.
    RgbaCanvas body;
    RgbaCanvas gear;

  private:
    // Rounds down to whole pixels for a positive span.
    static int pixels(float span) { return static_cast<int>(span * kPixelsPerTile); }
    // Takes the stronger of the two canvases, so a body pixel beneath a piece of gear counts as
    // covered and no edge is drawn between them.
    float coverage(int x, int y) const { return std::max(body.at(x, y).a, gear.at(x, y).a); }

    // The routine behind the shapes above. It maps the box to pixels to limit the work, then takes
    // the centre of each pixel there back into the shape's own space, asks for the distance and
    // turns that into coverage. Working backwards leaves no holes, whatever the turn or stretch.
    template <typename Distance>
    void shape(bool onGear, Vec lo, Vec hi, Rgba color, Distance distance) {
        RgbaCanvas& canvas = onGear ? gear : body;
        // The origin of figure space lies in the middle of the picture. Rows run downwards while
        // +y runs ahead, hence the minus signs for y here and in the loop.
        const float half = static_cast<float>(size_) / 2;
        const float ppt = static_cast<float>(kPixelsPerTile);
        // The bounds in pixels: the corners of the box, mapped.
        float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
        // All four corners are needed: after a rotation any of them can be the outermost, and
        // mapping lo and hi alone would cut the shape off.
        for (Vec corner : {lo, hi, Vec{lo.x, hi.y}, Vec{hi.x, lo.y}}) {
            const Vec p = current_.apply(corner);
            left = std::min(left, half + p.x * ppt);
            right = std::max(right, half + p.x * ppt);
            top = std::min(top, half - p.y * ppt);
            bottom = std::max(bottom, half - p.y * ppt);
        }
        const Affine back = current_.inverse();
        // distance() answers in the shape's local units, so its result must be scaled by the
        // transform as well as by pixels per tile. Without the first factor, a boss drawn at 2.4
        // would have edges blurred over more than two pixels.
        const float pixelsPerUnit = ppt * current_.scale();
        // One extra pixel on each side leaves room for the soft edge. The limits also clip to the
        // picture, so whatever reaches past the span is cut off without notice.
        const int x0 = std::max(0, static_cast<int>(std::floor(left)) - 1);
        const int x1 = std::min(size_ - 1, static_cast<int>(std::ceil(right)) + 1);
        const int y0 = std::max(0, static_cast<int>(std::floor(top)) - 1);
        const int y1 = std::min(size_ - 1, static_cast<int>(std::ceil(bottom)) + 1);
        for (int y = y0; y <= y1; y++) {
            for (int x = x0; x <= x1; x++) {
                // The half is added to sample the centre of the pixel and not its corner, which
                // keeps mirrored parts symmetric.
                const Vec world = {(static_cast<float>(x) + 0.5f - half) / ppt,
                                   (half - static_cast<float>(y) - 0.5f) / ppt};
                const float d = distance(back.apply(world)) * pixelsPerUnit;
                // Coverage falls from 1 to 0 over one pixel about the edge: d = -0.5 gives 1, d =
                // 0 gives 0.5 and d = 0.25 gives 0.25.
                const float cover = std::clamp(0.5f - d, 0.0f, 1.0f);
                if (cover > 0) {
                    canvas.blend(x, y, color, cover);
                }
            }
        }
    }

    int size_;
    // Maps the coordinates a painter uses to figure space in tiles, with the enclosing transforms
    // already folded in.
    Affine current_;
    // The transforms to return to, innermost last.
    std::vector<Affine> stack_;
};

Rgba grey(float level, float alpha = 1.0f) {
    return {level, level, level, alpha};
}
Rgba hex(uint32_t rgb, float alpha = 1.0f) {
    return rgbaFromHex(rgb, alpha);
}

// Names for the onGear argument of the drawing calls. The two canvases are separate, so drawing
// order matters among shapes on the same one and not between them.
constexpr bool BODY = false;
constexpr bool GEAR = true;

// What a frame shows, as numbers the figures read.
struct Pose {
    Frame frame = FigureSheet::FRAME_STAND;
    // Which foot is ahead, -1 (right) to 1 (left), and how far the arms swing.
    float step = 0;
    // poseOf sets at most one of attack, hit, open and fall, and leaves step at 0 for those
    // frames, so painters need not handle a mixture.
    bool attack = false;
    bool hit = false;
    // The figure is exposed: a shield swings aside, a barrel droops, a horned head hangs askew.
    // The players' painters and paintRanger do not read it, so their open frame looks the same as
    // standing.
    bool open = false;
    // 0 standing, 1 going down, 2 on the ground.
    int fall = 0;
    // A turn of the walking cycle, 0 to 1, for the kinds that roll or spin.
    float cycle = 0;
};

// Frames without a case keep the defaults and show the figure standing.
Pose poseOf(Frame frame) {
    Pose pose;
    pose.frame = frame;
    switch (frame) {
        // The four walking frames carry cycle from 0.25 to 1.0 in even quarters, while step goes
        // 1, 0.3, -1, -0.3, so the feet change over between the second and third frames. Kinds
        // that use cycle must look the same at 1.0 as at 0 for the walk to loop.
        case FigureSheet::FRAME_WALK_1:
            pose.step = 1.0f;
            pose.cycle = 0.25f;
            break;
        case FigureSheet::FRAME_WALK_2:
            pose.step = 0.3f;
            pose.cycle = 0.5f;
            break;
        case FigureSheet::FRAME_WALK_3:
            pose.step = -1.0f;
            pose.cycle = 0.75f;
            break;
        case FigureSheet::FRAME_WALK_4:
            pose.step = -0.3f;
            pose.cycle = 1.0f;
            break;
        case FigureSheet::FRAME_ATTACK:
            pose.attack = true;
            break;
        case FigureSheet::FRAME_HIT:
            pose.hit = true;
            break;
        case FigureSheet::FRAME_OPEN:
            pose.open = true;
            break;
        case FigureSheet::FRAME_FALL_1:
            pose.fall = 1;
            break;
        case FigureSheet::FRAME_FALL_2:
            pose.fall = 2;
            break;
        default:
            break;
    }
    return pose;
}

// The whole figure's transform for the pose: a flinch back when hit, a topple backwards (seen
// from above: the figure stretches out behind and flattens) when falling.
Affine bodyTransform(const Pose& pose, float size) {
    // Each branch turns about the origin first, then flattens and shifts backwards. The shift is
    // multiplied by size because a boss painter scales inside this transform, so its own scaling
    // does not reach the shift: on the ground a boss moves back 0.2 * 2.4 = 0.48 tiles.
    if (pose.hit) {
        return Affine::rotation({0, 0}, 0.12f)
            .then(Affine::scaling(0.96f, 0.92f, {0, -0.06f * size}));
    }
    if (pose.fall == 1) {
        return Affine::rotation({0, 0}, 0.3f)
            .then(Affine::scaling(1.05f, 0.82f, {0, -0.1f * size}));
    }
    if (pose.fall == 2) {
        return Affine::rotation({0, 0}, 0.55f)
            .then(Affine::scaling(1.12f, 0.62f, {0, -0.2f * size}));
    }
    return {};
}

// The parts of a person seen from above, facing +y, for a body of radius `s` (the creatures'
// 0.4375 makes s 1): shadow, feet, arms, shoulders and head. `torsoWidth` narrows or widens the
// shoulders; the hands end where `leftHand` and `rightHand` say.
struct Person {
    // The painters leave this at 1; the bosses built on a Person grow by scaling the pen, which
    // enlarges their gear along with the body.
    float s = 1.0f;
    float torsoWidth = 1.0f;
    // Hands are given in units of s, before the swing of the walk. A painter that puts something
    // in a hand has to add that swing itself.
    Vec leftHand{-0.36f, 0.2f};
    Vec rightHand{0.36f, 0.2f};
    float headRadius = 0.17f;
    // The grey of the head. At 0 or below, head and eyes are both left out, which is how the spy
    // gets a hood in their place.
    float headLevel = 1.0f;
};

// Goes first among the body shapes, since later ones blend over it.
void drawShadow(Pen& pen, float s) {
    pen.ellipse(BODY, {0, -0.04f * s}, 0.46f * s, 0.4f * s, grey(0.0f, 0.3f));
}

void drawPerson(Pen& pen, const Person& person, const Pose& pose, bool eyes = true) {
    const float s = person.s;
    const float step = pose.fall > 0 ? 0.0f : pose.step;
    // Feet, one ahead and one behind.
    for (int side : {-1, 1}) {
        // With step at 1 the left foot moves 0.27 ahead and the right one 0.27 behind; both are
        // then set back by 0.02.
        const float ahead = step * (side < 0 ? 1.0f : -1.0f) * 0.27f;
        pen.ellipse(BODY, {side * 0.17f * s, (ahead - 0.02f) * s}, 0.095f * s, 0.14f * s,
                    grey(0.42f));
    }
    // Arms, swinging against the feet.
    const float swing = step * 0.08f;
    pen.capsule(BODY, Vec{-0.3f * person.torsoWidth, 0} * s, (person.leftHand + Vec{0, -swing}) * s,
                0.085f * s, grey(0.78f));
    pen.capsule(BODY, Vec{0.3f * person.torsoWidth, 0} * s, (person.rightHand + Vec{0, swing}) * s,
                0.085f * s, grey(0.78f));
    pen.disc(BODY, (person.leftHand + Vec{0, -swing}) * s, 0.085f * s, grey(0.62f));
    pen.disc(BODY, (person.rightHand + Vec{0, swing}) * s, 0.085f * s, grey(0.62f));
    // Shoulders, lit from the front.
    pen.ellipse(BODY, {0, 0}, 0.37f * person.torsoWidth * s, 0.22f * s, grey(0.86f));
    pen.ellipse(BODY, {0, 0.04f * s}, 0.3f * person.torsoWidth * s, 0.14f * s, grey(0.97f));
    // Head.
    if (person.headLevel > 0) {
        pen.disc(BODY, {0, 0.02f * s}, person.headRadius * s, grey(person.headLevel));
        // A figure flat on the ground loses its eyes. They are drawn on the gear so that they keep
        // their dark colour when the body is tinted.
        if (eyes && pose.fall < 2) {
            for (int side : {-1, 1}) {
                pen.disc(GEAR, {side * 0.065f * s, (0.02f + person.headRadius * 0.72f) * s},
                         0.028f * s, hex(kEye));
            }
        }
    }
}

// ---- The players' classes ----

void paintPlayerBerserker(Pen& pen, const Pose& pose) {
    // The body is built from the ground up, shadow, fur and then person, because later shapes
    // cover earlier ones.
    Person person;
    drawShadow(pen, 1);
    // Fur over the shoulders.
    pen.ellipse(BODY, {0, -0.04f}, 0.42f, 0.18f, grey(0.6f));
    drawPerson(pen, person, pose);
    // The axe in the right hand: over the head and down in front when it strikes.
    const Vec hand = person.rightHand + Vec{0, pose.step * 0.08f};
    // Positive turns bring the axe from the right side across the front, about 72 degrees for the
    // strike; the negative ones for a hit or a fall let it drop outwards.
    const float turn = pose.attack ? 1.25f : (pose.hit ? -0.4f : (pose.fall ? -1.2f : 0.0f));
    // Turning about the hand keeps the handle in the grip at whatever angle is chosen.
    pen.push(Affine::rotation(hand, turn));
    pen.capsule(GEAR, hand + Vec{0, -0.08f}, hand + Vec{0, 0.42f}, 0.035f, hex(kWood));
    pen.polygon(GEAR,
                {hand + Vec{0, 0.42f}, hand + Vec{0.22f, 0.5f}, hand + Vec{0.25f, 0.28f},
                 hand + Vec{0, 0.28f}},
                hex(kSteel));
    pen.polygon(GEAR,
                {hand + Vec{0, 0.42f}, hand + Vec{-0.1f, 0.44f}, hand + Vec{-0.1f, 0.32f},
                 hand + Vec{0, 0.3f}},
                hex(kDarkSteel));
    pen.pop();
}

void paintPlayerRanger(Pen& pen, const Pose& pose) {
    Person person;
    person.leftHand = {-0.18f, 0.34f};
    // The right hand rests near the string, and draws back to the chest when shooting, close to
    // where the string is pulled below.
    person.rightHand = pose.attack ? Vec{0.05f, 0.02f} : Vec{0.16f, 0.3f};
    drawShadow(pen, 1);
    // The quiver on the back, arrows sticking out.
    pen.push(Affine::rotation({0, -0.2f}, -0.5f));
    pen.capsule(GEAR, {0.0f, -0.12f}, {0.0f, -0.42f}, 0.07f, hex(kDarkWood));
    for (float dx : {-0.03f, 0.03f}) {
        pen.capsule(GEAR, {dx, -0.42f}, {dx, -0.5f}, 0.02f, hex(kIvory));
    }
    pen.pop();
    drawPerson(pen, person, pose);
    // The bow across the front, its string pulled back when it shoots.
    const Vec c{0, 0.08f};
    const float r = 0.48f;
    if (pose.fall < 2) {
        // From 45 to 135 degrees, which is the quarter of the circle straight ahead.
        pen.arc(GEAR, c, r - 0.03f, r + 0.03f, 0.25f * kPi, 0.75f * kPi, hex(kWood));
        const Vec left = c + Vec{std::cos(0.75f * kPi), std::sin(0.75f * kPi)} * r;
        const Vec right = c + Vec{std::cos(0.25f * kPi), std::sin(0.25f * kPi)} * r;
        // At rest the middle of the string has the same y as the tips, 0.08 + 0.48 * 0.707 = 0.42,
        // so the two halves form a straight line. When shooting it moves back to 0.05 and they
        // form a V with the arrow at its point.
        const Vec pull = pose.attack ? Vec{0, 0.05f} : Vec{0, left.y};
        pen.capsule(GEAR, left, pull, 0.012f, hex(kString));
        pen.capsule(GEAR, right, pull, 0.012f, hex(kString));
        if (pose.attack) {
            pen.capsule(GEAR, {0, 0.05f}, {0, 0.66f}, 0.018f, hex(kIvory));
            pen.polygon(GEAR, {{0, 0.72f}, {-0.05f, 0.62f}, {0.05f, 0.62f}}, hex(kSteel));
        }
    }
}

void paintPlayerSpy(Pen& pen, const Pose& pose) {
    Person person;
    // No head and, further down, no eyes from drawPerson: the hood, the dark opening and the pale
    // eyes below take their place.
    person.headLevel = 0;
    person.torsoWidth = 0.9f;
    person.rightHand = pose.attack ? Vec{0.2f, 0.42f} : Vec{0.34f, 0.16f};
    drawShadow(pen, 1);
    // The cloak, falling wide behind.
    pen.ellipse(BODY, {-pose.step * 0.03f, -0.16f}, 0.38f, 0.3f, grey(0.58f));
    // The tip of the cloak moves sideways against the step, so the cloth sways while walking.
    pen.polygon(BODY, {{-0.3f, -0.1f}, {0.3f, -0.1f}, {-pose.step * 0.05f, -0.56f}}, grey(0.5f));
    drawPerson(pen, person, pose, false);
    // The hood: a point behind the head.
    pen.polygon(BODY,
                {{0, 0.2f},
                 {0.18f, 0.08f},
                 {0.14f, -0.14f},
                 {0, -0.36f},
                 {-0.14f, -0.14f},
                 {-0.18f, 0.08f}},
                grey(0.72f));
    pen.ellipse(BODY, {0, 0.1f}, 0.1f, 0.07f, grey(0.3f));
    if (pose.fall < 2) {
        for (int side : {-1, 1}) {
            pen.disc(GEAR, {side * 0.045f, 0.12f}, 0.022f, hex(0xF4F4F4));
        }
    }
    // A short knife.
    const Vec hand = person.rightHand + Vec{0, pose.step * 0.08f};
    // The hand above includes the walking swing, so the knife moves with it.
    pen.capsule(GEAR, hand, hand + Vec{0.02f, 0.22f}, 0.022f, hex(kSteel));
}

void paintPlayerDuelist(Pen& pen, const Pose& pose) {
    Person person;
    person.leftHand = {-0.34f, 0.26f};
    person.rightHand = pose.attack ? Vec{0.16f, 0.42f} : Vec{0.34f, 0.22f};
    drawShadow(pen, 1);
    drawPerson(pen, person, pose);
    // A plumed hat.
    pen.disc(GEAR, {0, 0.02f}, 0.12f, hex(0x3A2A55));
    pen.capsule(GEAR, {0.02f, 0.0f}, {0.14f, -0.26f}, 0.035f, hex(0xF2F2F2));
    // The buckler on the left arm.
    const Vec shield = person.leftHand + Vec{-0.02f, 0.06f - pose.step * 0.08f};
    // The centre set above follows the left hand, whose swing runs opposite to the right one,
    // hence its minus sign.
    pen.disc(GEAR, shield, 0.17f, hex(kSteel));
    pen.disc(GEAR, shield, 0.12f, hex(0x9AA2AF));
    pen.disc(GEAR, shield, 0.045f, hex(kGold));
    // The rapier: a long thin blade straight ahead, further when it lunges.
    const Vec hand = person.rightHand + Vec{0, pose.step * 0.08f};
    // The blade is drawn shorter in the lunge, yet its tip still ends further ahead because the
    // hand has moved: 0.42 + 0.32 = 0.74 against 0.22 + 0.5 = 0.72.
    const float reach = pose.attack ? 0.32f : 0.5f;
    pen.capsule(GEAR, hand, hand + Vec{-0.04f, reach}, 0.016f, hex(kSteel));
    pen.capsule(GEAR, hand + Vec{-0.08f, 0.03f}, hand + Vec{0.08f, 0.03f}, 0.022f, hex(kGold));
}

void paintPlayerSpeedster(Pen& pen, const Pose& pose) {
    Person person;
    person.torsoWidth = 0.78f;
    person.headRadius = 0.15f;
    // Both fists shoot forward together.
    if (pose.attack) {
        person.leftHand = {-0.14f, 0.42f};
        person.rightHand = {0.14f, 0.42f};
    }
    drawShadow(pen, 1);
    // A scarf whose ends stream out behind.
    const float wave = pose.step * 0.06f;
    // The two ends take wave with opposite signs, so they spread and close as the steps alternate.
    pen.capsule(GEAR, {-0.04f, -0.04f}, {-0.16f + wave, -0.6f}, 0.04f, hex(0xF5F5F5));
    pen.capsule(GEAR, {0.04f, -0.04f}, {0.12f - wave, -0.68f}, 0.035f, hex(0xF5F5F5));
    drawPerson(pen, person, pose);
    // Hair swept back into spikes.
    for (float x : {-0.1f, 0.0f, 0.1f}) {
        // The tips lie at 1.6 times the x of their roots, so the outer spikes fan out, from 0.1 to
        // 0.16, and the middle one stays straight.
        pen.polygon(BODY, {{x - 0.06f, 0.02f}, {x + 0.06f, 0.02f}, {x * 1.6f, -0.3f}}, grey(0.55f));
    }
    // Goggles.
    pen.capsule(GEAR, {-0.09f, 0.13f}, {0.09f, 0.13f}, 0.04f, hex(0xFFD23C));
}

// ---- The enemy kinds ----

void paintBerserker(Pen& pen, const Pose& pose) {
    Person person;
    // Both hands lie close to the grip of the sword at (0.01, 0.3), one on either side.
    person.leftHand = {-0.1f, 0.3f};
    person.rightHand = {0.12f, 0.3f};
    drawShadow(pen, 1);
    drawPerson(pen, person, pose);
    // Horned helmet.
    pen.disc(GEAR, {0, 0.02f}, 0.14f, hex(kDarkSteel));
    for (int side : {-1, 1}) {
        // Multiplying x by side mirrors the horn and also reverses the winding of its points,
        // which polygon accepts. The same holds for the other mirrored parts.
        pen.polygon(GEAR, {{side * 0.1f, 0.08f}, {side * 0.14f, -0.06f}, {side * 0.46f, 0.22f}},
                    hex(kIvory));
    }
    // A two-handed sword held up before it, raised over the shoulder to strike.
    const Vec grip{0.01f, 0.3f};
    // Negative turns clockwise: the strike frame holds the sword far out to the right, about 97
    // degrees, and the guard leans slightly that way. When open or hit it falls to the left.
    const float turn = pose.attack ? -1.7f : (pose.open || pose.hit ? 0.9f : -0.35f);
    pen.push(Affine::rotation(grip, turn));
    pen.capsule(GEAR, grip, grip + Vec{0, 0.56f}, 0.05f, hex(kSteel));
    pen.capsule(GEAR, grip + Vec{-0.1f, 0.02f}, grip + Vec{0.1f, 0.02f}, 0.03f, hex(kDarkSteel));
    pen.pop();
}

void paintRanger(Pen& pen, const Pose& pose) {
    Person person;
    person.leftHand = {-0.12f, 0.34f};
    person.rightHand = {0.12f, 0.24f};
    drawShadow(pen, 1);
    // A short cape behind.
    pen.ellipse(BODY, {-pose.step * 0.03f, -0.2f}, 0.3f, 0.24f, grey(0.55f));
    // Eyes are switched off because the hat brim, with a radius of 0.3, is wider than the head.
    drawPerson(pen, person, pose, false);
    // A wide-brimmed hat.
    pen.disc(GEAR, {0, 0.02f}, 0.3f, hex(0x3D3020));
    pen.disc(GEAR, {0, 0.02f}, 0.14f, hex(0x5A4830));
    // A crossbow: the stock ahead and the prod across it.
    if (pose.fall < 2) {
        // The stock kicks back by 0.05 in the attack frame while the prod stays in place.
        const float back = pose.attack ? 0.05f : 0.0f;
        pen.capsule(GEAR, {0, 0.16f - back}, {0, 0.66f - back}, 0.04f, hex(kWood));
        pen.polygon(GEAR,
                    {{-0.42f, 0.48f},
                     {0, 0.62f},
                     {0.42f, 0.48f},
                     {0.42f, 0.43f},
                     {0, 0.56f},
                     {-0.42f, 0.43f}},
                    hex(kDarkSteel));
        // The bolt is missing from the attack frame, as it has just left the crossbow.
        if (!pose.attack) {
            pen.capsule(GEAR, {0, 0.4f}, {0, 0.7f}, 0.015f, hex(kIvory));
        }
    }
}

void paintCharger(Pen& pen, const Pose& pose) {
    // A beast on four legs, long along its path, its horned head low and forward.
    drawShadow(pen, 1.05f);
    const float step = pose.fall ? 0 : pose.step;
    for (int side : {-1, 1}) {
        for (int end : {-1, 1}) {
            // The product side * end makes diagonal legs move together, as in a trot: front left
            // and back right are both -1, the other two +1.
            const float swing = step * 0.1f * side * end;
            pen.ellipse(BODY, {side * 0.25f, end * 0.24f + swing}, 0.08f, 0.11f, grey(0.4f));
        }
    }
    pen.ellipse(BODY, {0, -0.04f}, 0.3f, 0.46f, grey(0.82f));
    pen.ellipse(BODY, {0, 0.0f}, 0.22f, 0.34f, grey(0.96f));
    // A short tail.
    pen.capsule(BODY, {0, -0.46f}, {0.06f - step * 0.05f, -0.6f}, 0.03f, grey(0.5f));
    // The head shoves forward to strike and sinks back a little when dazed. Head, horns and eyes
    // add the same value, so they stay together.
    const float lunge = pose.attack ? 0.1f : (pose.open ? -0.04f : 0.0f);
    const float tilt = pose.open ? 0.5f : 0.0f;
    // Turns the head about a point at the neck, so that it hangs askew and still joins the body.
    pen.push(Affine::rotation({0, 0.36f}, tilt));
    pen.ellipse(BODY, {0, 0.44f + lunge}, 0.15f, 0.13f, grey(0.7f));
    for (int side : {-1, 1}) {
        pen.polygon(GEAR,
                    {{side * 0.08f, 0.5f + lunge},
                     {side * 0.16f, 0.42f + lunge},
                     {side * 0.36f, 0.7f + lunge}},
                    hex(kIvory));
    }
    pen.disc(GEAR, {-0.06f, 0.52f + lunge}, 0.025f, hex(0xFF3030));
    pen.disc(GEAR, {0.06f, 0.52f + lunge}, 0.025f, hex(0xFF3030));
    pen.pop();
    if (pose.open) {
        // Stars round the dazed head.
        for (int k = 0; k < 3; k++) {
            // 2.1 radians is close to a third of a turn, which spreads the three stars evenly.
            // They are drawn after the pop, so they do not tilt with the head.
            const float a = static_cast<float>(k) * 2.1f;
            const Vec c{0.24f * std::cos(a), 0.44f + 0.16f * std::sin(a)};
            pen.polygon(GEAR,
                        {c + Vec{0, 0.06f}, c + Vec{0.02f, 0.02f}, c + Vec{0.06f, 0},
                         c + Vec{0.02f, -0.02f}, c + Vec{0, -0.06f}, c + Vec{-0.02f, -0.02f},
                         c + Vec{-0.06f, 0}, c + Vec{-0.02f, 0.02f}},
                        hex(0xFFE84A));
        }
    }
}

void paintShieldbearer(Pen& pen, const Pose& pose) {
    Person person;
    person.leftHand = {-0.2f, 0.36f};
    person.rightHand = {0.38f, 0.1f};
    person.torsoWidth = 1.08f;
    drawShadow(pen, 1);
    // A spear upright at its right side, levelled to thrust.
    const float thrust = pose.attack ? 0.16f : 0.0f;
    // Shaft and tip share the thrust, so the spear slides ahead as one piece.
    pen.capsule(GEAR, {0.4f, -0.3f + thrust}, {0.4f, 0.56f + thrust}, 0.025f, hex(kWood));
    pen.polygon(GEAR, {{0.4f, 0.72f + thrust}, {0.35f, 0.56f + thrust}, {0.45f, 0.56f + thrust}},
                hex(kSteel));
    drawPerson(pen, person, pose);
    pen.disc(GEAR, {0, 0.02f}, 0.14f, hex(kSteel));
    // The tower shield across its front, swung aside when it lowers its guard.
    pen.push(Affine::rotation({-0.4f, 0.2f}, pose.open ? 1.3f : (pose.hit ? 0.2f : 0.0f)));
    // The turn pushed above is about the shield's left end. At 1.3 radians the far front corner
    // goes from x = 0.44 to about -0.46, so the shield stands along the left side and the front
    // lies bare.
    pen.polygon(GEAR, {{-0.44f, 0.34f}, {0.44f, 0.34f}, {0.44f, 0.5f}, {0, 0.56f}, {-0.44f, 0.5f}},
                hex(kSteel));
    pen.polygon(GEAR,
                {{-0.38f, 0.38f}, {0.38f, 0.38f}, {0.38f, 0.47f}, {0, 0.52f}, {-0.38f, 0.47f}},
                hex(0x8C96A6));
    pen.disc(GEAR, {0, 0.45f}, 0.05f, hex(kDarkSteel));
    pen.pop();
}

void paintSentry(Pen& pen, const Pose& pose) {
    // A turret on treads: no feet, a square base, a dome and one barrel; it rocks as it rolls.
    drawShadow(pen, 1);
    // Tilts the entire machine left and right with the step, including the barrel, whose own turn
    // is nested inside this one.
    pen.push(Affine::rotation({0, 0}, pose.step * 0.12f));
    for (int side : {-1, 1}) {
        pen.polygon(GEAR,
                    {{side * 0.3f, -0.4f},
                     {side * 0.44f, -0.4f},
                     {side * 0.44f, 0.4f},
                     {side * 0.3f, 0.4f}},
                    hex(0x2A2E36));
        for (int k = 0; k < 5; k++) {
            // The cleats are 0.18 apart and move by exactly that much over a cycle, so the tread
            // appears to run on without a jump. At cycle 1.0 fmod gives 0, the same picture as at
            // the start.
            const float y = -0.36f + 0.18f * static_cast<float>(k) +
                            std::fmod(pose.cycle, 1.0f) * 0.18f - 0.09f;
            // Leaves out cleats that would stick out of the tread. At cycle 0 the first one falls
            // at -0.45 and is dropped; at 0.5 the five run from -0.36 to 0.36 and are all drawn.
            if (y > -0.4f && y < 0.38f) {
                pen.capsule(GEAR, {side * 0.32f, y}, {side * 0.42f, y}, 0.018f, hex(0x5A606C));
            }
        }
    }
    pen.polygon(BODY,
                {{-0.32f, -0.3f},
                 {-0.2f, -0.36f},
                 {0.2f, -0.36f},
                 {0.32f, -0.3f},
                 {0.32f, 0.3f},
                 {0.2f, 0.36f},
                 {-0.2f, 0.36f},
                 {-0.32f, 0.3f}},
                grey(0.8f));
    const float recoil = pose.attack ? -0.1f : 0.0f;
    const float droop = pose.open ? 0.7f : 0.0f;
    // The barrel turns about the centre of the dome, so when it droops it swings aside and stays
    // attached.
    pen.push(Affine::rotation({0, 0}, droop));
    pen.capsule(GEAR, {0, 0.1f + recoil}, {0, 0.66f + recoil}, 0.075f, hex(kDarkSteel));
    pen.capsule(GEAR, {-0.09f, 0.62f + recoil}, {0.09f, 0.62f + recoil}, 0.04f, hex(0x2A2E36));
    if (pose.attack) {
        // The flash sits at a fixed spot ahead and does not move back with the recoil, which
        // separates it from the muzzle.
        pen.disc(GEAR, {0, 0.72f}, 0.09f, hex(kFlame, 0.95f));
        pen.disc(GEAR, {0, 0.72f}, 0.05f, hex(kFlameCore));
    }
    pen.pop();
    pen.disc(BODY, {0, 0}, 0.22f, grey(1.0f));
    // The lamp goes from red to grey while the sentry is open.
    pen.disc(GEAR, {0, 0.1f}, 0.06f, hex(pose.open ? 0x606060 : 0xFF4040));
    pen.pop();
}

// A boss is a creature at twice the size or more: the Warden, an armoured giant with a crown
// and a flail.
void paintWarden(Pen& pen, const Pose& pose) {
    const float s = 2.4f;
    // Everything below is in the measures of an ordinary person and grows with this scaling, gear
    // included. The factor equals the size paintFigure passes to bodyTransform for bosses.
    pen.push(Affine::scaling(s, s));
    Person person;
    person.torsoWidth = 1.12f;
    person.rightHand = pose.attack ? Vec{0.2f, 0.44f} : Vec{0.38f, 0.2f};
    if (pose.open) {
        person.leftHand = {-0.3f, 0.0f};
        person.rightHand = {0.3f, 0.0f};
    }
    drawShadow(pen, 1);
    // A cape behind.
    pen.polygon(BODY,
                {{-0.3f, 0.0f}, {0.3f, 0.0f}, {0.36f, -0.36f}, {0.0f, -0.44f}, {-0.36f, -0.36f}},
                grey(0.5f));
    drawPerson(pen, person, pose);
    // Pauldrons and a crown.
    for (int side : {-1, 1}) {
        pen.ellipse(GEAR, {side * 0.3f, -0.01f}, 0.12f, 0.14f, hex(kDarkSteel));
    }
    // The crown slides forward as the head bows; the ring and its points share this offset.
    const float bow = pose.open ? 0.06f : 0.0f;
    pen.arc(GEAR, {0, 0.02f + bow}, 0.1f, 0.15f, 0, 2 * kPi, hex(kGold));
    for (int k = 0; k < 5; k++) {
        // Five points fan out about straight ahead, 0.55 radians apart, from -1.1 to 1.1 either
        // side of it.
        const float a = kPi / 2 + static_cast<float>(k - 2) * 0.55f;
        const Vec base = Vec{std::cos(a), std::sin(a)} * 0.14f + Vec{0, 0.02f + bow};
        const Vec tip = Vec{std::cos(a), std::sin(a)} * 0.24f + Vec{0, 0.02f + bow};
        // The base is widened along the tangent of the ring by 0.03 each way, so every point of
        // the crown faces outwards.
        pen.polygon(GEAR,
                    {base + Vec{std::sin(a), -std::cos(a)} * 0.03f,
                     base - Vec{std::sin(a), -std::cos(a)} * 0.03f, tip},
                    hex(kGold));
    }
    // The flail: a handle, a chain and a spiked ball, which swings out ahead to strike and lies
    // on the ground while it catches its breath.
    const Vec hand = person.rightHand;
    const Vec ball = pose.open ? Vec{0.5f, -0.1f}
                               : (pose.attack ? hand + Vec{-0.2f, 0.3f} : hand + Vec{0.06f, 0.3f});
    // The first 35 percent of the way from hand to ball is the handle and the rest the chain, so
    // both follow wherever the ball is put.
    pen.capsule(GEAR, hand, hand + (ball - hand) * 0.35f, 0.03f, hex(kWood));
    pen.capsule(GEAR, hand + (ball - hand) * 0.35f, ball, 0.012f, hex(kDarkSteel));
    for (int k = 0; k < 8; k++) {
        const float a = static_cast<float>(k) * kPi / 4;
        pen.polygon(GEAR,
                    {ball + Vec{std::cos(a + 0.3f), std::sin(a + 0.3f)} * 0.06f,
                     ball + Vec{std::cos(a - 0.3f), std::sin(a - 0.3f)} * 0.06f,
                     ball + Vec{std::cos(a), std::sin(a)} * 0.14f},
                    hex(kSteel));
    }
    // Drawn after the spikes, because its radius of 0.08 hides their bases at 0.06.
    pen.disc(GEAR, ball, 0.08f, hex(kDarkSteel));
    pen.pop();
}

// The Bulwark: a giant behind a great curved shield, a hammer at its side.
void paintBulwark(Pen& pen, const Pose& pose) {
    const float s = 2.5f;
    pen.push(Affine::scaling(s, s));
    Person person;
    person.torsoWidth = 1.2f;
    person.leftHand = {-0.3f, 0.3f};
    person.rightHand = pose.attack ? Vec{0.2f, 0.4f} : Vec{0.42f, 0.08f};
    drawShadow(pen, 1);
    drawPerson(pen, person, pose);
    pen.disc(GEAR, {0, 0.02f}, 0.15f, hex(kDarkSteel));
    pen.capsule(GEAR, {0, 0.1f}, {0, -0.1f}, 0.03f, hex(kGold));
    // The hammer.
    const Vec hand = person.rightHand;
    const Vec head = pose.attack ? hand + Vec{-0.1f, 0.36f} : hand + Vec{0.02f, 0.34f};
    // The handle runs on behind the hand by a fifth of its length, away from the head, so that the
    // hand holds it and not its very end.
    pen.capsule(GEAR, hand + (hand - head) * 0.2f, head, 0.03f, hex(kWood));
    pen.polygon(GEAR,
                {head + Vec{-0.12f, -0.06f}, head + Vec{0.12f, -0.06f}, head + Vec{0.12f, 0.07f},
                 head + Vec{-0.12f, 0.07f}},
                hex(kDarkSteel));
    // The great shield: a gold-rimmed arc across the whole front, swung wide when it opens.
    pen.push(Affine::rotation({0, 0}, pose.open ? 1.6f : 0.0f));
    // From 30 to 150 degrees. The second arc is 0.02 thinner on both sides and 0.05 radians
    // shorter at both ends, and what remains visible of the first is the gold rim.
    pen.arc(GEAR, {0, 0}, 0.42f, 0.56f, kPi / 6, kPi * 5 / 6, hex(kGold));
    pen.arc(GEAR, {0, 0}, 0.44f, 0.54f, kPi / 6 + 0.05f, kPi * 5 / 6 - 0.05f, hex(0x6A7788));
    pen.disc(GEAR, {0, 0.49f}, 0.05f, hex(kGold));
    pen.pop();
    pen.pop();
}

// The Gyre: a spinning machine, four barrels round a glowing eye.
void paintGyre(Pen& pen, const Pose& pose) {
    const float s = 2.5f;
    pen.push(Affine::scaling(s, s));
    drawShadow(pen, 1.05f);
    pen.disc(BODY, {0, 0}, 0.42f, grey(0.72f));
    pen.disc(BODY, {0, 0}, 0.34f, grey(0.95f));
    // One cycle is a quarter turn. With four equal barrels that looks the same as no turn at all,
    // so the walk loops smoothly. Attacking adds another 22.5 degrees.
    const float spin = pose.cycle * kPi / 2 + (pose.attack ? kPi / 8 : 0.0f);
    // Barrels draw in while open. This local hides the function length() for the rest of the
    // painter.
    const float length = pose.open ? 0.44f : 0.54f;
    for (int k = 0; k < 4; k++) {
        const float a = spin + kPi / 2 * static_cast<float>(k) + kPi / 2;
        const Vec dir{std::cos(a), std::sin(a)};
        pen.capsule(GEAR, dir * 0.2f, dir * length, 0.06f, hex(kDarkSteel));
        pen.disc(GEAR, dir * length, 0.07f,
                 pose.attack ? hex(0x9FFFF4) : (pose.open ? hex(0xFF6A2A) : hex(0x46E0D0)));
    }
    // The studs of the ring, turning with the cycle.
    for (int k = 0; k < 8; k++) {
        // The studs turn at half the speed of the barrels: 45 degrees a cycle, which is exactly
        // the gap between the eight of them, so they loop too.
        const float a = spin * 0.5f + kPi / 4 * static_cast<float>(k);
        pen.disc(GEAR, Vec{std::cos(a), std::sin(a)} * 0.38f, 0.03f, hex(kSteel));
    }
    pen.disc(GEAR, {0, 0}, 0.14f, hex(0x101820));
    pen.disc(GEAR, {0, 0.03f}, 0.08f, pose.open ? hex(0xFF6A2A) : hex(0x46E0D0));
    pen.pop();
}

// One row of the table below. The name goes into the atlas entries, boss selects the span and the
// group of rows in the atlas, and paint draws a single pose and must leave the pen's stack as it
// found it.
struct FigureDesign {
    const char* name;
    bool boss;
    void (*paint)(Pen&, const Pose&);
};

// Players first, then the enemy kinds by their names in room files.
const FigureDesign FIGURES[] = {
    {"player_berserker", false, paintPlayerBerserker},
    {"player_ranger", false, paintPlayerRanger},
    {"player_spy", false, paintPlayerSpy},
    {"player_duelist", false, paintPlayerDuelist},
    {"player_speedster", false, paintPlayerSpeedster},
    {"berserker", false, paintBerserker},
    {"ranger", false, paintRanger},
    {"charger", false, paintCharger},
    {"shieldbearer", false, paintShieldbearer},
    {"sentry", false, paintSentry},
    {"first_boss", true, paintWarden},
    {"second_boss", true, paintBulwark},
    {"third_boss", true, paintGyre},
};

// Paints each frame on a fresh Pen and appends the results in frame order, so that bodies[n] and
// gears[n] belong to frame n. writeFigureSheet relies on that.
PaintedFigure paintFigure(const FigureDesign& design) {
    PaintedFigure figure;
    figure.name = design.name;
    figure.boss = design.boss;
    const float span = design.boss ? FigureSheet::BOSS_SPAN : FigureSheet::FIGURE_SPAN;
    // The scale of the backward shift in bodyTransform, not of the drawing itself; boss painters
    // push their own.
    const float size = design.boss ? 2.4f : 1.0f;
    for (int frame = 0; frame < FigureSheet::FRAME_COUNT; frame++) {
        const Pose pose = poseOf(static_cast<Frame>(frame));
        Pen pen(span);
        // A creature fills a little more than its body, as its disc with the rim does.
        const float fill = design.boss ? 1.0f : 1.12f;
        pen.push(Affine::scaling(fill, fill));
        // Pushed inside the fill, so a point passes through the painter's own transforms, then the
        // pose, then the fill.
        pen.push(bodyTransform(pose, size));
        design.paint(pen, pose);
        pen.pop();
        pen.pop();
        // Works on pixels, so the outline is equally wide whatever the scaling. It has to come
        // before the canvases are moved out.
        pen.outline();
        figure.bodies.push_back(std::move(pen.body));
        figure.gears.push_back(std::move(pen.gear));
    }
    return figure;
}

// ---- Decorations, a tile each, seen from above ----

void paintTorch(Pen& pen) {
    pen.polygon(GEAR, {{-0.08f, 0.5f}, {0.08f, 0.5f}, {0.05f, 0.1f}, {-0.05f, 0.1f}},
                hex(kDarkSteel));
    pen.capsule(GEAR, {0, 0.12f}, {0, -0.1f}, 0.05f, hex(kWood));
    pen.ellipse(GEAR, {0, -0.18f}, 0.12f, 0.17f, hex(kFlame, 0.95f));
    pen.ellipse(GEAR, {0, -0.16f}, 0.06f, 0.09f, hex(kFlameCore));
}

void paintBrazier(Pen& pen) {
    for (int k = 0; k < 3; k++) {
        // Three legs a third of a turn apart, drawn first so that the bowl covers where they meet.
        const float a = static_cast<float>(k) * 2 * kPi / 3 + 0.5f;
        pen.capsule(GEAR, {0, 0}, Vec{std::cos(a), std::sin(a)} * 0.36f, 0.04f, hex(kDarkSteel));
    }
    pen.disc(GEAR, {0, 0}, 0.28f, hex(0x3A3A40));
    pen.disc(GEAR, {0, 0}, 0.22f, hex(0x7A2A10));
    pen.disc(GEAR, {0, 0}, 0.17f, hex(kFlame, 0.95f));
    pen.disc(GEAR, {0.02f, 0.02f}, 0.09f, hex(kFlameCore));
}

void paintBanner(Pen& pen) {
    pen.capsule(GEAR, {-0.3f, 0.42f}, {0.3f, 0.42f}, 0.035f, hex(kWood));
    pen.polygon(GEAR,
                {{-0.24f, 0.42f}, {0.24f, 0.42f}, {0.24f, -0.3f}, {0, -0.44f}, {-0.24f, -0.3f}},
                hex(0x8E1E2A));
    // The same outline drawn smaller in a lighter red, which leaves a darker border showing.
    pen.polygon(GEAR,
                {{-0.18f, 0.36f}, {0.18f, 0.36f}, {0.18f, -0.26f}, {0, -0.37f}, {-0.18f, -0.26f}},
                hex(0xA8283A));
    pen.polygon(GEAR, {{0, 0.2f}, {0.1f, 0.02f}, {0, -0.16f}, {-0.1f, 0.02f}}, hex(kGold));
}

void paintBones(Pen& pen) {
    pen.push(Affine::rotation({0, 0}, 0.6f));
    // Two bones crossed at 1.3 radians, the pair turned by a further 0.6. The skull follows after
    // both pops and stays upright.
    for (float a : {0.0f, 1.3f}) {
        pen.push(Affine::rotation({0.05f, -0.05f}, a));
        pen.capsule(GEAR, {-0.2f, -0.05f}, {0.3f, -0.05f}, 0.035f, hex(kIvory));
        for (float x : {-0.2f, 0.3f}) {
            // Two knobs at each end, 0.03 to either side of the shaft at -0.05.
            pen.disc(GEAR, {x, -0.02f}, 0.045f, hex(kIvory));
            pen.disc(GEAR, {x, -0.08f}, 0.045f, hex(kIvory));
        }
        pen.pop();
    }
    pen.pop();
    pen.disc(GEAR, {-0.12f, 0.16f}, 0.15f, hex(0xE2D9BE));
    pen.disc(GEAR, {-0.17f, 0.18f}, 0.035f, hex(kEye));
    pen.disc(GEAR, {-0.07f, 0.18f}, 0.035f, hex(kEye));
}

void paintCrate(Pen& pen) {
    pen.polygon(GEAR, {{-0.36f, -0.36f}, {0.36f, -0.36f}, {0.36f, 0.36f}, {-0.36f, 0.36f}},
                hex(kDarkWood));
    pen.polygon(GEAR, {{-0.3f, -0.3f}, {0.3f, -0.3f}, {0.3f, 0.3f}, {-0.3f, 0.3f}}, hex(kWood));
    pen.capsule(GEAR, {-0.28f, -0.28f}, {0.28f, 0.28f}, 0.05f, hex(kDarkWood));
    pen.capsule(GEAR, {-0.28f, 0.28f}, {0.28f, -0.28f}, 0.05f, hex(kDarkWood));
}

void paintChains(Pen& pen) {
    for (float x : {-0.2f, 0.16f}) {
        for (int k = 0; k < 5; k++) {
            // Links lie 0.17 apart downwards, and the right-hand chain hangs 0.1 lower so that the
            // two do not line up.
            const float y = 0.44f - static_cast<float>(k) * 0.17f - (x > 0 ? 0.1f : 0.0f);
            // Even links are seen face on, as rings, and odd ones edge on, as short bars, which
            // makes them look threaded through one another.
            if (k % 2 == 0) {
                pen.arc(GEAR, {x, y}, 0.045f, 0.075f, 0, 2 * kPi, hex(0x8A8F98));
            } else {
                pen.capsule(GEAR, {x, y - 0.05f}, {x, y + 0.05f}, 0.025f, hex(0x6A6F78));
            }
        }
    }
}

void paintAnvil(Pen& pen) {
    pen.polygon(GEAR, {{-0.14f, -0.3f}, {0.14f, -0.3f}, {0.1f, 0.2f}, {-0.1f, 0.2f}},
                hex(0x2A2C32));
    pen.polygon(GEAR, {{-0.34f, 0.06f}, {0.24f, 0.06f}, {0.24f, 0.26f}, {-0.34f, 0.26f}},
                hex(0x50545E));
    pen.polygon(GEAR, {{0.24f, 0.06f}, {0.44f, 0.16f}, {0.24f, 0.26f}}, hex(0x50545E));
    pen.capsule(GEAR, {-0.3f, 0.22f}, {0.22f, 0.22f}, 0.02f, hex(0x9AA0AA));
}

void paintLava(Pen& pen) {
    pen.ellipse(GEAR, {0, 0}, 0.44f, 0.3f, hex(0x3A1208));
    // The hotter ellipses shrink and shift to the right, so the glow lies off centre.
    pen.ellipse(GEAR, {0.02f, 0}, 0.36f, 0.22f, hex(0xC8400E));
    pen.ellipse(GEAR, {0.06f, 0.02f}, 0.22f, 0.12f, hex(0xFF8A1E));
    pen.ellipse(GEAR, {0.08f, 0.03f}, 0.1f, 0.05f, hex(kFlameCore));
}

void paintCandles(Pen& pen) {
    const Vec places[] = {{-0.18f, -0.1f}, {0.14f, -0.16f}, {0.0f, 0.16f}};
    for (Vec p : places) {
        pen.disc(GEAR, p, 0.09f, hex(0xEEE6D0));
        pen.disc(GEAR, p, 0.05f, hex(0xFFF6E0));
        pen.ellipse(GEAR, p + Vec{0, 0.02f}, 0.03f, 0.05f, hex(kFlame));
    }
    pen.ellipse(GEAR, {0.2f, 0.2f}, 0.08f, 0.04f, hex(0xEEE6D0, 0.8f));
}

// Decorations draw on GEAR alone, because writeFigureSheet stores just that canvas. A shape put on
// the body would leave nothing but its outline.
struct DecorationDesign {
    const char* name;
    void (*paint)(Pen&);
};
const DecorationDesign DECORATIONS[] = {
    {"torch", paintTorch}, {"brazier", paintBrazier}, {"banner", paintBanner},
    {"bones", paintBones}, {"crate", paintCrate},     {"chains", paintChains},
    {"anvil", paintAnvil}, {"lava", paintLava},       {"candles", paintCandles},
};

// A soft round light, white, brightest in the middle.
RgbaCanvas paintGlow(int size) {
    RgbaCanvas glow(size, size);
    const float half = static_cast<float>(size) / 2;
    for (int y = 0; y < size; y++) {
        for (int x = 0; x < size; x++) {
            const float dx = (static_cast<float>(x) + 0.5f - half) / half;
            const float dy = (static_cast<float>(y) + 0.5f - half) / half;
            const float d = std::min(1.0f, std::sqrt(dx * dx + dy * dy));
            // Squaring makes the light fade quickly near the middle and gently at the rim: half
            // way out it is 0.25. It reaches 0 at the edge of the circle, and the clamp on d keeps
            // the corners at 0 too.
            const float fall = (1 - d) * (1 - d);
            glow.at(x, y) = {1, 1, 1, fall};
        }
    }
    return glow;
}

// Places pictures left to right in rows of the atlas, a row as tall as its tallest picture.
class Shelf {
  public:
    // Keeps a reference, so the atlas must outlive the shelf.
    explicit Shelf(RgbaCanvas& atlas) : atlas_(atlas) {}

    // Copies the picture to the next free spot and returns where it lies. The picture may not be
    // wider than the atlas, since the wrap below can do no more than start at x = 0.
    AtlasRegion place(const std::string& name, const RgbaCanvas& picture) {
        if (x_ + picture.width() > atlas_.width()) {
            x_ = 0;
            y_ += rowHeight_;
            rowHeight_ = 0;
        }
        for (int y = 0; y < picture.height(); y++) {
            for (int x = 0; x < picture.width(); x++) {
                // Rows beyond the bottom are skipped, while the position still advances. That way
                // usedHeight() tells how much room the pictures would have needed.
                if (y_ + y < atlas_.height()) {
                    atlas_.at(x_ + x, y_ + y) = picture.at(x, y);
                }
            }
        }
        const float w = static_cast<float>(atlas_.width());
        const float h = static_cast<float>(atlas_.height());
        // Edges as fractions of the atlas, left, right, bottom, top, with the vertical ones
        // counted upwards. A 64 by 64 picture at x 128, y 0 in an atlas of 2048 by 1024 gives
        // 0.0625, 0.09375, 0.9375 and 1.
        AtlasRegion region{name, static_cast<float>(x_) / w,
                           static_cast<float>(x_ + picture.width()) / w,
                           1.0f - static_cast<float>(y_ + picture.height()) / h,
                           1.0f - static_cast<float>(y_) / h};
        x_ += picture.width();
        rowHeight_ = std::max(rowHeight_, picture.height());
        return region;
    }
    // Starts a new row, so that pictures of another size do not share one.
    void newRow() {
        // Does nothing at the start of a row, so calling it twice leaves no gap.
        if (x_ > 0) {
            x_ = 0;
            y_ += rowHeight_;
            rowHeight_ = 0;
        }
    }
    // Can exceed the height of the atlas, which is how the caller notices an overflow.
    int usedHeight() const { return y_ + rowHeight_; }

  private:
    RgbaCanvas& atlas_;
    // The top left corner for the next picture, in pixels counted from the top of the atlas.
    int x_ = 0;
    int y_ = 0;
    int rowHeight_ = 0;
};

// Cuts both pictures of a frame (drawn centred in squares of one size) down to the smallest
// rectangle about the centre that holds everything either shows, so that drawing them fills no
// clear pixels it need not.
void cropAboutCentre(RgbaCanvas& body, RgbaCanvas& gear) {
    // Both pictures must be squares of this size, and the size must be even. With 101 the centre
    // is 50, the last column asks for a half width of 51, and the copy would start at column -1.
    const int size = body.width();
    const int centre = size / 2;
    // Starting at 1 gives a blank frame a picture of 2 by 2 pixels and not an empty one.
    int halfWidth = 1, halfHeight = 1;
    for (int y = 0; y < size; y++) {
        for (int x = 0; x < size; x++) {
            // Alpha below half a step of 8 bits rounds to 0, so such pixels count as clear.
            if (body.at(x, y).a > 0.5f / 255.0f || gear.at(x, y).a > 0.5f / 255.0f) {
                // The further side sets the width for both. With size 100, pixels from column 10
                // to 80 give the larger of 50 - 10 = 40 and 81 - 50 = 31, hence 80 columns. The
                // figure's origin thus stays in the middle of the picture.
                halfWidth = std::max({halfWidth, centre - x, x + 1 - centre});
                halfHeight = std::max({halfHeight, centre - y, y + 1 - centre});
            }
        }
    }
    // One size for both, so that the gear still fits over the body when they are drawn on the same
    // centre.
    for (RgbaCanvas* picture : {&body, &gear}) {
        RgbaCanvas cropped(2 * halfWidth, 2 * halfHeight);
        for (int y = 0; y < cropped.height(); y++) {
            for (int x = 0; x < cropped.width(); x++) {
                cropped.at(x, y) = picture->at(centre - halfWidth + x, centre - halfHeight + y);
            }
        }
        *picture = std::move(cropped);
    }
}

}  // namespace

// Returns the figures in the order of the table, with their frames at full size; cropping is left
// to writeFigureSheet.
std::vector<PaintedFigure> paintFigures() {
    std::vector<PaintedFigure> figures;
    for (const FigureDesign& design : FIGURES) {
        figures.push_back(paintFigure(design));
    }
    return figures;
}

void writeFigureSheet(ResourceWriter& writer) {
    RgbaCanvas atlas(kAtlasWidth, kAtlasHeight);
    Shelf shelf(atlas);
    std::vector<AtlasRegion> regions;
    const std::vector<PaintedFigure> figures = paintFigures();
    // Two passes, ordinary figures before bosses, so that the tall boss pictures do not share rows
    // with small ones and waste the space above or below them.
    for (bool boss : {false, true}) {
        shelf.newRow();
        for (const PaintedFigure& figure : figures) {
            if (figure.boss != boss) {
                continue;
            }
            for (int frame = 0; frame < FigureSheet::FRAME_COUNT; frame++) {
                const auto f = static_cast<Frame>(frame);
                // Copies, because the crop changes its arguments and the painted figures are
                // const.
                RgbaCanvas body = figure.bodies[static_cast<size_t>(frame)];
                RgbaCanvas gear = figure.gears[static_cast<size_t>(frame)];
                cropAboutCentre(body, gear);
                // Region and pixels are made in the same call, so a name cannot end up with the
                // place of another picture.
                regions.push_back(shelf.place(FigureSheet::entryName(figure.name, f, false), body));
                regions.push_back(shelf.place(FigureSheet::entryName(figure.name, f, true), gear));
            }
        }
    }
    shelf.newRow();
    for (const DecorationDesign& design : DECORATIONS) {
        // Decorations span one tile and are not cropped, so their pictures keep the full tile and
        // whatever reaches past it is cut.
        Pen pen(1.0f);
        design.paint(pen);
        pen.outline();
        regions.push_back(shelf.place(std::string("decor.") + design.name, pen.gear));
    }
    regions.push_back(shelf.place("glow", paintGlow(kPixelsPerTile)));
    // Compares the rows needed with those there are. This prints a message and goes on: the sheet
    // is still written, without the rows that place() skipped.
    if (shelf.usedHeight() > kAtlasHeight) {
        std::fprintf(stderr, "The figures do not fit their atlas (%d rows of %d)\n",
                     shelf.usedHeight(), kAtlasHeight);
    }
    TextureSettings settings;
    writer.writeTexture(FigureSheet::TEXTURE, "textures/figures.png", atlas, settings);
    // The regions are fractions of this very texture, so the two must be written from the same
    // run.
    writer.writeAtlas(FigureSheet::ATLAS, FigureSheet::TEXTURE, regions);
}
