#pragma once
// The pictures of records, kept as files beside the catalog database: a thumbnail BMP of exactly
// the size the image column's field entry gives in "Data/Img/", and the full-size JPEG as the
// user supplied it in "Data/Original/". This class names the files, finds them without regard to
// letter case, and makes a thumbnail from a full-size picture.

#include "schema/fieldentry.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

namespace vellumix {

class TableSchema;

struct PictureResult
{
    enum class Status
    {
        Written,      // thumbnail and full-size copy are in place
        NoRecordId,   // the record has no ID: nothing to do
        NoFieldEntry, // the column has no field entry: nothing to do
        Failed        // errorText says why; no file was written
    };
    Status status = Status::Failed;
    QString errorText;
    QString thumbnailPath; // set when Written
    QString originalPath;  // set when Written

    bool written() const { return status == Status::Written; }
};

class ImageStore final
{
public:
    // The field's text when not empty, else the record's ID.
    static QString imageKey(const QString &fieldValue, const QString &recordId);

    // Folder paths end in the native separator; catalogFolder may or may not.
    static QString thumbnailFolder(const QString &catalogFolder); // <catalog>/Data/Img/
    static QString originalFolder(const QString &catalogFolder);  // <catalog>/Data/Original/
    // The names as written: FIELD_KEY.bmp, FIELD_KEY.jpg, FIELD_KEY.psd.
    static QString thumbnailPath(const QString &catalogFolder, const QString &field, const QString &key);
    static QString originalPath(const QString &catalogFolder, const QString &field, const QString &key);
    static QString psdPath(const QString &catalogFolder, const QString &field, const QString &key);

    // The existing file of that name with any letter case (".JPG" finds ".jpg", "data/img" finds
    // "Data/Img"); "" when there is none. The exact name is tried first, so only a missing file
    // costs a look through its folder.
    static QString findFile(const QString &path);
    static QString findThumbnail(const QString &catalogFolder, const QString &field, const QString &key);
    static QString findOriginal(const QString &catalogFolder, const QString &field, const QString &key);
    static QString findPsd(const QString &catalogFolder, const QString &field, const QString &key);

    // Where the picture goes in a thumbnail: from the top-left corner, keeping its proportions,
    // the free side rounded to the nearest pixel with halves to even.
    static QRect thumbnailTarget(const QSize &source, const QSize &thumbnail);
    // Halves to even, as the thumbnail geometry rounds.
    static int roundHalfEven(double value);

    // White thumbnail with the whole picture scaled into thumbnailTarget(). The JPEG decoder
    // scales while it decodes; a null image with *error when the file is no readable picture.
    static QImage makeThumbnail(const QString &sourceFile, const QSize &thumbnail, QString *error = nullptr);
    // The same drawn from a fully decoded picture; slower, kept as the reference for the above.
    static QImage makeThumbnailFullDecode(const QString &sourceFile, const QSize &thumbnail,
                                          QString *error = nullptr);

    // Makes the thumbnail and copies the source byte for byte, both named after recordId
    // (whatever the field holds), each replacing a file of that name in any letter case. Nothing
    // is written unless both files can be.
    static PictureResult setPicture(const QString &catalogFolder, const QString &fieldName,
                                    const QString &recordId, int width, int height,
                                    const QString &sourceFile);
    // The same with the thumbnail size from the field entry of that level of the schema.
    static PictureResult setPicture(const QString &catalogFolder, const TableSchema &schema, FieldLevel level,
                                    const QString &fieldName, const QString &recordId,
                                    const QString &sourceFile);
};

} // namespace vellumix
