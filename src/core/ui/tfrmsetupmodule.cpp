// The program settings dialog.

#include "core/ui/tfrmsetupmodule.h"

#include "core/dmmodule.h"
#include "platform/ui/filedialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vellumix {

namespace {

// Builds a modal settings dialog in its constructor and moves six values between its widgets and a
// SetupModuleLogic made over the settings of the module passed in. Showing the dialog reloads the
// widgets, the browse buttons only change the text of an edit, and the values go back to the logic
// when the accept button is clicked. Cancelling therefore just closes the window, and the next
// show overwrites whatever was typed. The hidden 1C file and age fields are loaded and handed back
// like the visible ones, so accepting does not lose their values.
QLineEdit *makeEdit(const QString &name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setMinimumWidth(320);
    return edit;
}

QToolButton *makeBrowse(const QString &name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(u"..."_s);
    return button;
}

} // namespace

TfrmSetupModule::TfrmSetupModule(TdmModule &dm, QWidget *parent) : QDialog(parent), m_dm(dm)
{
    setObjectName(u"frmSetupModule"_s);
    setWindowTitle(u"Настройки программы"_s);
    setModal(true);

    auto *layout = new QVBoxLayout(this);

    auto *groupDb = new QGroupBox(u"База данных"_s, this);
    groupDb->setObjectName(u"grpDatabase"_s);
    auto *grid = new QGridLayout(groupDb);
    auto *lblWorkSpace = new QLabel(u"Путь к базе каталогов на диске :"_s, groupDb);
    m_workSpace = makeEdit(u"eWorkSpace"_s, groupDb);
    auto *btnWorkSpace = makeBrowse(u"btnWorkSpace"_s, groupDb);
    auto *lblOrders = new QLabel(u"Путь к базе заказов :"_s, groupDb);
    m_ordersDir = makeEdit(u"eOrdersDir"_s, groupDb);
    auto *btnOrders = makeBrowse(u"btnOrdersDir"_s, groupDb);
    auto *lbl1C = new QLabel(u"Файл импорта 1С"_s, groupDb);
    lbl1C->setObjectName(u"lbl1CFile"_s);
    m_oneCFile = makeEdit(u"e1CFile"_s, groupDb);
    auto *btn1C = makeBrowse(u"btn1CFile"_s, groupDb);
    // Each setting takes two grid rows: a label spanning both columns, then the edit in column 0
    // and its button in column 1.
    grid->addWidget(lblWorkSpace, 0, 0, 1, 2);
    grid->addWidget(m_workSpace, 1, 0);
    grid->addWidget(btnWorkSpace, 1, 1);
    grid->addWidget(lblOrders, 2, 0, 1, 2);
    grid->addWidget(m_ordersDir, 3, 0);
    grid->addWidget(btnOrders, 3, 1);
    grid->addWidget(lbl1C, 4, 0, 1, 2);
    grid->addWidget(m_oneCFile, 5, 0);
    grid->addWidget(btn1C, 5, 1);
    // The 1C file is set elsewhere; the dialog keeps its value but does not show it.
    lbl1C->hide();
    // An explicit hide() lasts when the dialog itself is shown. The edit stays a live widget, so
    // loadFields() and fields() work with it as with a visible one.
    m_oneCFile->hide();
    btn1C->hide();
    layout->addWidget(groupDb);

    auto *groupUi = new QGroupBox(u"Интерфейс"_s, this);
    groupUi->setObjectName(u"grpInterface"_s);
    auto *uiLayout = new QVBoxLayout(groupUi);
    m_descriptionFirst = new QCheckBox(u"Показывать страницу с описанием первой"_s, groupUi);
    m_descriptionFirst->setObjectName(u"eDescriptionFirst"_s);
    uiLayout->addWidget(m_descriptionFirst);
    layout->addWidget(groupUi);

    auto *groupEditor = new QGroupBox(u"Редактор изображений"_s, this);
    groupEditor->setObjectName(u"grpImageEditor"_s);
    auto *editorLayout = new QHBoxLayout(groupEditor);
    m_imageEditor = makeEdit(u"eImageEditor"_s, groupEditor);
    auto *btnEditor = makeBrowse(u"btnImageEditor"_s, groupEditor);
    editorLayout->addWidget(m_imageEditor);
    editorLayout->addWidget(btnEditor);
    layout->addWidget(groupEditor);

    // The age limit of the data is kept, hidden, with its value as read.
    auto *ageRow = new QWidget(this);
    ageRow->setObjectName(u"pnlDBAge"_s);
    auto *ageLayout = new QHBoxLayout(ageRow);
    ageLayout->setContentsMargins(0, 0, 0, 0);
    ageLayout->addWidget(new QLabel(u"Срок актуальности базы данных "_s, ageRow));
    m_dbAge = new QLineEdit(ageRow);
    m_dbAge->setObjectName(u"eDBAge"_s);
    // The validator limits typed input to 0 to 99999; it does not check text put in by setText(),
    // so a stored value outside that range is kept as it was read.
    m_dbAge->setValidator(new QIntValidator(0, 99999, m_dbAge));
    ageLayout->addWidget(m_dbAge);
    ageLayout->addWidget(new QLabel(u"дней"_s, ageRow));
    ageRow->hide();
    layout->addWidget(ageRow);

    auto *buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(u"Принять"_s, QDialogButtonBox::AcceptRole);
    m_ok->setObjectName(u"btnOk"_s);
    m_cancel = buttons->addButton(u"Отмена"_s, QDialogButtonBox::RejectRole);
    m_cancel->setObjectName(u"btnCancel"_s);
    m_ok->setDefault(true); // Enter; Esc rejects as in every QDialog
    layout->addWidget(buttons);

    // The accept button goes to btnOkClick() and not straight to accept(), because the values must
    // be stored before the window closes.
    connect(m_ok, &QPushButton::clicked, this, &TfrmSetupModule::btnOkClick);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnWorkSpace, &QToolButton::clicked, this, [this] { browseFolder(m_workSpace); });
    connect(btnOrders, &QToolButton::clicked, this, [this] { browseFolder(m_ordersDir); });
    connect(btn1C, &QToolButton::clicked, this, [this] { browseFile(m_oneCFile, u"XML Files|*.xml"_s); });
    connect(btnEditor, &QToolButton::clicked, this, [this] { browseFile(m_imageEditor, QString()); });
}

TfrmSetupModule::~TfrmSetupModule() = default;

void TfrmSetupModule::setRelistWorkspace(std::function<void()> relist)
{
    // The callback is read only when the accept button is clicked, so it can be set or replaced at
    // any time before that.
    m_relist = std::move(relist);
}

void TfrmSetupModule::showEvent(QShowEvent *event)
{
    // Loading before the base class handles the event drops edits left from a cancelled showing of
    // the same dialog object.
    loadFields();
    QDialog::showEvent(event);
}

void TfrmSetupModule::loadFields()
{
    // Loading needs no relist callback. The orders key must be the same as in btnOkClick(), or the
    // dialog would read another value than the one it stores.
    const SetupModuleFields f =
        SetupModuleLogic(m_dm.settings(), SetupModuleLogic::defaultOrdersKey()).load();
    m_workSpace->setText(f.workSpace);
    m_ordersDir->setText(f.ordersDir);
    m_oneCFile->setText(f.oneCFile);
    m_dbAge->setText(f.dbAge);
    m_imageEditor->setText(f.imageEditor);
    m_descriptionFirst->setChecked(f.descriptionFirst);
}

// A new setting has to be added both here and in loadFields(); missing here, it would reach the
// logic with the default of SetupModuleFields.
SetupModuleFields TfrmSetupModule::fields() const
{
    SetupModuleFields f;
    f.workSpace = m_workSpace->text();
    f.ordersDir = m_ordersDir->text();
    f.oneCFile = m_oneCFile->text();
    f.dbAge = m_dbAge->text();
    f.imageEditor = m_imageEditor->text();
    f.descriptionFirst = m_descriptionFirst->isChecked();
    return f;
}

void TfrmSetupModule::btnOkClick()
{
    // The copy is not const, because the logic completes the folder texts in place.
    SetupModuleFields f = fields();
    SetupModuleLogic logic(m_dm.settings(), SetupModuleLogic::defaultOrdersKey(), m_relist);
    logic.accept(f);
    // The completed folder texts are shown as they were stored.
    m_workSpace->setText(f.workSpace);
    m_ordersDir->setText(f.ordersDir);
    // This is QDialog's accept(), which closes the window with the Accepted result, not the
    // logic's method called above.
    accept();
}

void TfrmSetupModule::browseFolder(QLineEdit *edit)
{
    const QString chosen = dialogs::folder(this, u"Выберите каталог базы данных"_s, edit->text());
    // An empty result leaves the edit unchanged; a chosen folder is shown with the platform's own
    // separators.
    if (!chosen.isEmpty())
        edit->setText(QDir::toNativeSeparators(chosen));
}

void TfrmSetupModule::browseFile(QLineEdit *edit, const QString &filter)
{
    // Qt's file dialogs leave the current directory alone, which relative settings rely on.
    const QString chosen = dialogs::openFileName(this, QString(), edit->text(), filter);
    if (!chosen.isEmpty())
        edit->setText(QDir::toNativeSeparators(chosen));
}

} // namespace vellumix
