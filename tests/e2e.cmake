# End-to-end test: the built window driven as a user drives it, on a private
# Xvfb display with openbox, its saved pictures compared with zelvar-render.
# Run it alone with: ctest --test-dir BUILD -L e2e --output-on-failure
# Screenshots: $ZELVAR_E2E_LOG, or build/e2e-logs in the source tree.
# Without the X11 client library (Debian: libx11-dev) the test is left out,
# and configuring says so. Without its programs (Xvfb, openbox, xdotool,
# ImageMagick) it is skipped with the reason, except in CI, where it fails.
if(ZELVAR_BUILD_GUI AND TARGET zelvar AND TARGET zelvar-render)
  find_package(X11 QUIET)
endif()
if(ZELVAR_BUILD_GUI AND TARGET zelvar AND TARGET zelvar-render AND NOT X11_FOUND)
  message(STATUS "End-to-end test e2e_user_session left out: the X11 client library "
                 "(Debian: libx11-dev) was not found")
elseif(ZELVAR_BUILD_GUI AND TARGET zelvar AND TARGET zelvar-render)
  # Counts the bells on the test's display: every run ends with one beep.
  add_executable(e2e_bell_counter ${CMAKE_CURRENT_SOURCE_DIR}/e2e/bell_counter.cpp)
  target_link_libraries(e2e_bell_counter PRIVATE X11::X11)
  # The view a zoom box gives, for the drag the test makes in the window.
  add_executable(e2e_zoom_view ${CMAKE_CURRENT_SOURCE_DIR}/e2e/zoom_view.cpp)
  target_link_libraries(e2e_zoom_view PRIVATE zelvar_core)

  add_test(NAME e2e_user_session
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/user_session.sh
      --zelvar $<TARGET_FILE:zelvar>
      --render $<TARGET_FILE:zelvar-render>
      --colors ${PROJECT_SOURCE_DIR}/data/COLOR.DAT
      --bells $<TARGET_FILE:e2e_bell_counter>
      --zoom-view $<TARGET_FILE:e2e_zoom_view>)
  set_tests_properties(e2e_user_session PROPERTIES
    LABELS e2e
    SKIP_RETURN_CODE 77
    TIMEOUT 900)
endif()
