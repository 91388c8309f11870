#include "db/ErrorTranslation.h"

#include "db/DatabaseError.h"
#include "db/Query.h"
#include "db/Session.h"

namespace {

// A transaction that already failed refuses every statement until it is rolled back, and can do
// nothing else any more: roll it back once and run the step again.
template <typename Step>
auto inUsableSession(db::Session& session, Step&& step)
{
    try {
        return step();
    } catch (const db::DatabaseError& error) {
        if (error.sqlState() != QLatin1String("25P02"))
            throw;
    }
    session.rollback();
    return step();
}

} // namespace

bool ErrorTranslation::isAccountingError(const QString& message)
{
    return message.contains(QStringLiteral("CTB_ONLINE"), Qt::CaseSensitive);
}

QString ErrorTranslation::userMessage(const QString& technicalMessage)
{
    return inUsableSession(m_session, [&] {
        db::Query query(m_session, QStringLiteral("select pkg_erro.mensagem_erro(:1) mensagem from dual"));
        query.bind(QStringLiteral("1"), db::Value(technicalMessage));
        query.open();
        return query.isEmpty() ? QString() : query.value(0, QStringLiteral("mensagem")).toString();
    });
}

void ErrorTranslation::recordInconsistencies()
{
    inUsableSession(m_session, [&] {
        m_session.executeDirect(QStringLiteral("SELECT pkg_inconsistencia_contabil.grava_inconsistencia();"));
    });
}

void ErrorTranslation::clearInconsistencies()
{
    // One round trip, so the session state and the table are cleared together.
    m_session.executeDirect(QStringLiteral("SELECT pkg_inconsistencia_contabil.zera_inconsistencia();\n"
                                           "DELETE FROM norva_fis.inconsistencia_contabilizacao;"));
}

void ErrorTranslation::handleAccountingError(const std::function<void()>& listInconsistencies)
{
    recordInconsistencies();
    try {
        listInconsistencies();
    } catch (...) {
        clearInconsistencies();
        throw;
    }
    clearInconsistencies();
}
