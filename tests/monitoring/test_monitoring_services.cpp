/*
 * Checks a table of expectations, one row per monitoring layout, against the service object that
 * layout resolves to. Each row's letter is turned into a layout, the layout into a service, and
 * the service's offers, reading flags, authentication and API id are compared with the row. The
 * same parameters object then goes through its own lookup by letter, so both routes to an API id
 * must agree.
 */
#include "monitoring/MonitoringService.h"
#include "monitoring/TripOperations.h"

#include <gtest/gtest.h>

namespace {

using monitoring::MonitoringService;
using monitoring::ServiceAuthentication;
using monitoring::TripAction;

// What each layout's service offers and reads, one row per layout.
struct ServiceCase {
    MonitoringLayout layout;
    const char* letter;
    const char* name;
    bool offersRavexRuns; // "Envia Pedido", "Envia Carga", "Processa Retorno", "Cancela Rota"
    bool readsManifestOnOpen;
    bool readsCrewOnOpen;
    bool sendsApplicationHeader;
    ServiceAuthentication authentication;
    qint64 api; // of parameters naming 11 for PathFind, 12 for Trafegus and 13 for Ravex
};
// The row with the empty letter is the fallback when no layout is set: it offers all the runs
// checked here and has API id 0.
const ServiceCase kServices[] = {
    {MonitoringLayout::PathFind, "P", "PathFind", false, true, true, false, ServiceAuthentication::JsonToken, 11},
    {MonitoringLayout::Trafegus, "T", "Trafegus", false, true, true, true, ServiceAuthentication::Basic, 12},
    {MonitoringLayout::Ravex, "X", "Ravex", true, false, false, false, ServiceAuthentication::FormToken, 13},
    {MonitoringLayout::Nenhum, "", "de monitoramento", true, true, true, false, ServiceAuthentication::Basic, 0},
};

TEST(MonitoringServices, EachLayoutHasItsServiceInTheOneRegistry)
{
    // Three distinct ids, so a service that reads another layout's field gives a visibly wrong
    // number.
    monitoring::MonitoringParameters parameters;
    parameters.idApiCargaPathfind = 11;
    parameters.idApiCargaTrafegus = 12;
    parameters.idApiRavex = 13;
    for (const ServiceCase& c : kServices) {
        SCOPED_TRACE(c.name);
        const MonitoringService& service = monitoring::monitoringServiceFor(monitoringLayoutOf(QString::fromLatin1(c.letter)));
        EXPECT_EQ(service.layout(), c.layout);
        // Compares addresses, not values: the lookup has to hand back the same object each time,
        // not an equal copy.
        EXPECT_EQ(&service, &monitoring::monitoringServiceFor(c.layout));
        EXPECT_EQ(service.name(), QString::fromUtf8(c.name));
        for (const TripAction action : {TripAction::Envia, TripAction::Resolve, TripAction::Cancela})
            EXPECT_TRUE(service.offers(action)) << monitoring::actionLabel(action).toStdString();
        for (const TripAction action :
             {TripAction::EnviaPedido, TripAction::EnviaCarga, TripAction::ProcessaRetorno, TripAction::CancelaRota})
            EXPECT_EQ(service.offers(action), c.offersRavexRuns) << monitoring::actionLabel(action).toStdString();
        EXPECT_EQ(service.readsManifestOnOpen(), c.readsManifestOnOpen);
        EXPECT_EQ(service.readsCrewOnOpen(), c.readsCrewOnOpen);
        EXPECT_EQ(service.sendsApplicationHeader(), c.sendsApplicationHeader);
        EXPECT_EQ(service.authentication(), c.authentication);
        EXPECT_EQ(service.apiOf(parameters), c.api);
        // Set only now, after apiOf: idApiOfLayout picks the id from the letter stored in the
        // parameters, so "T" must lead to 12 here as it did through the service.
        parameters.layoutIntegracao = QString::fromLatin1(c.letter);
        EXPECT_EQ(parameters.idApiOfLayout(), c.api);
    }
}

} // namespace
