#pragma once
// The program settings dialog "Настройки программы": the workspace and orders folders, the
// description-first option and the image editor. Its work is done by SetupModuleLogic; the
// window only shows the fields and hands them over on "Принять".

#include "core/setupmodule.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace vellumix {

class TdmModule;

class TfrmSetupModule final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmSetupModule)

public:
    // relistWorkspace lists the catalogs again after "Принять" (may be set later).
    explicit TfrmSetupModule(TdmModule &dm, QWidget *parent = nullptr);
    ~TfrmSetupModule() override;

    void setRelistWorkspace(std::function<void()> relist);

    // The fields as shown (tests read them after show and "Принять").
    SetupModuleFields fields() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void loadFields();
    void btnOkClick();
    void browseFolder(QLineEdit *edit);
    void browseFile(QLineEdit *edit, const QString &filter);

    TdmModule &m_dm;
    std::function<void()> m_relist;

    QLineEdit *m_workSpace;
    QLineEdit *m_ordersDir;
    QLineEdit *m_oneCFile;
    QLineEdit *m_imageEditor;
    QLineEdit *m_dbAge;
    QCheckBox *m_descriptionFirst;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};

} // namespace vellumix
