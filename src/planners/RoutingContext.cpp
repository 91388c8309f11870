#include "planners/RoutingContext.h"

#include "core/Error.h"
#include "planners/CompanyParameters.h"
#include "planners/ravex/MonitoringHandOff.h"

db::Value RoutingContext::parametro(const QString& column) const { return m_parameters.value(column); }

RoutingLayout RoutingContext::layout() const { return m_parameters.layout(); }

MonitoringHandOff& RoutingContext::monitoringHandOff() const
{
    if (!m_handOff)
        throw norva::Error(MensagemMonitoramentoIndisponivel);
    return *m_handOff;
}
