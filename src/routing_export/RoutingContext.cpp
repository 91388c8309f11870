#include "routing_export/RoutingContext.h"

#include "routing_export/CompanyParameters.h"

db::Value RoutingContext::parametro(const QString& column) const { return m_parameters.value(column); }

RoutingLayout RoutingContext::layout() const { return m_parameters.layout(); }
