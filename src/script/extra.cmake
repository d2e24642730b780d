# vellumix-tool gets the "script" and "formula" commands.
vellumix_tool_libs(vellumix_script)
