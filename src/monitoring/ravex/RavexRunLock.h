#pragma once

#include <QString>

namespace db {
class Session;
}

namespace monitoring::ravex {

// The Ravex runs of which one company runs one at a time. The values are the first key of the advisory
// lock, 'R' 'V' and a kind, apart from other users of advisory locks.
enum class RavexRun : int {
    RetornoRotas = 0x52560501,
    EnvioPedidos = 0x52560401,
    EnvioVeiculos = 0x52560402,
};

// A session-level advisory lock on (run, company): a second session that tries the same run for the
// same company is refused instead of sending and importing everything a second time. Released when the
// guard goes, and by the server when the session ends.
class RavexRunLock {
public:
    RavexRunLock(db::Session& session, RavexRun run, qint64 company);
    ~RavexRunLock();
    RavexRunLock(const RavexRunLock&) = delete;
    RavexRunLock& operator=(const RavexRunLock&) = delete;

    bool acquired() const { return m_acquired; }

    // What the refused run tells: "Outra sessão já está executando o retorno de rotas Ravex desta empresa."
    static QString refusal(RavexRun run);

private:
    db::Session& m_session;
    RavexRun m_run;
    qint64 m_company;
    bool m_acquired = false;
};

} // namespace monitoring::ravex
