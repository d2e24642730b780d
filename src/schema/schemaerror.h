#pragma once
// Errors of the table schema: a document that does not parse, and values of field entries that
// do not convert (a boolean or integer element holding other text). Their message is Russian and
// goes to the application's error box as it stands.

#include <QString>

#include <stdexcept>

namespace vellumix {

class SchemaError : public std::runtime_error
{
public:
    explicit SchemaError(const QString &message);
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// A text that should be a boolean or an integer and is not.
class ConversionError final : public SchemaError
{
public:
    using SchemaError::SchemaError;
};

} // namespace vellumix
