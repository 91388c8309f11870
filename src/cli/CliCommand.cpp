#include "cli/CliCommand.h"

#include "db/Query.h"
#include "core/Error.h"

namespace cli {

QString Context::required(const QString& name) const
{
    const QString value = options.value(name);
    if (value.isEmpty())
        throw UsageError{QStringLiteral("falta a opção --%1").arg(name)};
    return value;
}

qint64 Context::company() const
{
    bool ok = false;
    const qint64 code = required(QStringLiteral("company")).toLongLong(&ok);
    if (!ok)
        throw UsageError{QStringLiteral("--company deve ser um número")};
    return code;
}

qint64 Context::listedCompany() const
{
    const qint64 code = company();
    requireListedCompany(*this, code);
    return code;
}

OrderTab tabOf(const Context& context, bool inconsistentesOffered)
{
    const QString tab = context.option(QStringLiteral("tab")).toLower();
    if (tab.isEmpty() || tab == QLatin1String("pendentes"))
        return OrderTab::Pendentes;
    if (tab == QLatin1String("enviados"))
        return OrderTab::Enviados;
    if (inconsistentesOffered && tab == QLatin1String("inconsistentes"))
        return OrderTab::Inconsistentes;
    throw UsageError{inconsistentesOffered ? QStringLiteral("--tab deve ser pendentes, inconsistentes ou enviados")
                                           : QStringLiteral("--tab deve ser pendentes ou enviados")};
}

QString singleLine(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\r', u' ').replace(u'\n', u' ').replace(u'\t', u' ');
}

void requireListedCompany(const Context& context, qint64 company)
{
    // The same companies the window's company list offers: existing and permitted to this user.
    db::Query listed(context.session, QStringLiteral("SELECT 1 FROM NORVA_FIS.EMPRESA E WHERE E.CODIGO_EMPRESA = :empresa\n"
                                                     "   AND NORVA.PERMISSAO_EMPRESA(E.CODIGO_EMPRESA) = 1"));
    listed.bind(QStringLiteral("empresa"), company);
    listed.open();
    if (listed.isEmpty()) {
        context.out << "erro: A empresa " << company
                    << " não está na lista de empresas do usuário." << Qt::endl;
        throw norva::Abort();
    }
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
