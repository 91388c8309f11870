/*
 * Answers questions about the company's parameters row by delegating to it, and hands out the
 * monitoring log.
 */
#include "planners/RoutingContext.h"

#include "core/Error.h"
#include "planners/CompanyParameters.h"
#include "planners/MonitoringLogView.h"

db::Value RoutingContext::parametro(const QString& column) const { return m_parameters.value(column); }

RoutingLayout RoutingContext::layout() const { return m_parameters.layout(); }

const QString MensagemMonitoramentoIndisponivel =
    QStringLiteral("A integração com o monitoramento de viagens não está disponível nesta operação.");

MonitoringLogView& RoutingContext::monitoringLog() const
{
    // The log is optional and set by pointer, so it is checked before becoming a reference.
    if (!m_monitoringLog)
        throw norva::Error(MensagemMonitoramentoIndisponivel);
    return *m_monitoringLog;
}
