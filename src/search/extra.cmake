# The command-line tool's "search" and "reindex" commands use the word index of this library.
vellumix_tool_libs(vellumix_search)
