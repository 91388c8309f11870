/*
 * Pins down what the planner of each routing layout offers. The expected values stand in one
 * table, kOffers; the first test asks plannerFor() for the planner of each row and compares its
 * capabilities field by field. The second test covers numbers without a planner of their own,
 * which fall back to the planner of Nenhum, so a caller gets a usable planner for them too.
 */
#include "planners/Planner.h"

#include <gtest/gtest.h>

// What each planner offers the routing window and the command line, one row per layout.
namespace {

// The rows of kOffers fill these fields by position. Most are plain bools, so a field inserted or
// moved here without the same change in each row can still compile and shift the expectations.
struct Offer {
    RoutingLayout layout;
    const char* caption;
    const char* gerar;
    const char* gerarCargaVeiculos;
    bool sendsToMonitoring;
    bool processarRetorno;
    bool roteirizados;
    bool cargaInicial;
    ReturnSource returnSource;
    bool previewsReturn;
    bool undoesReturn;
    bool produtos;
    bool veiculos;
    bool clientes;
    bool ravexColumn;
};

// Roteirizador differs from Nenhum in its caption alone. A return can be processed exactly in the
// rows whose source is not None.
const Offer kOffers[] = {
    {RoutingLayout::Nenhum, "Integração Roteirização", "&Gerar", "Gerar Carga", false, false, false, false,
     ReturnSource::None, false, true, true, true, true, false},
    {RoutingLayout::Roteirizador, "Integração Pedidos Roteirizador", "&Gerar", "Gerar Carga", false, false, false, false,
     ReturnSource::None, false, true, true, true, true, false},
    {RoutingLayout::Visilog, "Integração Pedidos - Visilog", "&Gerar", "Gerar Carga", false, true, true, false,
     ReturnSource::Service, true, true, true, true, true, false},
    {RoutingLayout::PathFind, "Integração Pedidos Pathfind", "&Gerar", "Gerar Carga", false, true, true, true,
     ReturnSource::File, true, true, true, true, true, false},
    {RoutingLayout::Ravex, "Integração Pedidos Ravex 2.0", "Enviar", "Enviar", true, true, true, true,
     ReturnSource::Monitoring, false, false, false, true, false, true},
    {RoutingLayout::Roadnet, "Integração Pedidos Roadnet", "&Gerar", "Gerar Carga", false, true, false, true,
     ReturnSource::File, true, true, true, false, true, false},
};

TEST(PlannerRegistry, EveryLayoutHasItsPlannerAndItsOffer)
{
    for (const Offer& offer : kOffers) {
        SCOPED_TRACE(offer.caption);
        const Planner& planner = plannerFor(offer.layout);
        EXPECT_EQ(planner.layout(), offer.layout);
        const PlannerCapabilities& c = planner.capabilities();
        // The captions are char literals with accents, so they are decoded as UTF-8 before the
        // comparison.
        EXPECT_EQ(c.windowCaption, QString::fromUtf8(offer.caption));
        EXPECT_EQ(c.gerarCaption, QString::fromUtf8(offer.gerar));
        EXPECT_EQ(c.gerarCargaVeiculosCaption, QString::fromUtf8(offer.gerarCargaVeiculos));
        EXPECT_EQ(c.sendsToMonitoring, offer.sendsToMonitoring);
        // Hiding the two tabs has no column of its own: it must go together with sending to
        // monitoring, which in this table is true for Ravex only.
        EXPECT_EQ(c.hideProdutosAndClientes, offer.sendsToMonitoring);
        EXPECT_EQ(c.processarRetorno, offer.processarRetorno);
        EXPECT_EQ(c.roteirizados, offer.roteirizados);
        EXPECT_EQ(c.cargaInicial, offer.cargaInicial);
        EXPECT_EQ(c.returnSource, offer.returnSource);
        EXPECT_EQ(c.previewsReturn, offer.previewsReturn);
        EXPECT_EQ(c.undoesReturn, offer.undoesReturn);
        EXPECT_EQ(c.produtosTab, offer.produtos);
        EXPECT_EQ(c.veiculosTab, offer.veiculos);
        EXPECT_EQ(c.clientesTab, offer.clientes);
        EXPECT_EQ(c.showRavexIdColumn, offer.ravexColumn);
        EXPECT_EQ(c.checksPathFindWidths, offer.layout == RoutingLayout::PathFind);
    }
}

TEST(PlannerRegistry, ANumberNoPlannerHasGetsTheDefault)
{
    // Tests both 9 and 0, so the fallback is not tied to numbers above the known range.
    EXPECT_EQ(plannerFor(routingLayoutOf(9)).layout(), RoutingLayout::Nenhum);
    EXPECT_EQ(plannerFor(routingLayoutOf(0)).capabilities().windowCaption, QStringLiteral("Integração Roteirização"));
}

} // namespace
