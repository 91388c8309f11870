#include "cli/CliCommand.h"

namespace cli {

QString Context::required(const QString& name) const
{
    const QString value = options.value(name);
    if (value.isEmpty())
        throw UsageError{QStringLiteral("falta a opção --%1").arg(name)};
    return value;
}

double Context::company() const
{
    bool ok = false;
    const double code = required(QStringLiteral("company")).toDouble(&ok);
    if (!ok)
        throw UsageError{QStringLiteral("--company deve ser um número")};
    return code;
}

QDate Context::date(const QString& name) const
{
    const QDate day = QDate::fromString(required(name), QStringLiteral("dd/MM/yyyy"));
    if (!day.isValid())
        throw UsageError{QStringLiteral("--%1 deve estar no formato DD/MM/AAAA").arg(name)};
    return day;
}

QList<Command>& registry()
{
    static QList<Command> all;
    return all;
}

void registerCommand(const Command& command) { registry().append(command); }
const QList<Command>& commands() { return registry(); }

} // namespace cli
