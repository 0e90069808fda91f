# Compiler flags for every target. The flags that keep the arithmetic exact
# belong to the layers themselves (src/base/CMakeLists.txt) and travel with
# them to every target that links them.

add_compile_options(-Wall -Wextra)
if(ZELVAR_WERROR)
  add_compile_options(-Werror)
endif()

if(ZELVAR_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# g++ 12 reports -Wrestrict for ordinary std::string concatenation at -O3
# (GCC bug 105329, fixed in 13); it is a false alarm, not a project fault.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  add_compile_options(-Wno-restrict)
endif()
