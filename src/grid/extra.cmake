# grid-demo: the grid on generated data (bands, grouping, an expanded detail view), for looking at it.
if(VELLUMIX_GUI)
  add_executable(grid-demo ${CMAKE_CURRENT_SOURCE_DIR}/demo/main.cpp)
  target_link_libraries(grid-demo PRIVATE vellumix_grid_ui)
endif()
