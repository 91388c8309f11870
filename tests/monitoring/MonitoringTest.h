#pragma once

#include "db/Query.h"
#include "support/RecordingMonitoringLog.h"
#include "support/TestDatabase.h"
#include "monitoring/MonitoringServer.h"
#include "monitoring/MonitoringSession.h"

#include <memory>

namespace testsupport {

// A demo database whose integration console points at an in-test service, and a monitoring session
// for one API on load manifest 101.
class MonitoringTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        db::Query point(session(), QStringLiteral(
            "UPDATE norva_mat.integracao_recurso\n"
            "   SET stored_procedure = :servidor || SUBSTR(stored_procedure, LENGTH('http://127.0.0.1:18086') + 1)"));
        point.bind(QStringLiteral("servidor"), server.url(QString()));
        point.execute();
    }

    monitoring::MonitoringSession& start(MonitoringLayout layout, qint64 idApi)
    {
        monitoring = std::make_unique<monitoring::MonitoringSession>(session(), log, layout);
        monitoring->setApiId(idApi);
        monitoring->setManifest(101);
        return *monitoring;
    }

    // The API's cached token and its authentication resource's pointer, minutes ago by the server's
    // clock (null: no pointer).
    void cacheToken(qint64 idApi, const QString& token, std::optional<int> minutesAgo)
    {
        db::Query api(session(), QStringLiteral("UPDATE norva_mat.integracao_api SET token = :token WHERE id_integracao_api = :api"));
        api.bind(QStringLiteral("token"), token.isNull() ? db::Value() : db::Value(token));
        api.bind(QStringLiteral("api"), idApi);
        api.execute();
        db::Query pointer(session(), QStringLiteral(
            "UPDATE norva_mat.integracao_recurso\n"
            "   SET ponteiro_integracao = CASE WHEN CAST(:minutos AS integer) IS NULL THEN NULL\n"
            "       ELSE TO_CHAR(LOCALTIMESTAMP - CAST(:minutos AS integer) * INTERVAL '1 minute', 'DD/MM/YYYY HH24:MI:SS') END\n"
            " WHERE id_integracao_api = :api AND UPPER(nome_recurso) = 'AUTHENTICATE'"));
        pointer.bind(QStringLiteral("minutos"), minutesAgo ? db::Value(*minutesAgo) : db::Value());
        pointer.bind(QStringLiteral("api"), idApi);
        pointer.execute();
    }

    int logRows() { return int(scalarNumber(QStringLiteral("SELECT COUNT(*) FROM norva_mat.integracao_log"))); }
    // Every text column of the call log, joined: what a reader of the log can see.
    QString logText()
    {
        return scalarText(QStringLiteral(
            "SELECT COALESCE(STRING_AGG(timestamp_log || '|' || COALESCE(identificador, '') || '|' || COALESCE(chave, '')\n"
            "                           || '|' || situacao || '|' || COALESCE(json_envio, '') || '|' || COALESCE(json_retorno, '')\n"
            "                           || '|' || COALESCE(mensagem_retorno, ''), E'\\n' ORDER BY id_integracao_log), '')\n"
            "  FROM norva_mat.integracao_log"));
    }

    MonitoringServer server;
    RecordingMonitoringLog log;
    std::unique_ptr<monitoring::MonitoringSession> monitoring;
};

} // namespace testsupport
