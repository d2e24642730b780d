#pragma once
// One column of a banded view: what field it shows, how (editor kind, format, alignment,
// painter), where (band, band row, index in the row) and whether it may be edited. The owner of
// the grid decides editability; a layout can only narrow it. Columns belong to their view,
// which hears of every change and tells the widgets.

#include "displayformat.h"

#include <QImage>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QPainter;

namespace vellumix {

class BandedView;
class GridDataSource;
class GridColumn;

enum class GridEditorKind
{
    Text,       // the default text editor
    ButtonText, // text with a button (click reported) and an optional completion list
    Currency,   // number shown with the display format, edited as a number
    Date,
    CheckBox,
    ImageCombo, // items of value, description and image index
    Image,      // picture cells: drawn by a painter, never edited
};

enum class GridSortOrder
{
    None,
    Ascending,
    Descending
};

struct ImageComboItem
{
    QVariant value;
    QString description;
    int imageIndex = -1;
    bool operator==(const ImageComboItem &o) const = default;
};

// What a painter callback gets for one cell. It returns true when it drew the cell itself; the
// default drawing is then left out.
struct CellPaintContext
{
    QPainter *painter = nullptr;
    QRect rect;
    QVariant value;
    int row = -1; // row of the data source
    const GridDataSource *source = nullptr;
    const GridColumn *column = nullptr;
    bool selected = false;
    bool focused = false;
};
using CellPainter = std::function<bool(const CellPaintContext &)>;

class GridColumn final
{
    Q_DISABLE_COPY_MOVE(GridColumn)
public:
    const QString &name() const { return m_name; }
    const QString &fieldName() const { return m_fieldName; }
    void setFieldName(const QString &field);
    const QString &caption() const { return m_caption; }
    void setCaption(const QString &caption);

    GridEditorKind kind() const { return m_kind; }
    void setKind(GridEditorKind kind);
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment);
    Qt::Alignment headerAlignment() const { return m_headerAlignment; }
    void setHeaderAlignment(Qt::Alignment alignment);
    const DisplayFormat &displayFormat() const { return m_format; }
    void setDisplayFormat(const QString &pattern);

    int width() const { return m_width; }
    void setWidth(int width);
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible);

    int bandIndex() const { return m_band; }
    int rowIndex() const { return m_row; }
    int colIndex() const { return m_col; }
    // Lines of text the column takes in its band row.
    int lineCount() const { return m_lineCount; }
    void setLineCount(int lines);
    int positionKey() const { return m_band * 10000 + m_row * 100 + m_col; }

    // Editability: the owner's word and the layout's; the column is editable only when both
    // (and its view) allow it. Image columns never are.
    bool ownerEditable() const { return m_ownerEditable; }
    void setEditable(bool editable);
    bool layoutEditable() const { return m_layoutEditable; }
    void setLayoutEditable(bool editable);
    bool isEditable() const;

    GridSortOrder sortOrder() const { return m_sortOrder; }
    int sortIndex() const { return m_sortIndex; }
    int groupIndex() const { return m_groupIndex; }

    // Image combo items and their images (16x16 usually).
    const QList<ImageComboItem> &comboItems() const { return m_items; }
    void setComboItems(const QList<ImageComboItem> &items);
    const QList<QImage> &images() const { return m_images; }
    void setImages(const QList<QImage> &images);

    // Text-with-button completion values.
    const QStringList &completionList() const { return m_completion; }
    void setCompletionList(const QStringList &values);

    // Check box placement inside its cell.
    Qt::Alignment checkAlignment() const { return m_alignment; }

    const CellPainter &painter() const { return m_painter; }
    void setPainter(CellPainter painter);

    // Height the column's cells need (thumbnails); 0 = the text height.
    int preferredRowHeight() const { return m_rowHeight; }
    void setPreferredRowHeight(int pixels);

    QVariant tag() const { return m_tag; }
    void setTag(const QVariant &tag) { m_tag = tag; }

    // The text a cell shows for a value, in the given locale.
    QString displayText(const QVariant &value, const QLocale &locale = QLocale()) const;
    // The combo item of a value, or null.
    const ImageComboItem *comboItem(const QVariant &value) const;

    BandedView *view() const { return m_view; }

private:
    friend class BandedView;
    GridColumn(BandedView *view, QString name, QString field);
    void changed(bool rows = false);

    BandedView *m_view;
    QString m_name;
    QString m_fieldName;
    QString m_caption;
    GridEditorKind m_kind = GridEditorKind::Text;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
    Qt::Alignment m_headerAlignment = Qt::AlignHCenter | Qt::AlignVCenter;
    DisplayFormat m_format;
    int m_width = 100;
    bool m_visible = true;
    int m_band = 0;
    int m_row = 0;
    int m_col = 0;
    int m_lineCount = 1;
    bool m_ownerEditable = true;
    bool m_layoutEditable = true;
    GridSortOrder m_sortOrder = GridSortOrder::None;
    int m_sortIndex = -1;
    int m_groupIndex = -1;
    QList<ImageComboItem> m_items;
    QList<QImage> m_images;
    QStringList m_completion;
    CellPainter m_painter;
    int m_rowHeight = 0;
    QVariant m_tag;
};

} // namespace vellumix
