# The command-line tool links this library for its catalog commands.
vellumix_tool_libs(vellumix_catalogs)

# Catalog templates: kept as text in templates/Databases/<Name>/, built into complete catalog
# folders (with their database) in program/Templates/Databases/<Name>/ by vellumix-tool.
set(VELLUMIX_TEMPLATES_SOURCE ${PROJECT_SOURCE_DIR}/templates)
set(VELLUMIX_TEMPLATES_OUT ${CMAKE_BINARY_DIR}/program/Templates/Databases)
file(GLOB template_dirs LIST_DIRECTORIES true CONFIGURE_DEPENDS ${VELLUMIX_TEMPLATES_SOURCE}/Databases/*)
set(template_stamps "")
foreach(dir ${template_dirs})
  if(NOT IS_DIRECTORY ${dir})
    continue()
  endif()
  get_filename_component(name ${dir} NAME)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*)
  string(MD5 key "${name}")
  set(stamp ${CMAKE_BINARY_DIR}/catalog-templates/${key}.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND vellumix-tool build-template ${dir} ${VELLUMIX_TEMPLATES_OUT}/${name}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${sources} ${CMAKE_CURRENT_SOURCE_DIR}/templatebuilder.cpp
    COMMENT "Building the catalog template ${name}"
    VERBATIM)
  list(APPEND template_stamps ${stamp})
endforeach()
add_custom_target(catalog-templates ALL DEPENDS ${template_stamps})

# demo-workspace: program/WorkSpace/ with demo catalogs made from the templates (records,
# pictures, detail rows, value lists, a guide each) and program/GlobalOrders/ with the order
# definition, the empty order and an example order. Made again only when its sources change, so
# what the user did in the demo catalogs survives later builds.
file(GLOB_RECURSE demo_sources CONFIGURE_DEPENDS ${VELLUMIX_TEMPLATES_SOURCE}/*)
set(demo_stamp ${CMAKE_BINARY_DIR}/catalog-templates/demo-workspace.stamp)
add_custom_command(OUTPUT ${demo_stamp}
  COMMAND vellumix-tool demo ${VELLUMIX_TEMPLATES_SOURCE} ${CMAKE_BINARY_DIR}/program
  COMMAND ${CMAKE_COMMAND} -E touch ${demo_stamp}
  DEPENDS ${demo_sources} ${CMAKE_CURRENT_SOURCE_DIR}/demoworkspace.cpp ${CMAKE_CURRENT_SOURCE_DIR}/templatebuilder.cpp
  COMMENT "Making the demo workspace in ${CMAKE_BINARY_DIR}/program"
  VERBATIM)
add_custom_target(demo-workspace DEPENDS ${demo_stamp} catalog-templates)
