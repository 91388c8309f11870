/*
 * Takes one manifest through send, release and cancel against a substitute PathFind service,
 * reading the status from the database after each step. The three operations depend on each other
 * in that order: each starts from the state the previous one stored, so the test stops at the
 * first that fails. At the end the service's journal shows how often a token was asked for.
 */
#include "PathFindMonitoringService.h"
#include "db/Query.h"
#include "support/RecordingMonitoringLog.h"
#include "ServiceLoopTest.h"
#include "core/ScriptedDialogs.h"
#include "monitoring/TripOperations.h"

#include <gtest/gtest.h>

namespace {

using namespace monitoring;

// The module's trip chain against the substitute PathFind service, as the demo runs it: demo
// credentials, demo resource paths, manifest 105 of company 7 on route RT-7105.
class PathFindTripLoopTest : public testsupport::ServiceLoopTest<services::PathFindMonitoringService> {
protected:
    PathFindTripLoopTest() : ServiceLoopTest(QStringLiteral("http://127.0.0.1:18086")) {}

    bool run(TripAction action)
    {
        // Emptied before each run, so the lines checked afterwards belong to that one operation.
        m_log.lines.clear();
        return runTripOperation(session(), m_log, {7, 105, {}, 0}, action, &m_dialogs).completed;
    }

    // A null status reads as 0, so a manifest without a status and a cancelled one look alike
    // here.
    int status() { return int(scalarNumber(QStringLiteral("SELECT COALESCE(status_monitoramento, 0) FROM norva_ven.romaneio WHERE sequencial_romaneio = 105"))); }

    testsupport::RecordingMonitoringLog m_log;
    platform::ScriptedDialogs m_dialogs;
};

TEST_F(PathFindTripLoopTest, EnviaResolveCancelaWalkTheTripThroughItsStates)
{
    ASSERT_TRUE(run(TripAction::Envia)) << m_log.all().toStdString();
    EXPECT_EQ(status(), 2);
    // The recorder puts the colour before the text: "verde: " marks a line logged in green.
    EXPECT_TRUE(m_log.lines.contains(QStringLiteral("verde: Carregamento de Pedidos confirmado"))) << m_log.all().toStdString();

    ASSERT_TRUE(run(TripAction::Resolve)) << m_log.all().toStdString();
    EXPECT_EQ(status(), 3);
    EXPECT_TRUE(m_log.lines.contains(QStringLiteral("verde: Processo de Liberação de Viagem Concluído"))) << m_log.all().toStdString();

    ASSERT_TRUE(run(TripAction::Cancela)) << m_log.all().toStdString();
    EXPECT_EQ(m_dialogs.last(), QStringLiteral("Confirma o cancelamento da viagem do romaneio 105?"));
    EXPECT_EQ(status(), 0);
    EXPECT_TRUE(m_log.lines.contains(QStringLiteral("verde: Liberação de Viagem Cancelada"))) << m_log.all().toStdString();

    // The token asked for once is reused by the later operations.
    int tokenRequests = 0;
    for (const auto& entry : m_service.host().journal().entries())
        tokenRequests += entry.path == services::PathFindMonitoringService::TokenPath;
    EXPECT_EQ(tokenRequests, 1);
    EXPECT_FALSE(m_log.all().contains(QStringLiteral("pathfind-demo")));
}

} // namespace
