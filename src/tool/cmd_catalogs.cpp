// vellumix-tool commands of the catalogs: list a workspace, create a catalog from a template,
// read and set a catalog parameter, build the catalog templates and the demo workspace.

#include "catalogs/catalogfolder.h"
#include "catalogs/catalogparameters.h"
#include "catalogs/catalogtemplates.h"
#include "catalogs/demoworkspace.h"
#include "catalogs/passworddigest.h"
#include "catalogs/templatebuilder.h"
#include "catalogs/workspace.h"
#include "core/documentstore.h"
#include "platform/messages.h"
#include "records/imagestore.h"
#include "tool/toolcommand.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>

using namespace Qt::StringLiterals;

namespace vellumix::tool {
namespace {

// Messages of the domain go to standard error, answered with the safe answer.
class StderrMessages final : public MessageSink
{
public:
    // Keeps a reference, so the stream must outlive the sink.
    explicit StderrMessages(QTextStream &err) : m_err(err) {}
    // Nobody is there to answer a question, so the call never waits: it prints the text and
    // returns at once with what safeAnswer() picks for the offered buttons.
    Answer show(const QString &text, const QString &caption, Icon, Buttons buttons) override
    {
        m_err << "vellumix-tool: " << caption << ": " << text << '\n';
        return safeAnswer(buttons);
    }

private:
    QTextStream &m_err;
};

// Where "Templates/Databases/" is looked for when TEMPLATE is a name: the folder named by
// VELLUMIX_PROGRAM_DIR, the current folder, the tool's folder, and the program folder of a
// build tree (the tool lives in build/src/tool, the program in build/program).
QStringList programFolders()
{
    // The order is the search order: findTemplate() takes the first folder that holds the
    // template, so the environment variable overrides the rest. Folders are listed without
    // checking that they exist.
    QStringList out;
    const QString env = QProcessEnvironment::systemEnvironment().value(u"VELLUMIX_PROGRAM_DIR"_s);
    if (!env.isEmpty())
        out.append(env);
    out.append(QDir::currentPath());
    const QString app = QCoreApplication::applicationDirPath();
    out.append(app);
    out.append(app + u"/../../program"_s);
    return out;
}

// Resolves TEMPLATE first as a path, then as a name under each program folder. A catalog folder of
// that name in the current folder therefore wins over an installed template. Returns an absolute
// path ending in a separator, or an empty string when nothing matches.
QString findTemplate(const QString &nameOrPath)
{
    if (QFileInfo(nameOrPath).isDir() && catalogfolder::isCatalog(nameOrPath))
        return catalogfolder::withSeparator(QFileInfo(nameOrPath).absoluteFilePath());
    // Text with a separator was meant as a path and has just failed as one; appending it to the
    // template folders could lead outside them.
    if (nameOrPath.contains(u'/') || nameOrPath.contains(u'\\'))
        return {};
    for (const QString &program : programFolders()) {
        const QString folder = catalogtemplates::templatesFolder(program) + nameOrPath;
        // The last program folder contains "..", so the path is cleaned:
        // build/src/tool/../../program becomes build/program. Cleaning also strips a trailing
        // separator, which is why withSeparator() comes last.
        if (catalogfolder::isCatalog(folder))
            return catalogfolder::withSeparator(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
    }
    return {};
}

int listCommand(const QStringList &args, Io &io)
{
    if (args.size() != 1) {
        io.err << "usage: vellumix-tool list WORKDIR\n";
        return BadArguments;
    }
    StderrMessages messages(io.err);
    // No list means the scan failed, and the sink is what carries its messages to standard error.
    // A list without entries is a success that prints nothing.
    const auto list = workspace::scan(args[0], messages);
    if (!list)
        return NotFound;
    for (const CatalogEntry &e : *list)
        io.out << e.id << '\t' << e.name << '\t' << QDir::toNativeSeparators(e.path) << '\n';
    return Ok;
}

// Arguments, workspace and template are checked in turn before create() is called, so a refusal up
// to that point has changed nothing. Standard output gets only the new folder's path, which lets a
// script capture it.
int createCommand(const QStringList &args, Io &io)
{
    if (args.size() != 3 || args[2].isEmpty()) {
        io.err << "usage: vellumix-tool create WORKDIR TEMPLATE NAME\n";
        return BadArguments;
    }
    if (!QFileInfo(args[0]).isDir()) {
        io.err << "vellumix-tool: no workspace folder \"" << args[0] << "\"\n";
        return NotFound;
    }
    const QString tpl = findTemplate(args[1]);
    if (tpl.isEmpty()) {
        io.err << "vellumix-tool: no catalog template \"" << args[1] << "\"\n";
        return NotFound;
    }
    const catalogtemplates::Created created = catalogtemplates::create(args[0], tpl, args[2]);
    // An empty folder is the sign of failure; the reason is then in created.error.
    if (created.folder.isEmpty()) {
        io.err << "vellumix-tool: " << created.error << '\n';
        return NotFound;
    }
    io.out << QDir::toNativeSeparators(created.folder) << '\n';
    return Ok;
}

// The number of arguments picks the mode: two read the parameter, three write it. An empty VALUE
// still counts as the third argument, so it stores an empty text instead of reading.
int paramCommand(const QStringList &args, Io &io)
{
    if (args.size() != 2 && args.size() != 3) {
        io.err << "usage: vellumix-tool param CATALOGFOLDER NAME [VALUE]\n";
        return BadArguments;
    }
    const QString &name = args[1];
    if (!param::isValidName(name)) {
        io.err << "vellumix-tool: \"" << name << "\" is no parameter name\n";
        return BadArguments;
    }
    const QString file = catalogfolder::findNoCase(args[0], catalogfolder::databaseRelative());
    if (file.isEmpty()) {
        io.err << "vellumix-tool: no catalog database in \"" << args[0] << "\"\n";
        return NotFound;
    }
    // Reading opens the database read-only. Neither mode includes OPEN_CREATE, so a file that has
    // vanished since the lookup raises an exception and is not replaced by an empty database.
    SQLite::Database db(QDir::toNativeSeparators(file).toStdString(),
                        args.size() == 3 ? SQLite::OPEN_READWRITE : SQLite::OPEN_READONLY);
    // Checked before the store is built on the connection, so that a database of another kind ends
    // in a clear message.
    if (!db.tableExists("tblXml")) {
        io.err << "vellumix-tool: \"" << file << "\" has no document table\n";
        return NotFound;
    }
    DocumentStore store(&db);
    CatalogParameters params(&store);
    const bool password = param::isPassword(name);
    if (args.size() == 2) {
        const QString value = params.read(name);
        // A password is never printed: a digest may be, a plain one is only named.
        if (password && !value.isEmpty() && !passworddigest::isDigest(value))
            io.out << "(plain password)\n";
        else
            io.out << value << '\n';
        return Ok;
    }
    // A password given here is stored as its digest, like the settings dialog does.
    const QString &value = args[2];
    // An empty password is stored as it is, not as the digest of an empty text, so it still reads
    // back as empty.
    params.write(name, password && !value.isEmpty() ? passworddigest::digest(value) : value);
    return Ok;
}

int buildTemplateCommand(const QStringList &args, Io &io)
{
    if (args.size() != 2) {
        io.err << "usage: vellumix-tool build-template SOURCEDIR OUTDIR\n";
        return BadArguments;
    }
    // The builder reports failure through r.ok and r.error; on success the output folder is
    // printed with native separators and a trailing one.
    const templatebuilder::Result r = templatebuilder::build(args[0], args[1]);
    if (!r.ok) {
        io.err << "vellumix-tool: " << r.error << '\n';
        return NotFound;
    }
    io.out << QDir::toNativeSeparators(catalogfolder::withSeparator(args[1])) << '\n';
    return Ok;
}

int demoCommand(const QStringList &args, Io &io)
{
    demoworkspace::Options options;
    QStringList positional;
    // An option takes the next argument as its value, and ++i skips that value. An option in last
    // place has none and falls through to the positional list: "demo T P --fabrics" yields three
    // positionals and ends in the usage text.
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if ((a == u"--fabrics" || a == u"--furniture") && i + 1 < args.size()) {
            bool ok = false;
            const int n = args[++i].toInt(&ok);
            // Zero is accepted, 100000 is the largest count, and text that is not a number fails
            // through ok.
            if (!ok || n < 0 || n > 100000) {
                io.err << "vellumix-tool: " << a << " wants a number of records\n";
                return BadArguments;
            }
            (a == u"--fabrics" ? options.fabrics : options.furniture) = n;
        } else {
            positional.append(a);
        }
    }
    if (positional.size() != 2) {
        io.err << "usage: vellumix-tool demo TEMPLATESDIR PROGRAMDIR [--fabrics N] [--furniture N]\n";
        return BadArguments;
    }
    // Tested before the build starts, so a mistyped templates folder is reported by name.
    if (!QFileInfo(positional[0] + u"/Databases"_s).isDir()) {
        io.err << "vellumix-tool: no catalog templates in \"" << positional[0] << "\"\n";
        return NotFound;
    }
    // Pictures go through the image store, so the demo follows the program's thumbnail rule.
    const auto setPicture = [](const QString &catalogFolder, const QString &field, const QString &recordId,
                               int width, int height, const QString &source) -> QString {
        // The callback's contract is that an empty string means success. A failure without a text
        // of its own therefore gets a fixed one, or the builder would take it for a written
        // picture.
        const PictureResult r = ImageStore::setPicture(catalogFolder, field, recordId, width, height, source);
        return r.written() ? QString() : (r.errorText.isEmpty() ? u"картинка не записана"_s : r.errorText);
    };
    const demoworkspace::Result r = demoworkspace::build(positional[0], positional[1], setPicture, options);
    if (!r.ok) {
        io.err << "vellumix-tool: " << r.error << '\n';
        return NotFound;
    }
    for (const QString &c : r.catalogs)
        io.out << QDir::toNativeSeparators(c) << '\n';
    io.out << r.records << " records, " << r.detailRows << " detail rows, " << r.pictures << " pictures\n";
    return Ok;
}

} // namespace

// The handlers have internal linkage, so these registrations are what makes them reachable. A new
// command needs its own entry here besides its function.
VELLUMIX_TOOL_COMMAND("list", "list WORKDIR   (catalogs: ID, tab, display name, tab, path)", listCommand);
VELLUMIX_TOOL_COMMAND("create",
                      "create WORKDIR TEMPLATE NAME   (a new catalog from a template; prints its folder)",
                      createCommand);
VELLUMIX_TOOL_COMMAND("param", "param CATALOGFOLDER NAME [VALUE]   (print or set a catalog parameter)",
                      paramCommand);

VELLUMIX_TOOL_COMMAND("build-template",
                      "build-template SOURCEDIR OUTDIR   (a catalog folder from a template kept as text)",
                      buildTemplateCommand);
VELLUMIX_TOOL_COMMAND(
    "demo",
    "demo TEMPLATESDIR PROGRAMDIR [--fabrics N] [--furniture N]   (the demo workspace and orders folder)",
    demoCommand);

} // namespace vellumix::tool
