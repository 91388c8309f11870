/*
 * Reads and writes stored registration answers by document and state, and returns one only if
 * SefazAnswer finds that it decides. store does not apply that test or the length limit itself;
 * storable is the separate check for both.
 */
#include "customer_checks/RegistrationCache.h"

#include "customer_checks/SefazAnswer.h"
#include "db/Query.h"

QString RegistrationCache::usableAnswer(const QString& cnpj, const QString& uf)
{
    db::Query query(m_session, QStringLiteral(
        "select xml from norva.cache_cadastro\n"
        " where cnpj = :pCNPJ\n"
        "   and uf = :pUF\n"
        "   and data >= LOCALTIMESTAMP - interval '1 day'\n"
        " order by data desc"));
    query.bind(QStringLiteral("pCNPJ"), cnpj).bind(QStringLiteral("pUF"), uf);
    query.open();
    // Rows come newest first, and one that does not decide is passed over in favour of an older
    // one.
    for (int row = 0; row < query.rowCount(); ++row) {
        const QString answer = query.value(row, 0).toString();
        if (SefazAnswer::decides(answer))
            return answer;
    }
    return {};
}

bool RegistrationCache::storable(const QString& answer)
{
    // Length is tested first, so an oversized answer is turned down without being parsed.
    return answer.size() <= MaximumAnswerLength && SefazAnswer::decides(answer);
}

void RegistrationCache::store(const QString& cnpj, const QString& uf, const QString& answer)
{
    // One statement, so the three steps succeed or fail together outside any transaction.
    db::Query query(m_session, QStringLiteral(
        "with antigos as (\n"
        "  delete from norva.cache_cadastro where data <= date_trunc('day', LOCALTIMESTAMP - interval '2 day')),\n"
        "     anteriores as (\n"
        "  delete from norva.cache_cadastro where cnpj = :pCNPJ and uf = :pUF)\n"
        "insert into norva.cache_cadastro (cnpj, uf, xml) values (:pCNPJ, :pUF, :pXML)"));
    query.bind(QStringLiteral("pCNPJ"), cnpj).bind(QStringLiteral("pUF"), uf).bind(QStringLiteral("pXML"), answer);
    query.execute();
}
