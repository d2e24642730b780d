// vellumix-tool picture: sets a record's picture (thumbnail and full-size copy) exactly as the
// program does, for loading pictures in batches.

#include "records/catalogpictures.h"
#include "tool/toolcommand.h"

using namespace Qt::StringLiterals;

namespace vellumix::tool {
namespace {

// Checks the command line, opens the catalog folder, makes sure the record exists and only then
// has the picture set. The --details flag chooses the record level, which both the record check
// and the write use. On success the two resulting paths are printed, thumbnail first; failures go
// to the error stream with exit code 1, bad arguments with 2.
int pictureUsage(Io &io)
{
    io.err << "usage: vellumix-tool picture CATALOGFOLDER FIELD ID FILE.jpg [--details]\n";
    return BadArguments;
}

int picture(QStringList args, Io &io)
{
    // The flag may stand anywhere: it is taken out of this function's own copy of the list, so "F
    // T 7 a.jpg --details" leaves the four positions read below.
    const bool details = args.removeAll(u"--details"_s) > 0;
    if (args.size() != 4)
        return pictureUsage(io);
    // A mistyped option is refused here instead of passing as a value. A file whose name starts
    // with "--" has to be given as "./--a.jpg".
    for (const QString &a : std::as_const(args)) {
        if (a.startsWith(u"--"))
            return pictureUsage(io);
    }
    const QString &folder = args.at(0);
    const QString &field = args.at(1);
    const QString &id = args.at(2);
    const QString &file = args.at(3);
    if (field.isEmpty() || id.isEmpty() || file.isEmpty())
        return pictureUsage(io);
    const FieldLevel level = details ? FieldLevel::Details : FieldLevel::Master;

    CatalogPictures catalog(folder);
    if (!catalog.open()) {
        io.err << "vellumix-tool: " << catalog.errorText() << '\n';
        return NotFound;
    }
    if (!catalog.recordExists(level, id)) {
        // Empty when there is no further reason to add to the message.
        const QString why = catalog.errorText();
        io.err << "vellumix-tool: no record with ID " << id << " in "
               << (details ? "tblDetails" : "tblCurrent") << (why.isEmpty() ? QString() : u": "_s + why)
               << '\n';
        return NotFound;
    }
    const PictureResult r = catalog.setPicture(level, field, id, file);
    switch (r.status) {
    case PictureResult::Status::Written:
        io.out << r.thumbnailPath << '\n' << r.originalPath << '\n';
        return Ok;
    case PictureResult::Status::NoRecordId:
        return pictureUsage(io);
    case PictureResult::Status::NoFieldEntry:
        io.err << "vellumix-tool: no field \"" << field << "\" in the " << (details ? "detail" : "master")
               << " field list of table.xml\n";
        return NotFound;
    case PictureResult::Status::Failed:
        // Leaves the switch for the shared message below, which carries the reason from the
        // result.
        break;
    }
    io.err << "vellumix-tool: " << r.errorText << '\n';
    return NotFound;
}

} // namespace

VELLUMIX_TOOL_COMMAND("picture", "picture CATALOGFOLDER FIELD ID FILE.jpg [--details]",
                      [](const QStringList &args, Io &io) -> int { return picture(args, io); });

} // namespace vellumix::tool
