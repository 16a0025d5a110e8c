#pragma once
// The board page the server serves at /board: today's best runs, the last
// seven days to pick from, and a link from each run into the game page's
// replay viewer. Names are set as text, never as markup.
#include <string_view>

namespace eg::server {

std::string_view boardHtml();
std::string_view boardJs();
std::string_view boardCss();

}  // namespace eg::server
