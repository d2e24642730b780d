// vellumix-tool doc get / doc put: read and write a named document of a catalog database.

#include "core/documentstore.h"
#include "platform/xml.h"
#include "tool/toolcommand.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace vellumix::tool {
namespace {

// Moves one named text between a database file and the command line: get prints it, put stores a
// file's decoded text under the name. The handler at the end picks the branch by verb and exact
// argument count, and answers anything else with the usage text. Each branch opens the database
// itself. SQLite errors are not caught here; they leave as exceptions for the dispatcher to
// report.
int docUsage(Io &io)
{
    io.err << "usage: vellumix-tool doc get DATABASE NAME\n"
              "       vellumix-tool doc put DATABASE NAME FILE\n";
    return BadArguments;
}

int docGet(const QString &database, const QString &name, Io &io)
{
    if (!QFileInfo(database).isFile()) {
        io.err << "vellumix-tool: no database \"" << database << "\"\n";
        return NotFound;
    }
    SQLite::Database db(database.toStdString(), SQLite::OPEN_READONLY);
    // The database is open read-only, so a missing table ends the command here, while docPut makes
    // sure of the table itself.
    if (!db.tableExists("tblXml")) {
        io.err << "vellumix-tool: \"" << database << "\" has no document table\n";
        return NotFound;
    }
    const std::optional<QString> text = DocumentStore(&db).find(name);
    if (!text) {
        io.err << "vellumix-tool: no document \"" << name << "\" in \"" << database << "\"\n";
        return NotFound;
    }
    // No newline is added, so the output is the stored text alone.
    io.out << *text;
    return Ok;
}

int docPut(const QString &database, const QString &name, const QString &file, Io &io)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        io.err << "vellumix-tool: cannot read \"" << file << "\": " << f.errorString() << '\n';
        return NotFound;
    }
    const QByteArray bytes = f.readAll();
    // An XML file is decoded as it declares (windows-1251, UTF-8, ...); anything else is UTF-8.
    QString error;
    const QString text = xml::decodeBytes(bytes, &error);
    // A null text counts as a failure only together with a message; without one it is written like
    // any other.
    if (text.isNull() && !error.isEmpty()) {
        io.err << "vellumix-tool: \"" << file << "\": " << error << '\n';
        return NotFound;
    }
    // Opened only after the file was read and decoded, so bad input never leaves a newly created
    // database behind.
    SQLite::Database db(database.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    DocumentStore::ensureTable(db);
    DocumentStore(&db).write(name, text);
    return Ok;
}

} // namespace

VELLUMIX_TOOL_COMMAND("doc", "doc get DATABASE NAME | doc put DATABASE NAME FILE",
                      [](const QStringList &args, Io &io) -> int {
                          const QString verb = args.value(0);
                          // The sizes include the verb: "get DATABASE NAME" makes 3.
                          const bool get = verb == u"get" && args.size() == 3;
                          const bool put = verb == u"put" && args.size() == 4;
                          if (!get && !put)
                              return docUsage(io);
                          return get ? docGet(args.at(1), args.at(2), io)
                                     : docPut(args.at(1), args.at(2), args.at(3), io);
                      });

} // namespace vellumix::tool
