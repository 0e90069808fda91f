# The fuzz corpora replayed as ordinary tests: each fuzz target's entry
# point is built with a small main (fuzz/replay_main.cpp) instead of
# libFuzzer, and runs once over every seed in fuzz/corpus/<target>/, so the
# checks inside the targets hold for the seeds in every build, not only in
# the clang fuzzing build.
include(${PROJECT_SOURCE_DIR}/fuzz/targets.cmake)
foreach(entry IN LISTS ZELVAR_FUZZ_TARGETS)
  string(REPLACE "=" ";" parts "${entry}")
  list(GET parts 0 target)
  list(GET parts 1 library)
  add_executable(${target}_replay
    ${PROJECT_SOURCE_DIR}/fuzz/${target}.cpp
    ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
  target_link_libraries(${target}_replay PRIVATE ${library})
  add_test(NAME ${target}_corpus_replay
    COMMAND ${target}_replay ${PROJECT_SOURCE_DIR}/fuzz/corpus/${target})
endforeach()
