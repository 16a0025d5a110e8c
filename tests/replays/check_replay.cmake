# Plays one replay headless and compares its state hash with the one recorded
# in hashes.txt. Run by ctest with -DEXE=... -DREPLAY=... -DHASHES=...
get_filename_component(name ${REPLAY} NAME)
file(STRINGS ${HASHES} lines REGEX "^${name} ")
if(NOT lines)
  message(FATAL_ERROR "${name} has no expected hash in ${HASHES} (scripts/rehash-replays.sh records them)")
endif()
list(GET lines 0 line)
string(REGEX REPLACE "^[^ ]+ +([0-9a-f]+).*$" "\\1" expected "${line}")
execute_process(COMMAND ${EXE} --headless --replay ${REPLAY} --per-level --hash
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${name}: exit ${status}: ${err}")
endif()
string(REGEX MATCH "\"hash\":\"([0-9a-f]+)\"" found "${out}")
set(actual ${CMAKE_MATCH_1})
if(NOT actual STREQUAL expected)
  message(FATAL_ERROR "${name}: the game played differently: hash ${actual}, recorded ${expected}.\n"
    "If the change to the simulation is meant, record the new hashes with scripts/rehash-replays.sh "
    "and commit them with it.\n${out}")
endif()
message(STATUS "${name}: ${actual}\n${out}")
