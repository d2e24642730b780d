#pragma once
// "Изменить картинку к каталогу": the chosen file becomes the catalog's "Data/image.bmp", copied
// whatever its format. The old picture is replaced only once the copy is complete, so a failed
// copy never leaves the catalog without its picture (and so out of the catalog list).

#include <QString>

namespace vellumix::catalogpicture {

// Copies source over the catalog's picture. False, with the old picture kept, when the source
// cannot be read or the copy fails. Choosing the picture itself changes nothing and succeeds.
bool replace(const QString &catalogPath, const QString &source);

} // namespace vellumix::catalogpicture
