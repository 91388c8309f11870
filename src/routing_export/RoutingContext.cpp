/*
 * Answers parameter and layout questions from the held parameters object, and gives out the
 * monitoring hand-off only when one is set, throwing an error otherwise.
 */
#include "routing_export/RoutingContext.h"

#include "core/Error.h"
#include "routing_export/CompanyParameters.h"
#include "routing_export/MonitoringHandOff.h"

db::Value RoutingContext::parametro(const QString& column) const { return m_parameters.value(column); }

RoutingLayout RoutingContext::layout() const { return m_parameters.layout(); }

MonitoringHandOff& RoutingContext::monitoringHandOff() const
{
    if (!m_handOff)
        throw norva::Error(MensagemMonitoramentoIndisponivel);
    return *m_handOff;
}
