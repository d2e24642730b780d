#pragma once
// Writing the grid out: an Excel workbook with typed cells (numbers, dates, booleans stay what
// they are) and an XML file. Both take the visible columns in position order with their
// captions, all rows with groups open, and every master row's detail rows under it.

#include "gridwalk.h"

#include <QString>

class QIODevice;

namespace vellumix {

class GridExport final
{
public:
    // Writes an .xlsx workbook (one sheet) to path; false with *error on failure.
    static bool toXlsx(const GridWalkInput &input, const QString &path, QString *error = nullptr,
                       const QString &sheetName = QStringLiteral("Лист1"));
    // Writes UTF-8 XML to the device (or the file at path).
    static bool toXml(const GridWalkInput &input, QIODevice *device, QString *error = nullptr);
    static bool toXml(const GridWalkInput &input, const QString &path, QString *error = nullptr);

    // The Excel number format for a display format (",0.00" -> "#,##0.00").
    static QString excelNumberFormat(const QString &displayFormat);
};

} // namespace vellumix
