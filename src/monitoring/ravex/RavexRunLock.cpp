/*
 * Holds a PostgreSQL advisory lock for as long as the guard object lives: the constructor tries
 * for it on the given session and the destructor gives it back on the same one, so the session
 * must outlive the guard.
 */
#include "monitoring/ravex/RavexRunLock.h"

#include "db/Query.h"

namespace monitoring::ravex {

namespace {

void bindKeys(db::Query& query, RavexRun run, qint64 company)
{
    query.bind(QStringLiteral("tipo"), int(run));
    query.bind(QStringLiteral("empresa"), company);
}

} // namespace

RavexRunLock::RavexRunLock(db::Session& session, RavexRun run, qint64 company)
    : m_session(session), m_run(run), m_company(company)
{
    // The try form answers at once instead of waiting for the other session, and the CASE turns
    // its boolean into the 1 compared below.
    db::Query lock(session, QStringLiteral(
        "SELECT CASE WHEN pg_try_advisory_lock(CAST(:tipo AS integer), CAST(:empresa AS integer)) THEN 1 ELSE 0 END"));
    bindKeys(lock, run, company);
    m_acquired = lock.scalar().toInt() == 1;
}

RavexRunLock::~RavexRunLock()
{
    // A session can acquire the same lock repeatedly and each acquisition needs its own unlock, so
    // a refused guard must not send one.
    if (!m_acquired)
        return;
    try {
        db::Query unlock(m_session, QStringLiteral("SELECT pg_advisory_unlock(CAST(:tipo AS integer), CAST(:empresa AS integer))"));
        bindKeys(unlock, m_run, m_company);
        unlock.scalar();
    } catch (...) {
        // A session that cannot answer any more lets go of its locks when it ends.
    }
}

QString RavexRunLock::refusal(RavexRun run)
{
    switch (run) {
    case RavexRun::RetornoRotas: return QStringLiteral("Outra sessão já está executando o retorno de rotas Ravex desta empresa.");
    case RavexRun::EnvioPedidos: return QStringLiteral("Outra sessão já está executando o envio de pedidos à Ravex desta empresa.");
    case RavexRun::EnvioVeiculos: return QStringLiteral("Outra sessão já está executando o envio de veículos à Ravex desta empresa.");
    }
    return {};
}

} // namespace monitoring::ravex
