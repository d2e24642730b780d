#pragma once
// The demo workspace the program starts on: catalogs built from the templates and filled with a
// few hundred made-up records — pictures drawn here, detail rows, value lists, one guide per
// catalog — and an orders folder with its order definition, the empty order and one example
// order. Everything is drawn from a fixed seed, so two builds give the same data.

#include <QString>
#include <QStringList>

#include <functional>

namespace vellumix::demoworkspace {

// Sets the picture of one record from a full-size image file: the thumbnail and the copy of the
// original named after the record ID (the image store's rule). Returns "" or what went wrong.
using PictureSetter =
    std::function<QString(const QString &catalogFolder, const QString &fieldName, const QString &recordId,
                          int width, int height, const QString &sourceFile)>;

struct Options
{
    int fabrics = 300;
    int furniture = 80;
    quint32 seed = 1251;
};

struct Result
{
    bool ok = false;
    QString error;
    QStringList catalogs; // the catalog folders made
    int records = 0;      // master records written
    int detailRows = 0;
    int pictures = 0;
};

// templatesSource is the repository's "templates" folder (with "Databases" and "Orders");
// programDir receives "WorkSpace/" and "GlobalOrders/". Demo catalogs already there are replaced;
// other folders of the workspace are left alone.
Result build(const QString &templatesSource, const QString &programDir, const PictureSetter &setPicture,
             const Options &options = {});

} // namespace vellumix::demoworkspace
