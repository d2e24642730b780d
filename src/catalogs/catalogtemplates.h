#pragma once
// Catalog templates: every sub-folder of the program folder's "Templates/Databases/" is a complete
// catalog folder; creating a catalog copies one into a new "bf_" folder of the workspace and
// writes the chosen display name into the copy's "info.xml".

#include <QString>
#include <QStringList>

namespace vellumix::catalogtemplates {

QString templatesFolder(const QString &programFolder); // programFolder + "Templates/Databases/"
// The template names (sub-folder names), sorted by name.
QStringList names(const QString &programFolder);

struct Created
{
    QString folder; // the new catalog folder, ending in "/"; "" when nothing was created
    QString error;  // why, when nothing was created
};

// Makes a new catalog from the template folder: a new folder "bf_" + hexadecimal digits in
// workDir, every file of the template copied into it, "Name" of its "info.xml" set to name.
// On failure the half-made folder is removed again.
Created create(const QString &workDir, const QString &templateFolder, const QString &name);

} // namespace vellumix::catalogtemplates
