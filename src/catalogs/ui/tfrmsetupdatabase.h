#pragma once
// The catalog settings dialog frmSetupDatabase, caption "Настройка каталога": the catalog picture
// with "Изменить картинку к каталогу", and a property grid with the categories "Авторизация",
// "Таблица" and "Каталог". The rows come from the catalog parameters when the dialog is shown and
// all of them are written back however it closes (ОК, Enter, Esc, the window's close button).
// Passwords are masked and never put into a widget: a password row shows "********" when one is
// set, and its editor starts with a placeholder that only an edit replaces.

#include "catalogs/catalogsetup.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace vellumix {

class CatalogParameters;
class SetupRowDelegate;

class TfrmSetupDatabase final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmSetupDatabase)

public:
    explicit TfrmSetupDatabase(QWidget *parent = nullptr);
    ~TfrmSetupDatabase() override;

    // The catalog the dialog works on: its folder (for "Data/image.bmp") and its parameters.
    // Set before each show; the parameters must outlive the show.
    void setCatalog(const QString &catalogPath, CatalogParameters *params);

    QTreeWidget *grid() const { return m_grid; }
    QPushButton *pictureButton() const { return m_pictureButton; }
    QPushButton *okButton() const { return m_ok; }
    QLabel *picture() const { return m_picture; }
    // The grid item of a parameter's row (tests and the window itself).
    QTreeWidgetItem *rowItem(const QString &parameter) const;
    const CatalogSetup &setup() const { return m_setup; }
    // Digest iterations of the passwords written (tests use few).
    void setDigestIterations(int iterations) { m_setup.setDigestIterations(iterations); }

    // "Изменить картинку к каталогу": asks for a file (through the program's file dialogs) and
    // makes it the catalog picture.
    void changePicture();

Q_SIGNALS:
    void shown();
    // The lines-per-cell limit both grid views take at once when the dialog closes.
    void rowCountApplied(int lines);
    // The catalog picture file was replaced (the main window shows it at once).
    void pictureChanged(const QString &pictureFile);

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    friend class SetupRowDelegate;
    void fill();
    void showPicture();
    void refreshRow(QTreeWidgetItem *item);
    void itemChanged(QTreeWidgetItem *item, int column);
    int rowIndex(const QTreeWidgetItem *item) const;

    QString m_catalogPath;
    CatalogParameters *m_params = nullptr;
    CatalogSetup m_setup;
    QLabel *m_picture;
    QPushButton *m_pictureButton;
    QTreeWidget *m_grid;
    SetupRowDelegate *m_delegate;
    QPushButton *m_ok;
    bool m_filling = false;
};

} // namespace vellumix
