// The steps of the program settings dialog, in the order the dialog runs them.

#include "core/setupmodule.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace vellumix {

SetupModuleLogic::SetupModuleLogic(ProgramSettings &settings, RegistryStore ordersKey,
                                   std::function<void()> relistWorkspace)
    : m_settings(settings), m_ordersKey(std::move(ordersKey)), m_relistWorkspace(std::move(relistWorkspace))
{}

RegistryStore SetupModuleLogic::defaultOrdersKey()
{
    return RegistryStore(RegistryStore::Hive::LocalMachine, u"SOFTWARE\\Quorbeline\\Orders"_s);
}

SetupModuleFields SetupModuleLogic::load() const
{
    SetupModuleFields f;
    f.workSpace = m_settings.read(u"WorkDir"_s);
    f.ordersDir = m_settings.read(u"OrdersDir"_s);
    f.oneCFile = m_settings.read(u"1CFile"_s);
    f.dbAge = m_settings.read(u"DBAge"_s);
    f.imageEditor = m_settings.read(u"ImageEditor"_s);
    // Exactly "yes": the comparison respects letter case.
    f.descriptionFirst = m_settings.read(u"ShowDescriptionFirst"_s) == u"yes"_s;
    return f;
}

QString SetupModuleLogic::withTrailingSeparator(const QString &folder)
{
    if (folder.isEmpty() || folder.endsWith(QDir::separator()) || folder.endsWith(u'/'))
        return folder;
    return folder + QDir::separator();
}

void SetupModuleLogic::accept(SetupModuleFields &fields)
{
    // 1. The workspace ends in a separator.
    fields.workSpace = withTrailingSeparator(fields.workSpace);
    // 2. A view file of the orders window belongs to the old workspace's orders.
    if (m_settings.read(u"WorkDir"_s) != fields.workSpace)
        m_ordersKey.writeString(u"OrdersIniFile"_s, QString());
    // 3.
    m_settings.write(u"WorkDir"_s, fields.workSpace);
    // 4.
    fields.ordersDir = withTrailingSeparator(fields.ordersDir);
    m_settings.write(u"OrdersDir"_s, fields.ordersDir);
    // 5.
    m_settings.write(u"1CFile"_s, fields.oneCFile);
    m_settings.write(u"DBAge"_s, fields.dbAge);
    m_settings.write(u"ImageEditor"_s, fields.imageEditor);
    // 6.
    m_settings.write(u"ShowDescriptionFirst"_s, fields.descriptionFirst ? u"yes"_s : u"no"_s);
    // 7. The orders window keeps its own copy of the orders folder.
    m_ordersKey.writeString(u"OrdersDir"_s, fields.ordersDir);
    // 8.
    if (m_relistWorkspace)
        m_relistWorkspace();
}

} // namespace vellumix
