// The column palette window and its draggable labels.

#include "schema/ui/tfrmaddcolumntools.h"

#include "schema/columntype.h"

#include <QApplication>
#include <QDrag>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vellumix {

// Shows a small tool window of labels, one per column type, that can be dragged onto a header. A
// label turns a press and a long enough move into a drag whose data carries only its tag, and a
// drop target gets the tag back through tagOf. The close button and Escape only hide the window,
// so it can be shown again.
ColumnTypeLabel::ColumnTypeLabel(int tag, const QString &caption, QWidget *parent)
    : QLabel(caption, parent), m_tag(tag)
{
    setObjectName(u"lblType%1"_s.arg(tag));
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Raised);
    setMargin(4);
    setAlignment(Qt::AlignCenter);
    setCursor(Qt::OpenHandCursor);
}

void ColumnTypeLabel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        m_pressPos = event->position().toPoint();
    }
    QLabel::mousePressEvent(event);
}

void ColumnTypeLabel::mouseMoveEvent(QMouseEvent *event)
{
    // A short move stays a click. With a start distance of 10, moving 6 across and 4 down adds up
    // to 10 and starts the drag.
    if (!m_pressed || !(event->buttons() & Qt::LeftButton) ||
        (event->position().toPoint() - m_pressPos).manhattanLength() < QApplication::startDragDistance()) {
        QLabel::mouseMoveEvent(event);
        return;
    }
    // Cleared before exec, which runs until the drop, so that another drag needs a new press.
    m_pressed = false;
    // Qt deletes the drag object itself, and the object owns its MIME data; neither is deleted
    // here.
    auto *drag = new QDrag(this);
    drag->setMimeData(TfrmAddColumnTools::mimeDataFor(m_tag));
    drag->setPixmap(grab());
    drag->exec(Qt::CopyAction);
}

TfrmAddColumnTools::TfrmAddColumnTools(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), m_close(new QPushButton(u"Закрыть"_s))
{
    setObjectName(u"frmAddColumnTools"_s);
    setWindowTitle(u"Добавить столбец"_s);
    auto *layout = new QVBoxLayout(this);
    auto *hint = new QLabel(u"Перетащите элемент на заголовок"_s);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    for (int tag = 0; tag <= 6; ++tag) {
        // Created without a parent; addWidget below hands the label to the window, which then owns
        // it.
        auto *label = new ColumnTypeLabel(tag, columntypes::caption(columntypes::fromButtonTag(tag)));
        m_labels.append(label);
        layout->addWidget(label);
    }
    layout->addStretch(1);
    m_close->setObjectName(u"btnClose"_s);
    connect(m_close, &QPushButton::clicked, this, &QWidget::hide);
    layout->addWidget(m_close);
}

TfrmAddColumnTools::~TfrmAddColumnTools() = default;

QString TfrmAddColumnTools::mimeType()
{
    return u"application/x-vellumix-column-type"_s;
}

// Writes the tag as decimal text, 3 as "3", which tagOf parses back. The caller owns the result
// until it passes it on, as mouseMoveEvent does to the drag.
QMimeData *TfrmAddColumnTools::mimeDataFor(int tag)
{
    auto *data = new QMimeData;
    data->setData(mimeType(), QByteArray::number(tag));
    return data;
}

std::optional<int> TfrmAddColumnTools::tagOf(const QMimeData *data)
{
    if (!data || !data->hasFormat(mimeType()))
        return std::nullopt;
    bool ok = false;
    const int tag = data->data(mimeType()).toInt(&ok);
    // Refuses data that is no number and a number that maps to ColumnType::Plain, so a caller
    // never receives such a tag.
    if (!ok || columntypes::fromButtonTag(tag) == ColumnType::Plain)
        return std::nullopt;
    return tag;
}

void TfrmAddColumnTools::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace vellumix
