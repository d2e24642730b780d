#pragma once
// The command registry of vellumix-tool. Each subsystem adds its commands in a file of its own
// (src/tool/cmd_<subsystem>.cpp) with VELLUMIX_TOOL_COMMAND, so no file is shared between them.

#include <QStringList>
#include <QTextStream>

#include <functional>
#include <vector>

namespace vellumix::tool {

// Exit codes every command keeps.
enum ExitCode { Ok = 0, NotFound = 1, BadArguments = 2 };

struct Io
{
    QTextStream &out;
    QTextStream &err;
};

struct Command
{
    QString name;    // first word on the command line
    QString usage;   // one line, shown by "vellumix-tool help"
    std::function<int(const QStringList &args, Io &io)> run; // args without the command word
};

std::vector<Command> &commands();

struct Registrar
{
    explicit Registrar(Command c) { commands().push_back(std::move(c)); }
};

} // namespace vellumix::tool

#define VELLUMIX_TOOL_CONCAT2(a, b) a##b
#define VELLUMIX_TOOL_CONCAT(a, b) VELLUMIX_TOOL_CONCAT2(a, b)
// VELLUMIX_TOOL_COMMAND("name", "usage", [](const QStringList &args, Io &io) { ... });
#define VELLUMIX_TOOL_COMMAND(NAME, USAGE, ...)                                                    \
    static const ::vellumix::tool::Registrar VELLUMIX_TOOL_CONCAT(toolCommand_, __LINE__)(         \
        ::vellumix::tool::Command{QStringLiteral(NAME), QStringLiteral(USAGE), __VA_ARGS__})
