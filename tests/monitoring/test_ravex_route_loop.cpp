#include "RavexService.h"
#include "db/Query.h"
#include "support/ProgramRun.h"
#include "ServiceLoopTest.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// The command line against the substitute Ravex service, as the demo runs it: vehicle 6 ("PQR 7890",
// its owner's carrier already at Ravex) and orders 90030 and 90031 of company 4 registered, then routed
// and brought back as a load manifest.
class RavexRouteLoopTest : public testsupport::ServiceLoopTest<services::RavexService> {
protected:
    RavexRouteLoopTest() : ServiceLoopTest(QStringLiteral("http://127.0.0.1:18088")) {}

    testsupport::ProgramRun routing(const QStringList& arguments)
    {
        return testsupport::runRouting(m_database->conninfo(), arguments, true);
    }
    int calls() { return int(m_service.host().journal().entries().size()); }
};

TEST_F(RavexRouteLoopTest, RegisteredOrdersComeBackAsAManifest)
{
    // The vehicle goes through the initial load, as the "Carga Inicial" page sends it.
    testsupport::ProgramRun run = routing({"initial-load", "--company", "4", "--vehicles", "PQR 7890", "--yes"});
    ASSERT_EQ(run.status, 0) << run.output.toStdString();
    EXPECT_EQ(scalarText(QStringLiteral("SELECT id_integracao_ravex FROM norva_fro.equipamento WHERE codigo_equipamento = 6")).isEmpty(), false);
    run = routing({"dispatch", "--company", "4", "--orders", "90030,90031"});
    ASSERT_EQ(run.status, 0) << run.output.toStdString();
    EXPECT_EQ(run.lines.filter(QStringLiteral("verde: Pedido integrado com sucesso...")).size(), 2) << run.output.toStdString();

    // Sending again sends nothing: everything has its Ravex id.
    const int before = calls();
    run = routing({"dispatch", "--company", "4", "--orders", "90030"});
    ASSERT_EQ(run.status, 0) << run.output.toStdString();
    EXPECT_EQ(calls(), before);

    // The return's pointer keeps whole seconds: the first return starts in a later second than the last
    // registration, or the next return's window would hold an order registered in that second again.
    exec(QStringLiteral("SELECT pg_sleep(1.001 - EXTRACT(MILLISECONDS FROM CLOCK_TIMESTAMP())::numeric % 1000 / 1000)"));
    run = routing({"import", "--company", "4"});
    ASSERT_EQ(run.status, 0) << run.output.toStdString();
    EXPECT_EQ(run.lines.filter(QRegularExpression(QStringLiteral("^verde: Roteirização id: \\d+ concluída\\.\\.\\.$"))).size(), 1)
        << run.output.toStdString();
    EXPECT_EQ(scalarText(QStringLiteral(
                  "SELECT STRING_AGG(r.codigo_veiculo || ':' || p.sequencial_pedido || '@' || i.ordem_carregamento, ',' ORDER BY i.ordem_carregamento)\n"
                  "  FROM norva_ven.romaneio r\n"
                  "  JOIN norva_ven.pedido p ON p.sequencial_romaneio = r.sequencial_romaneio\n"
                  "  JOIN norva_ven.retorno_roteirizador_pedido i ON i.id_retorno_roteirizador = r.id_retorno_roteirizador\n"
                  "                                              AND i.sequencial_pedido = p.sequencial_pedido\n"
                  " WHERE r.id_retorno_roteirizador IS NOT NULL")),
              QStringLiteral("6:90030@1,6:90031@2"));

    // The next return starts where this one ended: no route is brought twice.
    run = routing({"import", "--company", "4"});
    ASSERT_EQ(run.status, 0) << run.output.toStdString();
    EXPECT_TRUE(run.lines.filter(QStringLiteral("Iniciando Roteirização")).isEmpty()) << run.output.toStdString();
    EXPECT_EQ(scalarNumber(QStringLiteral("SELECT COUNT(*) FROM norva_ven.romaneio WHERE id_retorno_roteirizador IS NOT NULL")), 1);
    EXPECT_FALSE(run.output.contains(QStringLiteral("ravex-demo")));
}

} // namespace
