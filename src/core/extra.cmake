# The command-line tool's "doc" commands use the document store of this library.
vellumix_tool_libs(vellumix_core)
