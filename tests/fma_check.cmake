# No fused multiply-add in the rendering core: every pixel depends on each
# product being rounded on its own, and the compiler may fuse a*b + c (g++
# does so by default, even across separate vector intrinsics) unless told
# not to. This test disassembles every object file of the layers that compute
# (the kernels, the core, the canvas) and fails
# if any fused multiply-add instruction appears.
find_program(ZELVAR_OBJDUMP NAMES objdump ${CMAKE_OBJDUMP})
if(ZELVAR_OBJDUMP AND CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64|amd64")
  add_test(NAME fma_check
    COMMAND ${CMAKE_COMMAND}
      -DOBJDUMP=${ZELVAR_OBJDUMP}
      "-DOBJECTS=$<JOIN:$<TARGET_OBJECTS:zelvar_kernels>,|>|$<JOIN:$<TARGET_OBJECTS:zelvar_core>,|>|$<JOIN:$<TARGET_OBJECTS:zelvar_canvas>,|>"
      -P ${CMAKE_CURRENT_SOURCE_DIR}/fma/check_objects.cmake)
endif()
