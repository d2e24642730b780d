#pragma once
// The application's style: the platform's own, except that the few standard icons which every
// bar and dock panel of the main window asks for (the bar extension arrows, the panel buttons) are
// made once. The style reads them from image files on every request, and the frame has many bars.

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

    // Whether that icon is made once; the others come from the base style each time.
    static bool isKept(StandardPixmap standardIcon);

private:
    mutable QHash<int, QIcon> m_kept;
};

} // namespace vellumix
