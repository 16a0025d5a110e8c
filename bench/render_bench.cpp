// Window benchmarks through the desktop backend, offscreen, with SDL's
// software renderer at 1136 x 640:
// - a busy hunt's draw list (ground 8: about 140 sprites, texts, the HUD)
//   rendered by the backend, and the same textures at the same places drawn
//   by a plain SDL loop (clear, then one copy per picture);
// - start-up to the first menu frame;
// - the worst frame of a level's start (from the tap on the ground button to
//   the end of the ready band), paced at 30 frames a second like a window;
// - the window figures' hunt (the built-in player, ground 8, three levels,
//   seed 7) drawn frame by frame, the running levels' frames timed.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "app/bot.h"
#include "app/cpu_watch.h"
#include "app/front_end.h"
#include "app/replay.h"
#include "app/save_dir.h"
#include "core/game.h"
#include "runtime/headless/headless_platform.h"
#include "runtime/save_writer.h"
#include "runtime/sdl/renderer.h"
#include "runtime/window/ad_placeholder.h"

namespace eg {
namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// An offscreen target with SDL's software renderer, scaling pictures
// smoothly as the window has it do.
struct Offscreen {
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  Offscreen() {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    surface = SDL_CreateRGBSurfaceWithFormat(0, 1136, 640, 32, SDL_PIXELFORMAT_RGB888);
    renderer = SDL_CreateSoftwareRenderer(surface);
  }
  ~Offscreen() {
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }
};

// The headless game with the built-in player, brought to a busy hunt.
struct Hunt {
  TempDir dir{"eg-render-bench"};
  HeadlessPlatform platform{"desktop", dir.path()};
  Game game;
  World world{gameRegistry(), platform, 2024};
  std::optional<Bot> bot;
  Hunt(int ground, bool busy) {
    startGame(world, game);
    game.state.diem_cup[0] = 7000000;
    BotOptions options;
    options.ground = ground;
    options.levels = 1 << 30;
    options.holdFire = busy;
    bot.emplace(world, options);
  }
  void play() {
    if (bot->done()) return;
    bot->play();
    platform.clear();
  }
};

void settle(SdlRenderer& r, const World& w, const AdPlaceholder& ads) {
  // Let the worker finish every picture, so that both loops draw them all.
  for (int i = 0; i < 400; ++i) {
    r.render(w, ads);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

struct RenderFixture {
  Offscreen target;
  Hunt hunt{8, true};
  AdPlaceholder ads{true};
  SdlRenderer renderer{target.renderer, gameRegistry(), EG_ASSET_DIR};
  bool ok = false;
  RenderFixture() {
    std::string error;
    ok = renderer.init(error);
    renderer.drawInto(target.surface);  // as in a window, whose surface it finds itself
    renderer.updateLayout();
    GameState& s = hunt.game.state;
    // Into the running level, then on until the field is full.
    for (int i = 0; i < 2000 && !(hunt.world.room().name == "room_level1" && s.ready_go == 1); ++i)
      hunt.play();
    for (int i = 0; i < 240; ++i) {
      s.gun = 5;
      s.ammo5 = 9000;
      s.level = 10;
      hunt.play();
    }
    settle(renderer, hunt.world, ads);
  }
};

RenderFixture& fixture() {
  static RenderFixture* f = new RenderFixture();  // kept for the whole run
  return *f;
}

void BM_RenderHunt(benchmark::State& state) {
  RenderFixture& f = fixture();
  if (!f.ok) return state.SkipWithError("no fonts");
  for (auto _ : state) f.renderer.render(f.hunt.world, f.ads);
  int sprites = 0, texts = 0;
  for (const DrawCommand& c : f.hunt.world.canvas().commands()) {
    sprites += c.type == DrawCommand::Type::Sprite;
    texts += c.type == DrawCommand::Type::Text;
  }
  state.counters["sprites"] = sprites;
  state.counters["texts"] = texts;
}
BENCHMARK(BM_RenderHunt)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same frame through plain SDL: clear, then every texture the backend
// drew, at the same place, blended as SDL draws a texture by default (when
// its pixels have alpha).
void BM_RenderPlainSdl(benchmark::State& state) {
  RenderFixture& f = fixture();
  if (!f.ok) return state.SkipWithError("no fonts");
  std::vector<SdlRenderer::TracedDraw> calls;
  f.renderer.traceInto(&calls);
  f.renderer.render(f.hunt.world, f.ads);
  f.renderer.traceInto(nullptr);
  SDL_Renderer* r = f.target.renderer;
  for (auto _ : state) {
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    for (const auto& d : calls) {
      if (!d.texture) {
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(r, d.r, d.g, d.b, d.a);
        SDL_RenderFillRectF(r, &d.dst);
        continue;
      }
      // SDL's default for a texture: blended when its pixels have alpha.
      Uint32 format = 0;
      SDL_QueryTexture(d.texture, &format, nullptr, nullptr, nullptr);
      SDL_SetTextureBlendMode(
          d.texture, SDL_ISPIXELFORMAT_ALPHA(format) ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
      SDL_SetTextureColorMod(d.texture, d.r, d.g, d.b);
      SDL_SetTextureAlphaMod(d.texture, d.a);
      SDL_RenderCopyExF(r, d.texture, d.wholeTexture ? nullptr : &d.src, &d.dst, d.angle, &d.pivot,
                        static_cast<SDL_RendererFlip>(d.flip));
    }
  }
  // The backend's own state for its textures comes back with its next frame.
  f.renderer.dropTextures();
  settle(f.renderer, f.hunt.world, f.ads);
  state.counters["calls"] = static_cast<double>(calls.size());
}
BENCHMARK(BM_RenderPlainSdl)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The hunt playing on (after the two above, which draw the same frame): each frame is new (pop-ups
// fade, creatures walk and turn), so pictures and texts made on the way count too. Only the drawing
// is timed.
void BM_RenderHuntPlaying(benchmark::State& state) {
  RenderFixture& f = fixture();
  if (!f.ok) return state.SkipWithError("no fonts");
  GameState& s = f.hunt.game.state;
  for (auto _ : state) {
    state.PauseTiming();
    s.gun = 5;
    s.ammo5 = 9000;
    f.hunt.play();
    state.ResumeTiming();
    f.renderer.render(f.hunt.world, f.ads);
  }
}
BENCHMARK(BM_RenderHuntPlaying)->Unit(benchmark::kMillisecond)->Iterations(600);

// From nothing to the first menu frame drawn: fonts, the game's start and
// the pictures the menu needs.
void BM_StartupToFirstMenuFrame(benchmark::State& state) {
  for (auto _ : state) {
    Offscreen target;
    SdlRenderer renderer(target.renderer, gameRegistry(), EG_ASSET_DIR);
    renderer.drawInto(target.surface);
    std::string error;
    if (!renderer.init(error)) return state.SkipWithError(error.c_str());
    renderer.updateLayout();
    TempDir dir("eg-startup-bench");
    HeadlessPlatform platform("desktop", dir.path());
    Game game;
    World world(gameRegistry(), platform, 1);
    startGame(world, game);
    AdPlaceholder ads(true);
    world.frame(FrameInput{});
    renderer.render(world, ads);
  }
}
BENCHMARK(BM_StartupToFirstMenuFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

// The worst frame (simulation and drawing) around a level's start and end,
// with the frames paced at 30 a second so the worker gets the time it has in
// a window. Starts from a renderer that has shown the menus only.
void BM_LevelStartWorstFrame(benchmark::State& state) {
  double worstStart = 0, worstEnd = 0;
  for (auto _ : state) {
    Offscreen target;
    SdlRenderer renderer(target.renderer, gameRegistry(), EG_ASSET_DIR);
    renderer.drawInto(target.surface);
    std::string error;
    if (!renderer.init(error)) return state.SkipWithError(error.c_str());
    renderer.updateLayout();
    renderer.waitForPictures(false);  // as in a window
    Hunt hunt(1, false);
    BackgroundSaveStore saves;  // as in a window
    hunt.platform.setSaveStore(&saves);
    AdPlaceholder ads(true);
    std::string room;
    int sinceStart = -1, sinceEnd = -1;
    auto next = Clock::now();
    for (int i = 0; i < 2400 && (sinceEnd < 0 || sinceEnd < 90); ++i) {
      const auto t0 = Clock::now();
      // A person looks at the menu a moment before playing; the built-in
      // player would tap on its second frame.
      if (i < 45)
        hunt.world.frame(FrameInput{});
      else
        hunt.play();
      const auto tr = Clock::now();
      renderer.render(hunt.world, ads);
      const double took = ms(Clock::now() - t0);
      if (took > 20 && std::getenv("EG_SLOW_FRAMES"))
        std::fprintf(stderr, "frame %d (%s): %.1f ms (simulation %.1f, drawing %.1f)\n", i,
                     hunt.world.room().name.c_str(), took, ms(tr - t0), ms(Clock::now() - tr));
      const std::string& now = hunt.world.room().name;
      const bool field =
          now.size() > 10 && now.rfind("room_level", 0) == 0 && now[10] >= '0' && now[10] <= '9';
      if (now != room && field) sinceStart = 0;
      room = now;
      if (sinceStart >= 0 && sinceStart < 100) worstStart = std::max(worstStart, took);
      if (sinceStart >= 0) ++sinceStart;
      if (sinceEnd < 0 && !hunt.bot->results().empty()) sinceEnd = 0;
      if (sinceEnd >= 0) {
        worstEnd = std::max(worstEnd, took);
        ++sinceEnd;
      }
      next += std::chrono::microseconds(33333);
      std::this_thread::sleep_until(next);
    }
  }
  state.counters["worst start ms"] = worstStart;
  state.counters["worst end ms"] = worstEnd;
}
BENCHMARK(BM_LevelStartWorstFrame)->Unit(benchmark::kMillisecond)->Iterations(2);

// The hunt of scripts/window_figures.sh, every frame drawn as the window
// draws it (pictures made in the background, as there), from the start to
// the built-in player's end. Only the drawing of a running level's frames
// is timed; "ms a frame" is their mean. Each repetition starts afresh.
void BM_RenderWindowHunt(benchmark::State& state) {
  double drawn = 0, frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Offscreen target;
    auto renderer = std::make_unique<SdlRenderer>(target.renderer, gameRegistry(), EG_ASSET_DIR);
    renderer->drawInto(target.surface);
    std::string error;
    if (!renderer->init(error)) return state.SkipWithError(error.c_str());
    renderer->updateLayout();
    renderer->waitForPictures(false);
    TempDir dir("eg-window-hunt");
    writeSaveFile(dir.path(), std::string("[save1]\ndiem1=7000000\ngold=50000\n"));
    HeadlessPlatform platform("desktop", dir.path());
    AppOptions options;
    options.seed = 7;
    options.autoplay = true;
    options.ground = 8;
    options.levels = 3;
    options.saveDir = dir.path();
    AdPlaceholder ads(true);
    FrontEnd fe(options, gameRegistry(), platform, ads);
    fe.start();
    for (int i = 0; i < 20000 && !fe.over() && !(fe.bot() && fe.bot()->done()); ++i) {
      fe.advance(kFrameSeconds);
      platform.clear();
      const bool running = levelRunning(fe.world());
      if (running) state.ResumeTiming();
      const auto t0 = Clock::now();
      renderer->render(fe.world(), ads);
      if (running) {
        drawn += ms(Clock::now() - t0);
        ++frames;
        state.PauseTiming();
      }
    }
    renderer.reset();
    state.ResumeTiming();
  }
  state.counters["running frames"] = frames / static_cast<double>(state.iterations());
  state.counters["ms a frame"] = frames > 0 ? drawn / frames : 0;
}
BENCHMARK(BM_RenderWindowHunt)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace eg
