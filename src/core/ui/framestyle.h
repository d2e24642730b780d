#pragma once
// The application's style: the platform's own, with three changes for the main window's frame.
// - The few standard icons which every bar and dock panel asks for (the bar extension arrows, the
//   panel buttons) are made once, and only when first drawn or measured: the base style reads
//   them from image files, which loads every image-format plug-in, and at start none is visible.
// - Over Fusion (the style Qt picks where no desktop names one), the bars and the tab frame are
//   drawn with rectangle fills. Fusion draws them with one-pixel pen lines, and the raster engine
//   splits every line longer than about a hundred pixels across a thread pool and waits for it:
//   some eighty hand-offs on the first paint of the main window alone, and again on each repaint.

#include <QHash>
#include <QIcon>
#include <QProxyStyle>

namespace vellumix {

class FrameStyle final : public QProxyStyle
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrameStyle)

public:
    // Over the style the application would use (the platform's, or the one asked for by -style).
    FrameStyle();
    ~FrameStyle() override;

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;

    // Whether that icon is made once; the others come from the base style each time.
    static bool isKept(StandardPixmap standardIcon);
    // Whether the bars and the tab frame are drawn here (the base style is Fusion).
    bool drawsFrame() const;

private:
    mutable QHash<int, QIcon> m_kept;
};

} // namespace vellumix
