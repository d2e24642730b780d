#pragma once
// The card view: one record as a vertical list of captioned values (captions in bold on the
// window colour, values on light blue), editable where the column is, with text drops onto a
// value. It shows the visible columns of a BandedView over a data source, picture columns left
// out.

#include "grid/bandedview.h"
#include "grid/griddatasource.h"

#include <QLocale>
#include <QPointer>
#include <QScrollArea>

class QGridLayout;
class QLabel;

namespace vellumix {

class GridCardView final : public QScrollArea
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GridCardView)
public:
    explicit GridCardView(QWidget *parent = nullptr);

    void setView(BandedView *view);
    void setDataSource(GridDataSource *source);
    void setRow(int row);
    int row() const { return m_row; }
    void setGridLocale(const QLocale &locale);
    void setBeforeEditHandler(std::function<bool(int row, GridColumn *column)> handler);
    // Rebuilds the rows after columns changed.
    void rebuild();

    // The value widget of a column (tests, focus).
    QWidget *valueWidget(const GridColumn *column) const;
    QLabel *captionLabel(const GridColumn *column) const;
    // Writes a value as an edit does; false when refused (read-only, handler, type).
    bool setValue(GridColumn *column, const QVariant &value);

Q_SIGNALS:
    void valueEdited(int row, vellumix::GridColumn *column);
    // Text dropped onto a value: accepted=false when the value does not fit the column's type.
    void textDropped(int row, vellumix::GridColumn *column, const QString &text, bool accepted);
    void buttonClicked(int row, vellumix::GridColumn *column);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Item
    {
        GridColumn *column;
        QLabel *caption;
        QWidget *value;
    };
    void load();
    void commit(const Item &item);
    bool convert(const GridColumn *column, const QString &text, QVariant *out) const;

    QPointer<BandedView> m_view;
    QPointer<GridDataSource> m_source;
    int m_row = -1;
    QLocale m_locale;
    QWidget *m_body;
    QGridLayout *m_layout;
    QList<Item> m_items;
    bool m_loading = false;
    std::function<bool(int, GridColumn *)> m_beforeEdit;
};

} // namespace vellumix
