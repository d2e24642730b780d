#pragma once
// Opening a document with the program the desktop associates with it (help files, manuals).

#include <QString>

#include <functional>

namespace vellumix::shell {

// Opens path (relative paths are taken from workDir, or the current directory) with the desktop's
// program for it. True when the document exists and the opener started.
bool openDocument(const QString &path, const QString &workDir = {});

// Tests: every openDocument goes to opener instead of the desktop (an empty function restores).
using Opener = std::function<bool(const QString &absolutePath, const QString &workDir)>;
void setOpenerForTests(Opener opener);

} // namespace vellumix::shell
