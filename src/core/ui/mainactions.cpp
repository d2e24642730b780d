// The main window's action table. Actions of subsystems that are not wired in yet stay disabled
// (enabled = false): they exist, so menus and bars are complete, but none pretends to work.

#include "core/ui/mainactions.h"

#include <array>

namespace vellumix {

namespace {

// clang-format off
constexpr std::array kActions = {
    // Start-up, help and exit.
    MainActionSpec{u"actionServicesInit", u"", u"", u"", u"Services", true, false},
    MainActionSpec{u"actionMenuExit", u"Выход", u"Выход", u"", u"Menu", true, false},
    MainActionSpec{u"actionMenuHelpFromFile", u"Из файла", u"Из файла", u"F1", u"Menu", true, false},
    MainActionSpec{u"actionAbout", u"О программе", u"О программе", u"", u"Menu", true, false},
    // Entries without effect: enabled, they do nothing.
    MainActionSpec{u"actionMenuHelpFromInternet", u"Из интернета", u"Из интернета", u"", u"Menu", true, false},
    MainActionSpec{u"actionMenuHelpDayHelp", u"Подсказка дня", u"Подсказка дня", u"", u"Menu", true, false},
    MainActionSpec{u"actionMenuAdditionalColumns", u"Доп. колонки", u"Доп. колонки", u"", u"Menu", true, false},
    // Program settings.
    MainActionSpec{u"actionMenuSetup", u"Настройки", u"Настройки", u"", u"Menu", true, false},
    // Records. The record post comes before the catalog save and so keeps Ctrl+S.
    MainActionSpec{u"actionUpdateRecord", u"", u"", u"Ctrl+S", u"Records", false, false},
    MainActionSpec{u"actionAddDetailRow", u"Добавить запись", u"Добавить запись", u"", u"Records", false, false},
    MainActionSpec{u"actionDuplicateLine", u"Дублировать запись", u"Дублировать запись", u"", u"Records", false, false},
    MainActionSpec{u"actionDuplicateDetailLine", u"", u"", u"", u"Records", false, false},
    MainActionSpec{u"actionMenuItemAdd", u"Добавить", u"Добавить", u"", u"Menu", false, false},
    MainActionSpec{u"actionMenuItemDuplicate", u"Дублировать", u"Дублировать", u"", u"Menu", false, false},
    MainActionSpec{u"actionMenuItemDelete", u"Удалить", u"Удалить", u"", u"Menu", false, false},
    MainActionSpec{u"actionMenuItemRefresh", u"Обновить", u"Обновить", u"", u"Menu", false, false},
    // Catalog list, opening, saving.
    MainActionSpec{u"actionDBBarCreateSelect", u"", u"", u"", u"Database", false, false},
    MainActionSpec{u"actionSaveDB", u"Сохранить каталог", u"Сохранить каталог", u"Ctrl+Alt+S", u"Database", false, false},
    MainActionSpec{u"actionDBDisconnect", u"", u"", u"", u"Database", false, false},
    MainActionSpec{u"actionServicesMakeDatabaseDisabled", u"", u"", u"", u"Services", false, false},
    MainActionSpec{u"actionServicesMakeDatabaseEnabled", u"", u"", u"", u"Services", false, false},
    MainActionSpec{u"actionDBShowDescription", u"Описание каталога", u"Описание каталога", u"F2", u"Database", false, false},
    // Catalog parameters and passwords.
    MainActionSpec{u"actionMenuSetupDatabase", u"Настройка БД", u"Настройка каталога", u"", u"Menu", false, false},
    MainActionSpec{u"actionMenuShowHiddenColumns", u"Защищенные колонки", u"Защищенные колонки", u"", u"Menu", false, false},
    // Catalog archives.
    MainActionSpec{u"actionMenuStoreDatabase", u"Отправить в Vellumix", u"Выгрузить каталог", u"", u"Menu", false, false},
    MainActionSpec{u"actionMenuLoadDatabase", u"Принять из Vellumix", u"Загрузить каталог", u"", u"Menu", false, false},
    // Catalog maintenance.
    MainActionSpec{u"actionMenuTemplates", u"Создать из шаблона", u"Создать из шаблона", u"", u"Menu", false, false},
    MainActionSpec{u"actionDBDelete", u"Удалить каталог", u"Удалить каталог", u"Ctrl+Alt+D", u"Database", false, false},
    MainActionSpec{u"actionDBCompact", u"Сжать каталог", u"Сжать каталог", u"", u"Database", false, false},
    // Columns and value lists.
    MainActionSpec{u"actionAddColumn", u"Добавить столбец", u"Добавить столбец", u"", u"Columns", false, false},
    MainActionSpec{u"actionMenuColumnChange", u"Изменить колонки", u"Изменить колонки", u"", u"Menu", false, false},
    MainActionSpec{u"actionMenuColumnForm", u"Показать\\Скрыть", u"Показать\\Скрыть", u"", u"Menu", false, false},
    MainActionSpec{u"actionServiceUpdateColumnCaprions", u"", u"", u"", u"Services", false, false},
    MainActionSpec{u"actionServiceLookupClear", u"Очистка контекстного поиска", u"Очистка контекстного поиска", u"", u"Services", false, false},
    MainActionSpec{u"actionServiceLookupEnabled", u"Подстановка", u"Подстановка", u"", u"Services", false, true},
    MainActionSpec{u"actionServiceLookupBtnRender", u"", u"", u"", u"Services", false, false},
    // Images.
    MainActionSpec{u"actionAddImage", u"Добавить изображение", u"Добавить изображение", u"", u"Images", false, false},
    MainActionSpec{u"actionViewImage", u"Просмотреть изображение", u"Просмотреть изображение", u"", u"Images", false, false},
    MainActionSpec{u"actionShowOriginal", u"Показать 1:1", u"Показать 1:1", u"", u"Images", false, false},
    MainActionSpec{u"actionViewInPhotoshop", u"Открыть в Photoshop", u"Открыть в Photoshop", u"", u"Images", false, false},
    MainActionSpec{u"actionMenuUpdateFromPhotoshop", u"Обновить из Photoshop", u"Обновить из Photoshop", u"", u"Menu", false, false},
    MainActionSpec{u"actionOpenImageForEdit", u"Открыть в редакторе", u"Открыть в редакторе", u"", u"Images", false, false},
    MainActionSpec{u"actionOpenImageForUpdate", u"Обновить изображение", u"Обновить изображение", u"", u"Images", false, false},
    MainActionSpec{u"actionShowAsForm", u"Карточки", u"Карточки", u"Ctrl+Alt+F", u"Table", false, false},
    // Views.
    MainActionSpec{u"actionSelectView", u"Выбрать вид", u"Выбрать вид", u"", u"Views", false, false},
    MainActionSpec{u"actionViewAdd", u"Добавить вид", u"Добавить вид", u"", u"Views", false, false},
    MainActionSpec{u"actionBackupViews", u"Зафиксировать виды", u"Зафиксировать виды", u"", u"Views", false, false},
    MainActionSpec{u"actionRestoreViews", u"Восстановить зафиксированные виды (Ctrl+`)", u"Восстановить зафиксированные виды", u"", u"Views", false, false, u"Ctrl+`"},
    // Presentation.
    MainActionSpec{u"actionAddBand", u"Добавить планку", u"Добавить планку", u"", u"Table", false, false},
    MainActionSpec{u"actionDeleteBand", u"Удалить планку", u"Удалить планку", u"", u"Table", false, false},
    MainActionSpec{u"actionTableGroups", u"Группировки", u"Группировки", u"", u"Table", false, true},
    MainActionSpec{u"actionTableHeader", u"Заголовок таблицы", u"Заголовок таблицы", u"", u"Table", false, true},
    MainActionSpec{u"actionTableFooter", u"Нижняя часть таблицы", u"Нижняя часть таблицы", u"", u"Table", false, true},
    MainActionSpec{u"actionTableIndicator", u"Индикатор строки", u"Индикатор строки", u"", u"Table", false, true},
    MainActionSpec{u"actionTableBands", u"Объединения колонок", u"Объединения колонок", u"", u"Table", false, true},
    MainActionSpec{u"actionSetupDetails", u"Вид деталей", u"Вид деталей", u"Ctrl+Q", u"Table", false, false},
    // Styles.
    MainActionSpec{u"actionMenuSelectStyles", u"Выбрать стиль", u"Выбрать стиль", u"", u"Menu", false, false},
    MainActionSpec{u"actionSaveTableStyle", u"", u"", u"", u"Styles", false, false},
    MainActionSpec{u"actionLoadStyle", u"", u"", u"", u"Styles", false, false},
    MainActionSpec{u"actionSetTableStyle", u"ОС Стиль", u"ОС Стиль", u"", u"Styles", false, true},
    MainActionSpec{u"actionStyleUseNative", u"", u"", u"", u"Styles", false, false},
    // Word search and filters.
    MainActionSpec{u"actionSearchMakeWords", u"", u"", u"Ctrl+Alt+Z", u"Search", false, false},
    MainActionSpec{u"actionSearchMakeFieldList", u"", u"", u"", u"Search", false, false},
    MainActionSpec{u"actionSearchExecute", u"Найти", u"Найти", u"", u"Search", false, false},
    MainActionSpec{u"actionMenuFilterForm", u"Расширенный фильтр", u"Расширенный фильтр", u"F8", u"Menu", false, false},
    MainActionSpec{u"actionLoadFilter", u"", u"", u"F10", u"Filter", false, false},
    MainActionSpec{u"actionSaveFilter", u"", u"", u"F11", u"Filter", false, false},
    MainActionSpec{u"actionMakeFilter", u"", u"", u"Ctrl+Alt+G", u"Filter", false, false},
    MainActionSpec{u"actionConnectFilter", u"", u"", u"", u"Filter", false, false},
    MainActionSpec{u"actionDisconnectFilter", u"", u"", u"", u"Filter", false, false},
    // Orders.
    MainActionSpec{u"actionShowOrders", u"Заказы", u"Заказы", u"Ctrl+O", u"Orders", false, false},
    MainActionSpec{u"actionOrderShowCurrent", u"", u"", u"", u"Orders", false, false},
    MainActionSpec{u"actionAddToOrder", u"", u"", u"", u"Orders", false, false},
    MainActionSpec{u"actionMenuItemAddToOrder", u"Добавить в заказ", u"Добавить в заказ", u"Ctrl+W", u"Menu", false, false},
    // Guides.
    MainActionSpec{u"actionMenuWizardAdd", u"Добавить ГИД", u"Добавить ГИД", u"", u"Menu", false, false},
    MainActionSpec{u"actionWizardSetup", u"Настройка ГИДа", u"Настройка ГИДа", u"F3", u"Wizard", false, false},
    MainActionSpec{u"actionMenuWizardToOrderSetup", u"Настройка формирования полей заказа", u"Настройка формирования полей заказа", u"Ctrl+Alt+W", u"Menu", false, false},
    // Plug-ins, import, export and printing.
    MainActionSpec{u"actionServiceLoadPlugins", u"", u"", u"", u"Services", false, false},
    MainActionSpec{u"actionMenuInport1C", u"Импорт из 1С", u"Импорт из 1С", u"", u"Menu", false, false},
    MainActionSpec{u"actionExportToExcel", u"Отправить в Excel", u"Отправить в Excel", u"Ctrl+Alt+E", u"Export", false, false},
    MainActionSpec{u"actionMenuExportToXML", u"Отправить в XML", u"Отправить в XML", u"", u"Menu", false, false},
    MainActionSpec{u"actionMenuPrintCatalog", u"Распечатать каталог", u"Распечатать каталог", u"Ctrl+P", u"Menu", false, false},
};
// clang-format on

} // namespace

std::span<const MainActionSpec> mainActionTable()
{
    return kActions;
}

const MainActionSpec *findMainAction(const QString &name)
{
    for (const MainActionSpec &spec : kActions) {
        if (name == QStringView(spec.name))
            return &spec;
    }
    return nullptr;
}

} // namespace vellumix
