#pragma once
// The column palette frmAddColumnTools: a tool window on top of the main window with the text
// "Перетащите элемент на заголовок" and the seven column types as labels that can be dragged
// (tags 0 to 6, as the quick-add buttons). The master view's headers accept the drag; the drag
// carries the tag under mimeType(). "Закрыть" hides the palette.

#include <QLabel>
#include <QList>
#include <QWidget>

#include <optional>

class QMimeData;
class QPushButton;

namespace vellumix {

// One draggable type label.
class ColumnTypeLabel final : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ColumnTypeLabel)

public:
    ColumnTypeLabel(int tag, const QString &caption, QWidget *parent = nullptr);
    int tag() const { return m_tag; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    int m_tag;
    QPoint m_pressPos;
    bool m_pressed = false;
};

class TfrmAddColumnTools final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmAddColumnTools)

public:
    explicit TfrmAddColumnTools(QWidget *parent = nullptr);
    ~TfrmAddColumnTools() override;

    // The drag's format and its contents: the tag as decimal text.
    static QString mimeType();
    static QMimeData *mimeDataFor(int tag);
    // The tag a drag carries; nothing for other drags or a tag out of range.
    static std::optional<int> tagOf(const QMimeData *data);

    const QList<ColumnTypeLabel *> &labels() const { return m_labels; }
    QPushButton *closeButton() const { return m_close; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QList<ColumnTypeLabel *> m_labels;
    QPushButton *m_close;
};

} // namespace vellumix
