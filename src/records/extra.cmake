# vellumix-tool's "picture" command sets record pictures through this library.
vellumix_tool_libs(vellumix_records)
