// vellumix-tool-full: batch work over the GUI-free libraries (documents, catalogs, search, scripts,
// benchmarks), run through the front vellumix-tool with the same arguments (front.cpp). The
// commands register themselves; this file only dispatches.

#include "tool/toolcommand.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <exception>

namespace vellumix::tool {
std::vector<Command> &commands()
{
    static std::vector<Command> all;
    return all;
}
} // namespace vellumix::tool

using namespace vellumix::tool;

static void printUsage(QTextStream &s)
{
    auto &all = commands();
    std::sort(all.begin(), all.end(), [](const Command &a, const Command &b) { return a.name < b.name; });
    s << "usage: vellumix-tool COMMAND [ARGS]\n";
    for (const Command &c : all)
        s << "  " << c.usage << '\n';
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    Io io{out, err};
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args.first() == u"help" || args.first() == u"--help") {
        printUsage(args.isEmpty() ? err : out);
        return args.isEmpty() ? BadArguments : Ok;
    }
    const QString name = args.takeFirst();
    for (const Command &c : commands()) {
        if (c.name == name) {
            int rc = NotFound;
            // A failure any command meets (a damaged catalog, a refused write) is reported the
            // same way by all of them: its message and "not found or refused".
            try {
                rc = c.run(args, io);
            } catch (const std::exception &e) {
                err << "vellumix-tool: " << QString::fromUtf8(e.what()) << '\n';
            }
            out.flush();
            err.flush();
            return rc;
        }
    }
    err << "vellumix-tool: unknown command \"" << name << "\"\n";
    printUsage(err);
    return BadArguments;
}
