#pragma once
// The layout of a catalog folder: a folder is a catalog when it holds "Data/database.edb",
// "Data/image.bmp", "Data/readme.rtf" and "Layouts/Layouts.ini", names compared without letter
// case (catalogs come from Windows, where "Layouts\layouts.ini" and "Layouts.ini" are one file).
// Paths of folders end in "/".

#include <QString>

namespace vellumix::catalogfolder {

// The existing path of relative (components separated by "/") under folder, each component
// matched without letter case when no exact match exists; "" when some component is missing.
QString findNoCase(const QString &folder, const QString &relative);
// The existing path as findNoCase, or folder + relative when there is none (the name to create).
QString resolve(const QString &folder, const QString &relative);

QString databaseRelative(); // "Data/database.edb"
QString pictureRelative();  // "Data/image.bmp"
QString readmeRelative();   // "Data/readme.rtf"
QString layoutsRelative();  // "Layouts/Layouts.ini"

bool isCatalog(const QString &folder);

QString databaseFile(const QString &folder);
QString pictureFile(const QString &folder);
QString readmeFile(const QString &folder);
QString layoutsFile(const QString &folder);

// The folder path with "/" separators and exactly one trailing "/".
QString withSeparator(const QString &folder);
// Whether two folder paths name the same folder (compared cleaned, with their separators).
bool sameFolder(const QString &a, const QString &b);

// The order folders are listed in: names compared character by character after case folding
// (close to the order Windows file systems list them in, and the same in every locale), exact
// text on a tie.
bool lessByName(const QString &a, const QString &b);

// Makes a new empty folder in parent named "bf_" and up to four hexadecimal digits (the form of
// a system temporary name without ".tmp"), a name no file or folder has yet. Returns its path
// ending in "/", or "" when no folder could be made.
QString makeUniqueFolder(const QString &parent, const QString &prefix = QStringLiteral("bf_"));

// Copies every file of source, at every depth, into target (created when missing), keeping
// names. False when a file could not be copied.
bool copyTree(const QString &source, const QString &target);

} // namespace vellumix::catalogfolder
