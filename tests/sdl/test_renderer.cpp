// The desktop renderer draws a scaled picture from a copy it scaled once and
// kept; what reaches the screen must be what SDL draws when it scales the
// picture itself, also after the pictures were made again.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "runtime/registry.h"
#include "runtime/sdl/raster.h"
#include "runtime/sdl/renderer.h"
#include "runtime/window/ad_placeholder.h"
#include "support/temp_dir.h"

namespace eg {
namespace {

// Four sub-images, each a differently coloured shape with soft edges.
const char* const kStrip =
    "<svg xmlns='http://www.w3.org/2000/svg' width='160' height='30' viewBox='0 0 160 30'>"
    "<circle cx='20' cy='15' r='13' fill='#d04020'/>"
    "<rect x='44' y='4' width='32' height='22' rx='6' fill='#2080d0' fill-opacity='0.7'/>"
    "<circle cx='100' cy='15' r='9' fill='#30c050' stroke='#102010' stroke-width='3'/>"
    "<path d='M122 28 L140 2 L158 28 Z' fill='#e0c030'/></svg>";
// The same size, other shapes.
const char* const kOtherStrip =
    "<svg xmlns='http://www.w3.org/2000/svg' width='160' height='30' viewBox='0 0 160 30'>"
    "<rect x='2' y='2' width='36' height='26' fill='#6030a0'/>"
    "<circle cx='60' cy='15' r='14' fill='#f0f0f0'/>"
    "<rect x='84' y='10' width='32' height='10' fill='#a02020'/>"
    "<circle cx='140' cy='15' r='6' fill='#202020'/></svg>";

struct Target {
  explicit Target(int height)
      : surface(SDL_CreateRGBSurfaceWithFormat(0, 1136, height, 32, SDL_PIXELFORMAT_RGB888)),
        renderer(SDL_CreateSoftwareRenderer(surface)) {}
  SDL_Surface* surface;
  SDL_Renderer* renderer;
  ~Target() {
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }
  std::vector<Uint32> pixels() const {
    const auto* p = static_cast<const Uint32*>(surface->pixels);
    return {p, p + static_cast<std::size_t>(surface->w) * surface->h};
  }
};

// The test's pictures trusted and laid out for the target; with `direct`, the
// renderer blends into the target's pixels itself.
void ready(SdlRenderer& renderer, Target& target, bool direct) {
  if (direct) renderer.drawInto(target.surface);
  renderer.trustAnyPicture();
  renderer.updateLayout();
}

int largestDifference(const std::vector<Uint32>& a, const std::vector<Uint32>& b) {
  int most = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    for (int shift : {0, 8, 16})
      most = std::max(most, std::abs(static_cast<int>((a[i] >> shift) & 255) -
                                     static_cast<int>((b[i] >> shift) & 255)));
  return most;
}

// The same calls through plain SDL, which scales each picture as it draws it.
void drawBySdl(Target& t, const std::vector<SdlRenderer::TracedDraw>& calls, Colour clear,
               const Letterbox& box) {
  SDL_SetRenderDrawColor(t.renderer, 0, 0, 0, 255);
  SDL_RenderClear(t.renderer);
  SDL_SetRenderDrawColor(t.renderer, clear.r, clear.g, clear.b, 255);
  const int x = static_cast<int>(box.offsetX), y = static_cast<int>(box.offsetY);
  const SDL_Rect layout{x, y, static_cast<int>(std::lround(box.toPixelX(kScreenWidth))) - x,
                        static_cast<int>(std::lround(box.toPixelY(kScreenHeight))) - y};
  SDL_RenderFillRect(t.renderer, &layout);
  SDL_RenderSetClipRect(t.renderer, &layout);  // nothing spills into the bars
  for (const auto& d : calls) {
    if (!d.texture) {  // a picture of one colour, drawn as a blended fill
      SDL_SetRenderDrawBlendMode(t.renderer, SDL_BLENDMODE_BLEND);
      SDL_SetRenderDrawColor(t.renderer, d.r, d.g, d.b, d.a);
      SDL_RenderFillRectF(t.renderer, &d.dst);
      continue;
    }
    SDL_SetTextureBlendMode(d.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(d.texture, d.r, d.g, d.b);
    SDL_SetTextureAlphaMod(d.texture, d.a);
    ASSERT_TRUE(d.angle == 0 && d.flip == 0);
    SDL_RenderCopyF(t.renderer, d.texture, d.wholeTexture ? nullptr : &d.src, &d.dst);
  }
  SDL_RenderSetClipRect(t.renderer, nullptr);
  SDL_RenderFlush(t.renderer);
}

// Renders `commands` once, traced into `calls`, and gives the largest
// difference between that frame and plain SDL drawing the same calls.
int renderedAgainstSdl(SdlRenderer& renderer, Target& target,
                       const std::vector<DrawCommand>& commands, Colour clear,
                       std::vector<SdlRenderer::TracedDraw>& calls) {
  AdPlaceholder ads(false);
  renderer.traceInto(&calls);
  renderer.render(commands, 0, 0, clear, ads);
  renderer.traceInto(nullptr);
  SDL_RenderFlush(target.renderer);
  const std::vector<Uint32> ours = target.pixels();
  drawBySdl(target, calls, clear, renderer.letterbox());
  return largestDifference(ours, target.pixels());
}

// One sprite's picture in a temporary sprites folder.
void writePicture(const test::TempDir& dir, const std::string& name, const std::string& svg) {
  std::filesystem::create_directories(dir.path() / "sprites");
  std::ofstream(dir.path() / "sprites" / (name + ".svg")) << svg;
}

TEST(SdlRendererTest, ScaledPicturesLookAsSdlScalesThem) {
  test::TempDir dir;
  std::filesystem::create_directories(dir.path() / "sprites");
  std::ofstream(dir.path() / "sprites" / "spr_strip.svg") << kStrip;
  std::ofstream(dir.path() / "sprites" / "spr_other.svg") << kOtherStrip;
  Registry registry;
  registry.sprite({"spr_strip", 40, 30, 20, 15, {0, 0, 40, 30}, 4});
  registry.sprite({"spr_other", 40, 30, 20, 15, {0, 0, 40, 30}, 4});
  // Filling the window, and with bars above and below (drawn with a clip);
  // pictures drawn 1:1 blended by SDL, and by the renderer itself; scaled
  // to the nearest pixel (SDL's default) and smoothly (the window's), when
  // the renderer stretches them straight into the frame.
  struct Setup {
    int height;
    bool direct, smooth;
  };
  for (const auto& [height, direct, smooth] :
       {Setup{640, false, false}, Setup{640, true, false}, Setup{800, true, false},
        Setup{640, true, true}, Setup{800, true, true}}) {
    SCOPED_TRACE(testing::Message() << height << (direct ? " blended by the renderer" : "")
                                    << (smooth ? " smoothly scaled" : ""));
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, smooth ? "linear" : "nearest");
    Target target(height);
    ASSERT_NE(target.renderer, nullptr);
    SdlRenderer renderer(target.renderer, registry, dir.path().string());
    ready(renderer, target, direct);
    AdPlaceholder ads(false);
    const Colour clear{90, 120, 60};

    struct Case {
      const char* what;
      double scale;
      int subimage;
      double alpha;
      Colour tint;
    };
    const Case cases[] = {{"shrunk", 0.63, 0, 1, kWhite},
                          {"grown (drawn from the finer picture)", 1.9, 1, 1, kWhite},
                          {"faded and tinted", 0.8, 2, 0.5, {255, 160, 160}},
                          {"odd size", 1.13, 3, 1, kWhite}};
    // Twice over: the second time with the other picture at the same sizes,
    // after every texture was let go and made again.
    for (int round = 0; round < 2; ++round) {
      std::vector<DrawCommand> commands;
      double x = 60;
      for (const Case& c : cases) {
        for (double dy : {0.0, 0.37}) {  // at a whole and at a fractional spot
          DrawCommand d;
          d.sprite = round;
          d.subimage = c.subimage;
          d.x = x;
          d.y = 200 + dy * 300 + dy;
          d.xscale = d.yscale = c.scale;
          d.alpha = c.alpha;
          d.colour = c.tint;
          commands.push_back(d);
        }
        x += 140;
      }
      // Unscaled, and cut by the layout's edges.
      for (const auto& [ux, uy] : {std::pair{5.0, 300.0}, {1130.0, 20.0}, {700.5, 630.0}}) {
        DrawCommand d;
        d.sprite = round;
        d.subimage = 1;
        d.x = ux;
        d.y = uy;
        commands.push_back(d);
      }
      if (round == 1) renderer.dropTextures();
      // The first frame makes every picture (and, smoothly scaled, stretches
      // them straight into the frame); the second draws them again (from
      // the copies kept of those drawn at the same size twice).
      for (int frame = 0; frame < 2; ++frame) {
        std::vector<SdlRenderer::TracedDraw> calls;
        renderer.traceInto(&calls);
        renderer.render(commands, 0, 0, clear, ads);
        renderer.traceInto(nullptr);
        SDL_RenderFlush(target.renderer);
        const std::vector<Uint32> ours = target.pixels();
        ASSERT_EQ(calls.size(), commands.size());
        drawBySdl(target, calls, clear, renderer.letterbox());
        // SDL rounds its blending a level differently on its two paths.
        EXPECT_LE(largestDifference(ours, target.pixels()), 2)
            << "round " << round << " frame " << frame;
        // Something was drawn: the shapes are not the clear colour everywhere.
        const Uint32 background = ours[0];
        EXPECT_GT(
            std::count_if(ours.begin(), ours.end(), [&](Uint32 p) { return p != background; }),
            2000);
      }
    }
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
}

// A frame with more scaled pictures than the kept copies' budget holds: the
// copies stay within it, and the pictures beyond it, scaled for their draw
// only, look the same as SDL scales them.
TEST(SdlRendererTest, ScaledPicturesBeyondTheBudgetAreScaledForTheirDrawOnly) {
  test::TempDir dir;
  writePicture(dir, "spr_strip", kStrip);
  Registry registry;
  registry.sprite({"spr_strip", 40, 30, 20, 15, {0, 0, 40, 30}, 4});
  Target target(640);
  ASSERT_NE(target.renderer, nullptr);
  SdlRenderer renderer(target.renderer, registry, dir.path().string());
  ready(renderer, target, true);
  AdPlaceholder ads(false);
  const Colour clear{40, 60, 90};
  // Twelve sizes side by side, largest first (so that later ones fit in the
  // scratch picture of an earlier one), some cut by the edges, none
  // overlapping: about 4.8 MB of copies, against a budget of 2.
  std::vector<DrawCommand> commands;
  double top = -140;  // the first row mostly above the view, the last in it
  for (int row = 0; row < 3; ++row) {
    double left = -30, tallest = 0;
    for (int col = 0; col < 4; ++col) {
      const int i = row * 4 + col;
      DrawCommand d;
      d.sprite = 0;
      d.subimage = i % 4;
      d.xscale = d.yscale = 9.6 - 0.1 * i;
      d.x = left + 20 * d.xscale;  // the sprite's origin is its middle
      d.y = top + 15 * d.yscale;
      left += 40 * d.xscale + 2;
      tallest = std::max(tallest, 30 * d.yscale);
      commands.push_back(d);
    }
    top += tallest + 2;
  }
  std::vector<SdlRenderer::TracedDraw> calls;
  renderer.render(commands, 0, 0, clear, ads);
  EXPECT_LE(renderer.scaledCopyBytes(), std::size_t{2} << 20);
  const int difference = renderedAgainstSdl(renderer, target, commands, clear, calls);
  EXPECT_LE(renderer.scaledCopyBytes(), std::size_t{2} << 20);
  EXPECT_GT(renderer.scaledCopyBytes(), std::size_t{1} << 20);  // the budget is used
  ASSERT_EQ(calls.size(), commands.size());
  EXPECT_LE(difference, 2);
}

// A long strip drawn enlarged comes in bands; drawn for the first time in a
// frame that waits for its pictures, it is there whole in that frame.
TEST(SdlRendererTest, ALongStripMadeInBandsIsWholeInItsFirstFrame) {
  test::TempDir dir;
  writePicture(
      dir, "spr_long",
      R"x(<svg xmlns="http://www.w3.org/2000/svg" width="1200" height="300" )x"
      R"x(viewBox="0 0 1200 300"><circle cx="150" cy="150" r="140" fill="#d04020"/>)x"
      R"x(<rect x="310" y="20" width="280" height="260" rx="40" fill="#2080d0"/>)x"
      R"x(<circle cx="750" cy="150" r="120" fill="#30c050" stroke="#102010" )x"
      R"x(stroke-width="20"/><path d="M910 290 L1050 10 L1190 290 Z" fill="#e0c030"/></svg>)x");
  Registry registry;
  registry.sprite({"spr_long", 300, 300, 150, 150, {0, 0, 300, 300}, 4});
  Target target(640);
  ASSERT_NE(target.renderer, nullptr);
  SdlRenderer renderer(target.renderer, registry, dir.path().string());
  ready(renderer, target, true);
  const Colour clear{40, 60, 90};
  std::vector<DrawCommand> commands;
  for (int i = 0; i < 4; ++i) {
    DrawCommand d;
    d.sprite = 0;
    d.subimage = i;
    d.x = 150 + i * 280;
    d.y = 320;
    // Enlarged: rasterised at 1.5 times the scale (1.3 rounded up to a
    // quarter), in bands.
    d.xscale = d.yscale = i == 0 ? 1.3 : 0.9;
    commands.push_back(d);
  }
  std::vector<SdlRenderer::TracedDraw> calls;
  const int difference = renderedAgainstSdl(renderer, target, commands, clear, calls);
  ASSERT_EQ(calls.size(), commands.size());
  int w = 0, h = 0;
  ASSERT_EQ(SDL_QueryTexture(calls[0].texture, nullptr, nullptr, &w, &h), 0);
  EXPECT_EQ(w, 1800);  // the whole strip, at 1.5 times the scale
  EXPECT_EQ(h, 450);
  EXPECT_LE(difference, 2);
}

// Larger than a screen's backdrop: made on the worker, in bands.
const char* const kField =
    R"x(<svg xmlns="http://www.w3.org/2000/svg" width="2400" height="1000" viewBox="0 0 2400 1000">)x"
    R"x(<defs><linearGradient id="g" x1="0%" y1="0%" x2="0%" y2="100%">)x"
    R"x(<stop offset="0" stop-color="#f3a7a0"/><stop offset="1" stop-color="#4f9a44"/>)x"
    R"x(</linearGradient></defs><rect width="2400" height="1000" fill="url(#g)"/>)x"
    R"x(<circle cx="600" cy="300" r="260" fill="#2060c0"/>)x"
    R"x(<path d="M0 900 Q1200 -200 2400 900 Z" fill="#e0c030" fill-opacity="0.6"/></svg>)x";

TEST(SdlRendererTest, ALargePictureMadeInBandsLooksAsWhenMadeWhole) {
  test::TempDir dir;
  std::filesystem::create_directories(dir.path() / "sprites");
  std::ofstream(dir.path() / "sprites" / "spr_field.svg") << kField;
  std::ofstream(dir.path() / "sprites" / "spr_other_field.svg") << kField;
  Registry registry;
  registry.sprite({"spr_field", 2400, 1000, 0, 0, {0, 0, 2400, 1000}, 1});
  registry.sprite({"spr_other_field", 2400, 1000, 0, 0, {0, 0, 2400, 1000}, 1});
  // As a texture, and (blending into the frame itself) held packed and
  // copied from its runs.
  for (bool direct : {false, true}) {
    SCOPED_TRACE(direct ? "packed" : "texture");
    Target target(640);
    SdlRenderer renderer(target.renderer, registry, dir.path().string());
    ready(renderer, target, direct);
    AdPlaceholder ads(false);
    const Colour clear{10, 20, 30};
    // Drawn at a fractional spot, partly off screen, once the worker has made
    // every band (it is not there before).
    const auto shown = [&](int sprite) {
      DrawCommand d;
      d.sprite = sprite;
      d.x = -700.5;
      d.y = -150;
      std::vector<SdlRenderer::TracedDraw> calls;
      renderer.traceInto(&calls);
      for (int i = 0; i < 500 && calls.empty(); ++i) {
        renderer.render({d}, 0, 0, clear, ads);
        if (calls.empty()) SDL_Delay(10);
      }
      renderer.traceInto(nullptr);
      SDL_RenderFlush(target.renderer);
      return calls;
    };

    // The whole picture at once, drawn at the same place by plain SDL.
    RasterJob job;
    job.path = (dir.path() / "sprites" / "spr_field.svg").string();
    job.width = 2400;
    job.height = 1000;
    RasterResult whole = rasterisePicture(job);
    ASSERT_NE(whole.surface, nullptr);
    SDL_Texture* t = SDL_CreateTexture(target.renderer, whole.pixelFormat, SDL_TEXTUREACCESS_STATIC,
                                       whole.surface->w, whole.surface->h);
    ASSERT_NE(t, nullptr);
    SDL_UpdateTexture(t, nullptr, whole.surface->pixels, whole.surface->pitch);
    SDL_FreeSurface(whole.surface);

    // First made in bands; then, after the other field took its place, made
    // again from its packed bands.
    for (const char* round : {"rasterised", "unpacked"}) {
      SCOPED_TRACE(round);
      const std::vector<SdlRenderer::TracedDraw> calls = shown(0);
      ASSERT_EQ(calls.size(), 1u);
      const std::vector<Uint32> ours = target.pixels();
      SdlRenderer::TracedDraw plain = calls[0];
      plain.texture = t;
      drawBySdl(target, {plain}, clear, renderer.letterbox());
      EXPECT_LE(largestDifference(ours, target.pixels()), 8);
      EXPECT_NE(ours[0], ours[ours.size() / 2]);  // a picture, not one colour
      ASSERT_EQ(shown(1).size(), 1u);             // one field at a time: the first is let go
    }
    SDL_DestroyTexture(t);
  }
}

TEST(SdlRendererTest, InAWindowFirstDrawsComeFromTheWorkerAndABackdropHoldsTheFrame) {
  test::TempDir dir;
  std::filesystem::create_directories(dir.path() / "sprites");
  std::ofstream(dir.path() / "sprites" / "spr_strip.svg") << kStrip;
  std::ofstream(dir.path() / "sprites" / "spr_back.svg") << kField;
  Registry registry;
  registry.sprite({"spr_strip", 40, 30, 20, 15, {0, 0, 40, 30}, 4});
  registry.sprite({"spr_back", 1136, 640, 0, 0, {0, 0, 1136, 640}, 1});  // a screen's backdrop
  Target target(640);
  SdlRenderer renderer(target.renderer, registry, dir.path().string());
  ready(renderer, target, false);
  renderer.waitForPictures(false);
  AdPlaceholder ads(false);
  DrawCommand back, small;
  back.sprite = 1;
  small.sprite = 0;
  small.x = small.y = 300;
  const std::vector<DrawCommand> commands{back, small};
  bool whole = false;
  for (int i = 0; i < 500 && !whole; ++i) {
    std::vector<SdlRenderer::TracedDraw> calls;
    renderer.traceInto(&calls);
    renderer.render(commands, 0, 0, kBlack, ads);
    renderer.traceInto(nullptr);
    // Whatever was ready is drawn; the frame is complete when the backdrop is.
    const bool backdrop =
        std::any_of(calls.begin(), calls.end(), [](const auto& c) { return c.dst.w == 1136; });
    EXPECT_EQ(renderer.complete(), backdrop) << "frame " << i;
    whole = calls.size() == 2;
    if (!whole) SDL_Delay(5);
  }
  EXPECT_TRUE(whole);
  EXPECT_TRUE(renderer.complete());
}

TEST(SdlRendererTest, TheClearIsLeftOutOnlyUnderAPictureThatCoversTheView) {
  test::TempDir dir;
  std::filesystem::create_directories(dir.path() / "sprites");
  std::ofstream(dir.path() / "sprites" / "spr_back.svg")
      << R"x(<svg xmlns="http://www.w3.org/2000/svg" width="1136" height="640" viewBox="0 0 1136 640">)x"
         R"x(<rect width="1136" height="640" fill="#c03020"/></svg>)x";
  Registry registry;
  registry.sprite({"spr_back", 1136, 640, 0, 0, {0, 0, 1136, 640}, 1});
  Target target(640);
  SdlRenderer renderer(target.renderer, registry, dir.path().string());
  ready(renderer, target, false);
  AdPlaceholder ads(false);
  const Colour clear{20, 200, 90};
  const auto frame = [&](double x, double alpha) {
    DrawCommand d;
    d.sprite = 0;
    d.x = x;
    d.alpha = alpha;
    renderer.render({d}, 0, 0, clear, ads);
    SDL_RenderFlush(target.renderer);
    return target.pixels();
  };
  const Uint32 red = 0xc03020, green = 0x14c85a;
  const struct {
    const char* what;
    double x, alpha;
    Uint32 left;  // the leftmost column's colour
  } cases[] = {{"covering", 0, 1, red},
               {"moved right: the clear shows at the left", 10.5, 1, green},
               {"covering again", 0, 1, red},
               {"faded: drawn over the clear", 0, 0.5, 0x6a7c3d}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<Uint32> px = frame(c.x, c.alpha);
    for (int y : {0, 320, 639}) {
      const Uint32 left = px[static_cast<std::size_t>(y) * 1136] & 0xffffff;
      for (int shift : {0, 8, 16})
        EXPECT_NEAR(static_cast<int>((left >> shift) & 255),
                    static_cast<int>((c.left >> shift) & 255), 2);
    }
    EXPECT_EQ(px[1135] & 0xffffff, c.alpha == 1 ? red : px[1135] & 0xffffff);
  }
}

// A kill's pop-up is a text drawn larger, tinted and fading, over a
// see-through dimmer of one colour: the renderer keeps the text stretched
// and blends both itself; the frame must be what SDL draws.
TEST(SdlRendererTest, PopUpTextsAndOneColourPicturesLookAsSdlDrawsThem) {
  test::TempDir dir;
  writePicture(dir, "spr_dim",
               "<svg xmlns='http://www.w3.org/2000/svg' width='400' height='300' "
               "viewBox='0 0 400 300'><rect width='400' height='300' fill='#0c0a14' "
               "opacity='0.6'/></svg>");
  Registry registry;
  registry.sprite({"spr_dim", 400, 300, 0, 0, {0, 0, 400, 300}, 1});
  registry.font({"big", 40, true, false});
  Target target(640);
  SdlRenderer renderer(target.renderer, registry, dir.path().string());
  std::string error;
  ASSERT_TRUE(renderer.init(error)) << error;
  ready(renderer, target, true);
  std::vector<DrawCommand> commands;
  for (const double x : {50.0, 900.5}) {  // the second one cut by the view's edge
    DrawCommand d;
    d.sprite = 0;
    d.x = x;
    d.y = 200;
    commands.push_back(d);
  }
  const struct {
    double x, y, scale, alpha;
    Colour colour;
  } texts[] = {{200, 300, 1.3, 1, {255, 215, 0}},
               {202, 302, 1.3, 0.6, {0, 0, 0}},
               {600, 150, 1.55, 0.35, {255, 120, 80}},
               {1100, 400, 1.3, 1, {255, 240, 160}},
               {500, 640, 0.8, 1, kWhite}};
  for (const auto& t : texts) {
    DrawCommand d;
    d.type = DrawCommand::Type::Text;
    d.layer = Layer::Screen;
    d.text = "+300";
    d.x = t.x;
    d.y = t.y;
    d.xscale = d.yscale = t.scale;
    d.alpha = t.alpha;
    d.colour = t.colour;
    commands.push_back(d);
  }
  AdPlaceholder ads(false);
  const Colour clear{200, 190, 120};
  renderer.render(commands, 0, 0, clear, ads);  // first sight: every picture made
  std::vector<SdlRenderer::TracedDraw> calls;
  EXPECT_LE(renderedAgainstSdl(renderer, target, commands, clear, calls), 2);
  ASSERT_EQ(calls.size(), commands.size());
  EXPECT_EQ(calls[0].texture, nullptr);  // the dimmer is held as its one pixel
  // The pop-ups were drawn: gold where the first one stands.
  const std::vector<Uint32> ours = [&] {
    renderer.render(commands, 0, 0, clear, ads);
    SDL_RenderFlush(target.renderer);
    return target.pixels();
  }();
  EXPECT_GT(
      std::count_if(ours.begin(), ours.end(), [](Uint32 p) { return (p & 0xffffff) == 0xffd700; }),
      50);
}

// A renderer with one font, drawing straight into a window-sized target, and
// the texts it is given.
class SdlRendererTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registry.font({"big", 40, true, false});
    std::string error;
    ASSERT_TRUE(renderer.init(error)) << error;
    ready(renderer, target, true);
  }
  static DrawCommand text(std::string_view s) {
    DrawCommand d;
    d.type = DrawCommand::Type::Text;
    d.layer = Layer::Screen;
    d.text = s;
    return d;
  }
  test::TempDir dir;
  Registry registry;
  Target target{640};
  SdlRenderer renderer{target.renderer, registry, dir.path().string()};
  AdPlaceholder ads{false};
};

// A text drawn fading is a picture of its own for every alpha it passes
// through; however many a frame draws, they must not push a steady text (the
// HUD) out, to be made again in every frame.
TEST_F(SdlRendererTextTest, TextsDrawnFadingLeaveTheSteadyTextsKept) {
  const auto fading = [](std::string_view s, double alpha) {
    DrawCommand d = text(s);
    d.colour = Colour{250, 220, 60};
    d.alpha = alpha;
    return d;
  };
  renderer.render({fading("LEVEL COMPLETE", 1)}, 0, 0, kBlack, ads);
  ASSERT_EQ(renderer.textsMade(), 1u);
  // Each frame, after the steady text, forty fading ones (a level's kill
  // feedback): about 2 MB of pictures, more than the texts' budget holds.
  std::vector<std::string> feedback;
  for (int i = 1; i <= 40; ++i)
    feedback.push_back("+" + std::to_string(i * 300) + " x" + std::to_string(i));
  const int frames = 4;
  for (int f = 0; f < frames; ++f) {
    std::vector<DrawCommand> frame{fading("LEVEL COMPLETE", 1)};
    for (const std::string& s : feedback) frame.push_back(fading(s, (100 - f) / 255.0));
    renderer.render(frame, 0, 0, kBlack, ads);
  }
  EXPECT_EQ(renderer.textsMade(), 1u + 40u * frames);
}

// The window's notice line is made from a string that changes (a notice, a
// replay's speed) and goes: what the renderer draws and later compares must
// be its own copy of the characters.
TEST_F(SdlRendererTextTest, TheOverlayLineKeepsItsTextAfterItsStringIsGone) {
  const auto line = [](std::string_view s) {
    DrawCommand d = text(s);
    d.x = 40, d.y = 300;
    return d;
  };
  const std::string kept = "bug report saved: eightgrounds-bug-20270103.egr";
  renderer.setOverlay({line(kept)});
  renderer.render({}, 0, 0, kBlack, ads);
  const std::vector<Uint32> expected = target.pixels();

  auto gone = std::make_unique<std::string>(kept);
  renderer.setOverlay({line(*gone)});
  gone.reset();
  // Another string of the same size now, where the freed one may have been.
  auto other = std::make_unique<std::string>(kept.size(), '#');
  renderer.render({}, 0, 0, kBlack, ads);
  EXPECT_EQ(largestDifference(target.pixels(), expected), 0);
  // The next line compares with the one shown last, from its own copy too.
  auto next = std::make_unique<std::string>("REPLAY 4x  Space pauses");
  renderer.setOverlay({line(*next)});
  next.reset();
  renderer.render({}, 0, 0, kBlack, ads);
  renderer.setOverlay({line("REPLAY 2x  Space pauses")});
  renderer.render({}, 0, 0, kBlack, ads);
}

}  // namespace
}  // namespace eg
