#pragma once
// The splash window, shown for a second at start and as the about box: a borderless, topmost
// 497 x 299 window centred on the desktop with the program's picture and its version.

#include <QDialog>
#include <QIcon>
#include <QImage>
#include <QPixmap>

class QLabel;
class QPainter;

namespace vellumix {

class TfrmSplash final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmSplash)

public:
    explicit TfrmSplash(QWidget *parent = nullptr);
    // With its picture already painted (at pictureSize(), e.g. on another thread while the program
    // starts); a null image is painted here.
    explicit TfrmSplash(QImage picture, QWidget *parent = nullptr);
    ~TfrmSplash() override;

    // The program's version: the one the build was made with, "0000" when it has none.
    static QString versionString();
    // The splash's size, 497 x 299.
    static QSize pictureSize() { return {497, 299}; }
    // The program's picture at the given size (also the source of the window icon), opaque. Safe
    // to call on any thread once the application object exists.
    static QImage programPicture(const QSize &size);
    static QPixmap programPixmap(const QSize &size);

    QLabel *buildLabel() const { return m_build; }
    // The window icon: the painted picture made small.
    QIcon programIcon() const;
    // The same made from a picture, on any thread (the start makes both on one of its own).
    static QImage programIconImage(const QImage &picture);

    // The picture and the icon, as painted for this version, size and interface font. They are
    // kept in a file in the folder, so a later start only reads them back; a missing, damaged or
    // outdated file is painted anew and replaced, and a folder that cannot be written only means
    // painting each time. Safe on any thread once the application object exists.
    struct Pictures
    {
        QImage picture;
        QImage icon;
    };
    static Pictures keptPictures(const QSize &size, const QString &folder);
    // The user's cache folder of the program.
    static QString pictureFolder();
    static QString pictureFileName() { return QStringLiteral("program-picture.bin"); }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static void paintProgramPicture(QPainter &p, const QSize &size);

    QLabel *m_picture;
    QLabel *m_build;
};

} // namespace vellumix
