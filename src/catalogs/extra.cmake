# The command-line tool links this library for its catalog commands.
vellumix_tool_libs(vellumix_catalogs)
