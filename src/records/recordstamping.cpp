// Insert and post stamps of the record tables.

#include "records/recordstamping.h"

#include "core/dataset.h"
#include "core/documentstore.h"
#include "records/stamps.h"

namespace vellumix {

RecordStamping::RecordStamping(DocumentStore &store, QObject *parent) : QObject(parent), m_store(store) {}

RecordStamping::~RecordStamping() = default;

void RecordStamping::attach(Dataset &table)
{
    Dataset *t = &table;
    // With this object as context, Qt drops the connection when either side is destroyed. A second
    // attach() of the same table would connect both handlers again and stamp twice.
    connect(t, &Dataset::afterInsert, this, [this, t] { stampInsert(*t); });
    // The handler leaves the signal's bool argument untouched, so stamping does not use it to
    // influence the post.
    connect(t, &Dataset::beforePost, this, [this, t](bool &) { stampPost(*t); });
}

void RecordStamping::detach(Dataset &table)
{
    disconnect(&table, nullptr, this, nullptr);
}

bool RecordStamping::isEnabled() const
{
    // A bound getter takes precedence; m_enabled is then not read and keeps the value it had
    // before binding.
    return m_getEnabled ? m_getEnabled() : m_enabled;
}

void RecordStamping::setEnabled(bool on)
{
    if (m_setEnabled)
        m_setEnabled(on);
    else
        m_enabled = on;
}

void RecordStamping::bindEnabledFlag(std::function<bool()> get, std::function<void(bool)> set)
{
    m_getEnabled = std::move(get);
    m_setEnabled = std::move(set);
}

void RecordStamping::stampInsert(Dataset &table)
{
    if (table.hasField(systemfields::Guid))
        table.setValue(systemfields::Guid, stamps::newGuid());
}

void RecordStamping::stampPost(Dataset &table)
{
    if (!isEnabled())
        return;
    if (table.hasField(systemfields::Ts))
        table.setValue(systemfields::Ts, stamps::timeStamp());
    // "TS" is already in the row here, so a failure to store "DataAge" leaves that stamp in place
    // and only reaches stampFailed.
    try {
        stamps::writeDataAge(m_store, m_locale);
        m_lastError.clear();
    } catch (const std::exception &e) {
        m_lastError = QString::fromUtf8(e.what());
        Q_EMIT stampFailed(m_lastError);
    }
}

} // namespace vellumix
