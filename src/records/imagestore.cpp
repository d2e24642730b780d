// File names of record pictures, the case-blind lookup, and the thumbnail maker.

#include "records/imagestore.h"

#include "schema/schemaerror.h"
#include "schema/tableschema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace vellumix {

namespace {

// Names, finds and writes the picture files of a catalog: a BMP thumbnail under Data/Img and the
// original under Data/Original, both called field_key. Lookups build the expected path and pass it
// to findFile, which ignores letter case. Writing goes through setPicture: the schema overload
// finds the size, the other makes the thumbnail in memory, prepares both files and then puts them
// in place. Folder paths passed between the helpers end with a separator, since names are simply
// appended to them.
QString withSeparator(const QString &folder)
{
    QString f = QDir::toNativeSeparators(folder);
    if (!f.endsWith(QDir::separator()))
        f += QDir::separator();
    return f;
}

QString dataFolder(const QString &catalogFolder, const QString &name)
{
    return withSeparator(catalogFolder) + u"Data"_s + QDir::separator() + name + QDir::separator();
}

// Field "Photo" and key "17" with ".bmp" give "Photo_17.bmp". Lookup and writing both build names
// here, so a change of the pattern loses the files already stored.
QString fileName(const QString &field, const QString &key, const QString &suffix)
{
    return field + u'_' + key + suffix;
}

QString sizeError(int width, int height)
{
    return u"Неверный размер миниатюры: %1 × %2"_s.arg(width).arg(height);
}

QString readError(const QString &path, const QString &reason)
{
    return u"Не удалось прочитать изображение \"%1\": %2"_s.arg(QDir::toNativeSeparators(path), reason);
}

QString writeError(const QString &path, const QString &reason)
{
    return u"Не удалось записать файл \"%1\": %2"_s.arg(QDir::toNativeSeparators(path), reason);
}

// The existing folder for a folder path in any letter case, or the path itself (created) when
// there is none; "" when it cannot be created.
QString folderForWriting(const QString &folder)
{
    // Reusing a folder such as "img" avoids a second "Img" beside it on a case-sensitive file
    // system.
    const QString existing = ImageStore::findFile(folder);
    if (!existing.isEmpty() && QFileInfo(existing).isDir())
        return withSeparator(existing);
    if (!QDir().mkpath(folder))
        return {};
    return withSeparator(folder);
}

// Other files of the folder whose name differs from name only in letter case: on a case-blind
// file system they would be the same file, so the new one replaces them.
void removeCaseVariants(const QString &folder, const QString &name)
{
    // QDir leaves hidden and system entries out unless asked, and a variant among them would
    // survive.
    const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &entry : entries) {
        // The exact name is the file just written and must stay. The folder has to end with a
        // separator for the path to be right.
        if (entry != name && entry.compare(name, Qt::CaseInsensitive) == 0)
            QFile::remove(folder + entry);
    }
}

PictureResult failed(const QString &text)
{
    PictureResult r;
    r.status = PictureResult::Status::Failed;
    r.errorText = text;
    return r;
}

} // namespace

// A value stored in the field wins over the record ID: ("", "17") gives "17", ("5", "17") gives
// "5". setPicture does not use this and names its files by the record ID.
QString ImageStore::imageKey(const QString &fieldValue, const QString &recordId)
{
    return fieldValue.isEmpty() ? recordId : fieldValue;
}

QString ImageStore::thumbnailFolder(const QString &catalogFolder)
{
    return dataFolder(catalogFolder, u"Img"_s);
}

QString ImageStore::originalFolder(const QString &catalogFolder)
{
    return dataFolder(catalogFolder, u"Original"_s);
}

QString ImageStore::thumbnailPath(const QString &catalogFolder, const QString &field, const QString &key)
{
    return thumbnailFolder(catalogFolder) + fileName(field, key, u".bmp"_s);
}

QString ImageStore::originalPath(const QString &catalogFolder, const QString &field, const QString &key)
{
    return originalFolder(catalogFolder) + fileName(field, key, u".jpg"_s);
}

QString ImageStore::psdPath(const QString &catalogFolder, const QString &field, const QString &key)
{
    return originalFolder(catalogFolder) + fileName(field, key, u".psd"_s);
}

// Returns the path as it is on disk, or "" when some part has no match. For "/cat/Data/Img" stored
// as "/cat/data/IMG", "/cat" exists as given, "Data" is matched to "data" in the listing of
// "/cat", then "Img" to "IMG" in that of "/cat/data".
QString ImageStore::findFile(const QString &path)
{
    if (path.isEmpty())
        return {};
    // A path that exists as given comes back unchanged, separators included, and needs no
    // listings.
    if (QFileInfo::exists(path))
        return path;
    // Walk the path from its root, taking each missing part from its folder's listing.
    const QString p = QDir::fromNativeSeparators(path);
    const QStringList parts = p.split(u'/');
    QString current;
    qsizetype first = 0;
    // The root or a drive such as "C:" is taken as it stands, because there is no parent folder to
    // list it from. Any other path starts with an empty current folder and is relative.
    if (p.startsWith(u'/')) {
        current = u"/"_s;
        first = 1;
    } else if (parts.first().size() == 2 && parts.first().at(1) == u':') {
        current = parts.first() + u'/';
        first = 1;
    }
    auto join = [](const QString &folder, const QString &name) -> QString {
        if (folder.isEmpty())
            return name;
        if (folder.endsWith(u'/'))
            return folder + name;
        return folder + u'/' + name;
    };
    for (qsizetype i = first; i < parts.size(); ++i) {
        const QString &part = parts.at(i);
        // Doubled and trailing slashes yield empty parts. Skipping them lets folder paths that end
        // with a separator be found.
        if (part.isEmpty() || part == u".")
            continue;
        QString next = join(current, part);
        // An exact match is preferred at each step; the listing is read when there is none.
        if (!QFileInfo::exists(next)) {
            // The listing leaves ".." out, so a missing parent could not be matched there.
            if (part == u"..")
                return {};
            const QStringList entries =
                QDir(current.isEmpty() ? u"."_s : current)
                    .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
            // When several names differ in case alone, the first in the listing is taken.
            const auto it = std::find_if(entries.cbegin(), entries.cend(), [&part](const QString &e) {
                return e.compare(part, Qt::CaseInsensitive) == 0;
            });
            if (it == entries.cend())
                return {};
            next = join(current, *it);
        }
        current = next;
    }
    return QDir::toNativeSeparators(current);
}

QString ImageStore::findThumbnail(const QString &catalogFolder, const QString &field, const QString &key)
{
    return findFile(thumbnailPath(catalogFolder, field, key));
}

QString ImageStore::findOriginal(const QString &catalogFolder, const QString &field, const QString &key)
{
    return findFile(originalPath(catalogFolder, field, key));
}

QString ImageStore::findPsd(const QString &catalogFolder, const QString &field, const QString &key)
{
    return findFile(psdPath(catalogFolder, field, key));
}

// Rounds to the nearest integer, and exact halves to the even neighbour: 2.5 gives 2, 3.5 gives 4,
// 2.6 gives 3. std::round would give 3 for 2.5 and so change some thumbnail sizes by a pixel. The
// value must fit an int.
int ImageStore::roundHalfEven(double value)
{
    const double below = std::floor(value);
    const double fraction = value - below;
    double r = below;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(below, 2.0) != 0.0))
        r = below + 1;
    return int(r);
}

// The largest rectangle with the picture's proportions that fits the thumbnail, placed at the top
// left. For 4000 × 3000 in 200 × 100 the ratio 1.33 is below 2, so the height stays 100 and the
// width becomes 133. Smaller pictures are enlarged: 50 × 50 becomes 100 × 100.
QRect ImageStore::thumbnailTarget(const QSize &source, const QSize &thumbnail)
{
    if (source.width() <= 0 || source.height() <= 0 || thumbnail.width() <= 0 || thumbnail.height() <= 0)
        return {};
    const double w = thumbnail.width();
    const double h = thumbnail.height();
    const double ratio = double(source.width()) / double(source.height());
    int right = thumbnail.width();
    int bottom = thumbnail.height();
    // A very flat picture can round to nothing: 1000 × 1 in 100 × 100 gives a height of 0.1, hence
    // 0. The target is then empty, which callers must allow for.
    if (ratio >= w / h)
        bottom = roundHalfEven(w / ratio);
    else
        right = roundHalfEven(ratio * h);
    return QRect(0, 0, right, bottom);
}

// Lets the image reader scale while decoding, which for large pictures can avoid holding all
// pixels in memory. Formats that cannot do this, or do not tell their size beforehand, go to
// makeThumbnailFullDecode. A null image means failure, with the reason in error if that is given.
QImage ImageStore::makeThumbnail(const QString &sourceFile, const QSize &thumbnail, QString *error)
{
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return QImage();
    };
    if (thumbnail.width() <= 0 || thumbnail.height() <= 0)
        return fail(sizeError(thumbnail.width(), thumbnail.height()));
    QImageReader reader(sourceFile);
    // Orientation data in the file is ignored, so the size read below and the decoded pixels
    // agree.
    reader.setAutoTransform(false);
    const QSize size = reader.size();
    if (!size.isValid() || !reader.supportsOption(QImageIOHandler::ScaledSize))
        return makeThumbnailFullDecode(sourceFile, thumbnail, error);

    QImage canvas(thumbnail, QImage::Format_RGB32);
    if (canvas.isNull())
        return fail(sizeError(thumbnail.width(), thumbnail.height()));
    // RGB32 has no transparency: see-through parts of the picture and the area outside the target
    // come out white.
    canvas.fill(Qt::white);
    const QRect target = thumbnailTarget(size, thumbnail);
    // An empty target still decodes the picture (at the smallest size) to prove it is one.
    reader.setScaledSize(target.isEmpty() ? QSize(1, 1) : target.size());
    QImage picture = reader.read();
    if (picture.isNull())
        return fail(readError(sourceFile, reader.errorString()));
    if (!target.isEmpty()) {
        // The drawing below does not scale, so a picture decoded at another size must be brought
        // to the target size first.
        if (picture.size() != target.size())
            picture = picture.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // The block ends the painter before the canvas is returned.
        QPainter painter(&canvas);
        painter.drawImage(target.topLeft(), picture);
    }
    return canvas;
}

// Decodes the whole picture and lets the painter shrink it. The target is worked out after
// reading, from the decoded size, because the reader may not know it earlier.
QImage ImageStore::makeThumbnailFullDecode(const QString &sourceFile, const QSize &thumbnail, QString *error)
{
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return QImage();
    };
    if (thumbnail.width() <= 0 || thumbnail.height() <= 0)
        return fail(sizeError(thumbnail.width(), thumbnail.height()));
    QImageReader reader(sourceFile);
    reader.setAutoTransform(false);
    const QImage picture = reader.read();
    if (picture.isNull())
        return fail(readError(sourceFile, reader.errorString()));
    QImage canvas(thumbnail, QImage::Format_RGB32);
    if (canvas.isNull())
        return fail(sizeError(thumbnail.width(), thumbnail.height()));
    canvas.fill(Qt::white);
    const QRect target = thumbnailTarget(picture.size(), thumbnail);
    if (!target.isEmpty()) {
        QPainter painter(&canvas);
        // Without this hint the painter picks nearest pixels and the reduced picture looks jagged.
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(target), picture);
    }
    return canvas;
}

// Checks the input and builds the thumbnail before touching the disk, so a bad size or an
// unreadable picture creates no folders and changes no files.
PictureResult ImageStore::setPicture(const QString &catalogFolder, const QString &fieldName,
                                     const QString &recordId, int width, int height,
                                     const QString &sourceFile)
{
    if (recordId.isEmpty()) {
        PictureResult r;
        r.status = PictureResult::Status::NoRecordId;
        return r;
    }
    if (width <= 0 || height <= 0)
        return failed(sizeError(width, height));
    QString error;
    const QImage thumbnail = makeThumbnail(sourceFile, QSize(width, height), &error);
    if (thumbnail.isNull())
        return failed(error);

    const QString imgFolder = folderForWriting(thumbnailFolder(catalogFolder));
    if (imgFolder.isEmpty())
        return failed(writeError(thumbnailFolder(catalogFolder), u"нет папки"_s));
    const QString originalsFolder = folderForWriting(originalFolder(catalogFolder));
    if (originalsFolder.isEmpty())
        return failed(writeError(originalFolder(catalogFolder), u"нет папки"_s));
    const QString thumbName = fileName(fieldName, recordId, u".bmp"_s);
    const QString originalName = fileName(fieldName, recordId, u".jpg"_s);
    const QString thumbPath = imgFolder + thumbName;
    const QString copyPath = originalsFolder + originalName;

    // Both files are written to temporary names first and put in place together at the end.
    QSaveFile thumbFile(thumbPath);
    // A QSaveFile destroyed without commit drops its temporary file. The early returns up to the
    // first commit therefore leave the record's existing pictures as they were.
    if (!thumbFile.open(QIODevice::WriteOnly))
        return failed(writeError(thumbPath, thumbFile.errorString()));
    QImageWriter writer(&thumbFile, "bmp");
    if (!writer.write(thumbnail))
        return failed(writeError(thumbPath, writer.errorString()));

    // The original is copied byte for byte, not re-encoded. The source may even be the file at
    // copyPath, since the new content goes to a temporary file while the old one is read.
    QFile source(sourceFile);
    if (!source.open(QIODevice::ReadOnly))
        return failed(readError(sourceFile, source.errorString()));
    QSaveFile copy(copyPath);
    if (!copy.open(QIODevice::WriteOnly))
        return failed(writeError(copyPath, copy.errorString()));
    QByteArray chunk;
    while (!source.atEnd()) {
        // One mebibyte at a time keeps memory use small for large originals.
        chunk = source.read(1 << 20);
        // An empty chunk is a failure just when the file reports an error; otherwise the loop
        // condition decides whether to go on.
        if (chunk.isEmpty() && source.error() != QFileDevice::NoError)
            return failed(readError(sourceFile, source.errorString()));
        if (copy.write(chunk) != chunk.size())
            return failed(writeError(copyPath, copy.errorString()));
    }
    // Must come before the commits: if the source is the file being replaced, Windows would refuse
    // to replace it while it is open.
    source.close();

    if (!thumbFile.commit())
        return failed(writeError(thumbPath, thumbFile.errorString()));
    if (!copy.commit())
        return failed(writeError(copyPath, copy.errorString()));
    // Done after both commits, so an old variant disappears once its replacement is in place.
    removeCaseVariants(imgFolder, thumbName);
    removeCaseVariants(originalsFolder, originalName);

    PictureResult r;
    r.status = PictureResult::Status::Written;
    r.thumbnailPath = thumbPath;
    r.originalPath = copyPath;
    return r;
}

PictureResult ImageStore::setPicture(const QString &catalogFolder, const TableSchema &schema,
                                     FieldLevel level, const QString &fieldName, const QString &recordId,
                                     const QString &sourceFile)
{
    PictureResult r;
    // Tested before the schema, so a missing ID is reported as NoRecordId even when the field has
    // no entry either.
    if (recordId.isEmpty()) {
        r.status = PictureResult::Status::NoRecordId;
        return r;
    }
    const FieldList fields = schema.findFields(level);
    // A level without a field list and a list without that name both end as a null entry, and so
    // as NoFieldEntry.
    const FieldEntry entry = fields.isNull() ? FieldEntry() : fields.findByName(fieldName);
    if (entry.isNull()) {
        r.status = PictureResult::Status::NoFieldEntry;
        return r;
    }
    int width = 0;
    int height = 0;
    // A size that is not a number throws and becomes a Failed result. Zero and negative sizes pass
    // here and are refused by the overload called below.
    try {
        width = entry.width();
        height = entry.height();
    } catch (const ConversionError &e) {
        return failed(e.message());
    }
    return setPicture(catalogFolder, fieldName, recordId, width, height, sourceFile);
}

} // namespace vellumix
