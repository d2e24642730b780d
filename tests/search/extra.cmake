# The tool test runs vellumix-tool, so it is built first.
if(TARGET search_tst_searchtool AND TARGET vellumix-tool)
  add_dependencies(search_tst_searchtool vellumix-tool)
endif()
