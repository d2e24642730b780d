// Defaults of the data interface: linear lookups that adapters with an index may replace.
#include "griddatasource.h"

namespace vellumix {

GridDataSource::~GridDataSource() = default;
GridDetailProvider::~GridDetailProvider() = default;

int GridDataSource::fieldIndex(const QString &name) const
{
    const QStringList names = fieldNames();
    for (int i = 0; i < names.size(); ++i) {
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int GridDataSource::rowOfId(const QVariant &id) const
{
    const int n = rowCount();
    for (int r = 0; r < n; ++r) {
        if (rowId(r) == id)
            return r;
    }
    return -1;
}

} // namespace vellumix
