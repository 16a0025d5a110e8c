# Writes the SHA-256 of every shipped picture into a header, so that the game
# draws only the pictures it was built with: cmake -DDIR=... -DOUT=... -P this.
file(GLOB pictures "${DIR}/*.svg")
list(SORT pictures)
set(rows "")
foreach(p ${pictures})
  get_filename_component(name "${p}" NAME_WE)
  file(SHA256 "${p}" hash)
  string(APPEND rows "    {\"${name}\", \"${hash}\"},\n")
endforeach()
file(WRITE "${OUT}.new" "// Generated from assets/sprites by cmake/picture_hashes.cmake.
#pragma once
namespace eg {
struct ShippedPicture {
  const char* name;
  const char* sha256;
};
// Sorted by name.
inline constexpr ShippedPicture kShippedPictures[] = {
${rows}};
}  // namespace eg
")
file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.new")
