/*
 * Keeps one query bound to a company code and reads typed settings out of its first row; load must
 * run before the getters give anything but null or what null converts to.
 */
#include "planners/CompanyParameters.h"

CompanyParameters::CompanyParameters(db::Session& session) : m_row(session, statement()) {}

QString CompanyParameters::statement()
{
    return QStringLiteral("SELECT P.* FROM NORVA_VEN.PARAMETROS P WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA");
}

void CompanyParameters::load(qint64 company)
{
    m_company = company;
    m_row.close();
    m_row.bind(QStringLiteral("CODIGO_EMPRESA"), company);
    m_row.open();
}

db::Value CompanyParameters::value(const QString& column) const
{
    // The open check comes first, so a query not yet loaded is not asked for its rows.
    if (!m_row.isOpen() || m_row.isEmpty())
        return {};
    return m_row.value(0, column);
}

RoutingLayout CompanyParameters::layout() const
{
    return routingLayoutOf(value(QStringLiteral("LAYOUT_EXPORTACAO_DADOS")).toInt());
}

MonitoringLayout CompanyParameters::monitoringLayout() const
{
    return monitoringLayoutOf(value(QStringLiteral("LAYOUT_INTEGRACAO")).toString());
}

QString CompanyParameters::exportFolder() const
{
    return value(QStringLiteral("CAMINHO_GRAVACAO_ARQUIVO_EXP")).toString();
}
