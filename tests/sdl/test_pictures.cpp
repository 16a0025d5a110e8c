// Pictures reach the SVG rasteriser only when they are the ones the game was
// built with (unless the check is off, for a developer's asset folder).
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <fstream>

#include "runtime/sdl/raster.h"
#include "runtime/sha256.h"
#include "support/temp_dir.h"

namespace eg {
namespace {

TEST(PictureCheckTest, OnlyPicturesWithTheBuiltInHashAreRasterised) {
  test::TempDir dir;
  const std::string svg =
      "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
      "<rect width='10' height='10' fill='red'/></svg>";
  const auto path = dir.path() / "spr_test.svg";
  std::ofstream(path) << svg;
  const struct {
    const char* name;
    std::optional<std::string> sha256;
    bool drawn;
  } cases[] = {{"no check", std::nullopt, true},
               {"matching", sha256Hex(svg), true},
               {"not shipped", "", false},
               {"changed", sha256Hex(svg + " "), false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RasterJob job;
    job.index = 0;
    job.path = path.string();
    job.width = job.height = 10;
    job.sha256 = c.sha256;
    RasterResult r = rasterisePicture(job);
    EXPECT_EQ(!r.missing, c.drawn);
    EXPECT_EQ(r.surface != nullptr, c.drawn);
    EXPECT_EQ(r.warnings.size(), c.drawn ? 0u : 1u);
    if (r.surface) SDL_FreeSurface(r.surface);
  }
}

}  // namespace
}  // namespace eg
