# Every fuzz target, as NAME=LIBRARY: the entry point fuzz/NAME.cpp, the
# library it exercises, and its seeds in fuzz/corpus/NAME/. The libFuzzer
# build (fuzz/CMakeLists.txt) and the corpus replay of the ordinary test
# build (tests/fuzz_replay.cmake) both take their targets from here.
set(ZELVAR_FUZZ_TARGETS
  fuzz_number=zelvar_core
  fuzz_decimal=zelvar_core
  fuzz_color_file=zelvar_core
  fuzz_cli_args=zelvar_cli
  fuzz_view_text=zelvar_cli
  fuzz_png_view=zelvar_canvas)
