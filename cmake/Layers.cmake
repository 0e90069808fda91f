# The source layers and the rule that keeps them layered.
#
# Each folder of src/ is one library that links only the layers below it:
#
#   base  <-  canvas  <-  core/kernels  <-  core  <-  cli, ui  <-  app
#
# zelvar_layer(TARGET FOLDER ALLOWED...) makes the build of TARGET check,
# before anything is compiled, that every `#include "x/..."` in its listed
# sources and headers names
# FOLDER itself or one of ALLOWED; an include that climbs a layer fails the
# build with the file and the include named.
set(ZELVAR_LAYER_CHECK ${CMAKE_CURRENT_LIST_DIR}/check_layer_includes.cmake)

function(zelvar_layer target folder)
  set(allowed ${folder} ${ARGN})
  get_target_property(sources ${target} SOURCES)
  set(files "")
  foreach(f IN LISTS sources)
    if(f MATCHES "\\.(h|cpp)$")
      get_filename_component(abs ${f} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
      list(APPEND files ${abs})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES files)
  string(REPLACE ";" "|" files_arg "${files}")
  string(REPLACE ";" "|" allowed_arg "${allowed}")
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.layer_ok)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DFILES=${files_arg} -DALLOWED=${allowed_arg}
            -DSOURCE_ROOT=${PROJECT_SOURCE_DIR}/src -DSTAMP=${stamp} -P ${ZELVAR_LAYER_CHECK}
    DEPENDS ${files} ${ZELVAR_LAYER_CHECK}
    COMMENT "Checking the includes of ${folder}"
    VERBATIM)
  add_custom_target(${target}_layer_check DEPENDS ${stamp})
  add_dependencies(${target} ${target}_layer_check)
endfunction()
