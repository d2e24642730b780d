#pragma once
// Builds a complete catalog folder from a template kept as text in the repository:
//   *.xml          the documents of the catalog ("info.xml" and "table.xml" at least, and the guide
//                  template "wizard.xml", "plugin_table.xml", ...), each stored under its file name
//                  in Windows-1251 form; a guide's "Description" given as plain text becomes RTF
//   values.txt     the value lists: lines "field<TAB>value[<TAB>#rrggbb]", the colour giving the
//                  value a 16x16 swatch picture; "#" starts a comment line
//   image.xpm      the catalog picture (any format Qt reads), written as "Data/image.bmp"
//   readme.txt     the description, written as "Data/readme.rtf" (or readme.rtf, copied)
//   Layouts/       copied as it is ("Layouts/Layouts.ini" is made when missing)
// The database columns follow the field lists of "table.xml": every field that is not a system
// field gets the database field of its column type. No binary database lives in the sources.

#include <QString>

namespace vellumix::templatebuilder {

struct Result
{
    bool ok = false;
    QString error;
};

// Builds into outDir, replacing a catalog folder that is there already (the new folder is made
// beside it first, so a failed build leaves the old one).
Result build(const QString &sourceDir, const QString &outDir);

} // namespace vellumix::templatebuilder
