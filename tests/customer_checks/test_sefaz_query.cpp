/*
 * Runs TF_SEFAZ::ConsultaCNPJ against a test document service and a database cache table, and
 * checks the decision, the fields it fills and the number of requests sent. The tests prepare
 * state through the service, the cache table or the company parameters, call consulta, then
 * compare its return value and the copy left in m_answer. Since cached answers are keyed by
 * document and state, tests that repeat a key either expect reuse or empty the table first.
 * Several expectations rest on the request counter, so it is reset wherever an earlier request
 * would distort the figure.
 */
#include "SefazTestSupport.h"
#include "customer_checks/RegistrationCache.h"
#include "customer_checks/U_SEFAZ.h"

#include <QByteArray>
#include <QMutex>
#include <QStringList>
#include <gtest/gtest.h>

#include <optional>

namespace {

using sefaztest::activeAnswer;

// GoogleTest builds a new fixture object for each test, so changes to m_company or m_readTimeout
// last until the end of one test and do not reach the next.
class SefazQueryTest : public sefaztest::SefazDatabaseTest {
protected:
    // Builds a new TF_SEFAZ per call, so nothing held in the object can carry over between two
    // queries; an answer that is reused must have come through the database. The time-out has to
    // be set before ConsultaCNPJ, which does the work.
    int consulta(const QString& document, const QString& uf)
    {
        TF_SEFAZ sefaz(session(), m_company);
        sefaz.setReadTimeout(m_readTimeout);
        const int result = sefaz.ConsultaCNPJ(document, uf);
        // Copied out because sefaz is destroyed on return. It also replaces the previous answer,
        // so a test must check m_answer before its next call.
        m_answer = sefaz.XMLCadastro;
        return result;
    }

    // The raw answer is registered under the document exactly as written, so a query has to pass
    // the same spelling, punctuation included, to receive it.
    void serve(const QString& document, const QString& body) { m_service.setRawAnswer(document.toStdString(), body.toStdString()); }

    // Counts by document alone: rows for the same document under two states would give 2.
    int cacheRows(const QString& document)
    {
        db::Query query(session(), QStringLiteral("SELECT count(*) FROM norva.cache_cadastro WHERE cnpj = :CNPJ"));
        query.bind(QStringLiteral("CNPJ"), document);
        return int(query.scalar().toInt());
    }

    // Plants a row as if it had been stored earlier. The age is PostgreSQL interval text, such as
    // "23 hours", subtracted from the current time without fractions of a second.
    void cacheAnswer(const QString& document, const QString& uf, const QString& xml, const QString& age)
    {
        db::Query query(session(), QStringLiteral(
            "INSERT INTO norva.cache_cadastro (cnpj, uf, xml, data) VALUES (:CNPJ, :UF, :XML, LOCALTIMESTAMP(0) - CAST(:IDADE AS interval))"));
        query.bind(QStringLiteral("CNPJ"), document).bind(QStringLiteral("UF"), uf).bind(QStringLiteral("XML"), xml);
        query.bind(QStringLiteral("IDADE"), age);
        query.execute();
    }

    // Fields left by the latest consulta call.
    TXMLCadastro m_answer;
    int m_readTimeout = DocumentManagerClient::DefaultReadTimeout;
};

// What one answer must give; fields of the last registration examined.
struct AnswerCase {
    const char* name;
    // Passed on unchanged; some cases use punctuation and others bare digits, and the two
    // spellings count as different documents.
    QString document;
    QString uf;
    std::optional<QString> served; // raw answer for the document instead of the service's table
    int result;
    // Here and in the fields below, except motivo, an empty string is itself an expectation: the
    // answer must leave that field empty.
    QString situacaoRetorno;
    QString situacaoCadastro;
    QString nome;
    QString ie;
    QString endereco;
    QString cidade;
    QString cep;
    // Left empty, it switches the check off, unlike the other text fields. Compared as a prefix so
    // that the variable rest of a message does not matter.
    QString motivo; // expected start of MotivoRetorno, when given
};

// Works on its own copy and replaces every occurrence of from. When from does not occur the text
// comes back unchanged, so the searched fragment must match the active answer exactly or the case
// would test an unmodified answer.
QString withoutTag(QString xml, const QString& from, const QString& to) { return xml.replace(from, to); }

TEST_F(SefazQueryTest, AnswersDecideTheResultAndFillTheFields)
{
    // Base text for the altered answers below. It is served under other document numbers, so those
    // cases differ from the plain active one just by the edited fragment.
    const QString active = activeAnswer(QStringLiteral("12345678000195"));
    // The first block is inactive and the second active. If the walk went past the first, the
    // result would be Ativo with the name OUTRA, so expecting Inativo and PRÓPRIA shows that it
    // stopped there.
    const QString twoBlocksOwnFirst = QStringLiteral(
        "<retConsCad><infCons><cStat>112</cStat><xMotivo>Consulta cadastro com mais de uma ocorrência</xMotivo>"
        "<infCad><IE>0961234567</IE><UF>RS</UF><cSit>0</cSit><xNome>PR&Oacute;PRIA</xNome></infCad>"
        "<infCad><IE>0961234999</IE><UF>RS</UF><cSit>1</cSit><xNome>OUTRA</xNome></infCad></infCons></retConsCad>");
    // Documents served a raw answer have numbers of their own, so one case cannot be answered from
    // another's cached row. The truncated case cuts at the position of <cSit> plus 9: the tag
    // takes six characters, which leaves three after it and breaks the text before the element is
    // closed.
    const AnswerCase cases[] = {
        {"active", "12.345.678/0001-95", "SP", {}, TF_SEFAZ::Ativo, "111", "1", "JOSÉ & FILHOS (MATRIZ)",
         "110042490114", "AVENIDA DAS INDÚSTRIAS, SALA 2", "SÃO PAULO", "01310-100", "Consulta cadastro com uma"},
        {"inactive, city only by its code", "01.234.567/0001-84", "SC", {}, TF_SEFAZ::Inativo, "111", "0",
         "SUPERMERCADOS IRMÃOS GONÇALVES LTDA", "255123456", "RUA DO COMÉRCIO, SALA 2", "FLORIANÓPOLIS", "88010-000", ""},
        {"several, the second active", "56.789.012/0001-39", "RS", {}, TF_SEFAZ::Ativo, "112", "1",
         "DISTRIBUIDORA ÓTIMA LTDA", "0961234569", "AVENIDA NOVA, SALA 2", "PORTO ALEGRE", "90010-000", ""},
        {"several, all inactive", "31.456.789/0001-27", "MG", {}, TF_SEFAZ::Inativo, "112", "0",
         "LANCHONETE DO ZÉ LTDA ME", "7021234560093", "ESTRADA VELHA, SALA 2", "BELO HORIZONTE", "30110-000", ""},
        {"several, the customer's own registration stops the walk", "56789012000139", "RS", twoBlocksOwnFirst,
         TF_SEFAZ::Inativo, "112", "0", "PRÓPRIA", "0961234567", "", "", "", ""},
        {"several announced, none sent", "00000000000191", "SP",
         QStringLiteral("<retConsCad><infCons><cStat>112</cStat><xMotivo>x</xMotivo></infCons></retConsCad>"),
         TF_SEFAZ::Indefinido, "112", "", "", "", "", "", "", ""},
        {"status 259", "21.345.678/0001-16", "SP", {}, TF_SEFAZ::SemDecisao, "259", "", "", "", "", "", "",
         "Rejeição: CNPJ da consulta"},
        {"unknown document", "99.999.999/0001-99", "SP", {}, TF_SEFAZ::SemDecisao, "259", "", "", "", "", "", "", ""},
        {"manager's error report", "51.678.901/0001-49", "PE", {}, TF_SEFAZ::SemDecisao, "", "", "", "", "", "", "",
         " Serviço de consulta cadastro da SEFAZ-PE indisponível no momento"},
        {"HTTP error", "23.456.789/0001-06", "SP", {}, TF_SEFAZ::SemDecisao, "", "", "", "", "", "", "",
         "HTTP 500 Internal Server Error"},
        {"not XML", "00000000000272", "SP", QStringLiteral("Servidor em manutenção"), TF_SEFAZ::SemDecisao, "", "", "",
         "", "", "", "", "Resposta inválida do gerenciador de documentos"},
        {"truncated answer is no decision, not an inactive registration", "00000000000353", "SP",
         active.left(active.indexOf(QStringLiteral("<cSit>")) + 9), TF_SEFAZ::SemDecisao, "", "", "", "", "", "", "",
         "Resposta inválida do gerenciador de documentos"},
        {"element with attributes reads as empty", "00000000000434", "SP",
         withoutTag(active, QStringLiteral("<xNome>"), QStringLiteral("<xNome lang=\"pt\">")), TF_SEFAZ::Ativo, "111",
         "1", "", "110042490114", "AVENIDA DAS INDÚSTRIAS, SALA 2", "SÃO PAULO", "01310-100", ""},
        {"city '-' looked up by its code", "00000000000515", "SP",
         withoutTag(active, QStringLiteral("<xMun>S&Atilde;O PAULO</xMun>"), QStringLiteral("<xMun>-</xMun>")),
         TF_SEFAZ::Ativo, "111", "1", "JOSÉ & FILHOS (MATRIZ)", "110042490114", "AVENIDA DAS INDÚSTRIAS, SALA 2",
         "SÃO PAULO", "01310-100", ""},
        {"numeric entities and no complement", "00000000000604", "SP",
         withoutTag(withoutTag(active, QStringLiteral("JOS&Eacute;"), QStringLiteral("JOS&#201;")),
                    QStringLiteral("<xCpl>SALA 2</xCpl>"), QStringLiteral("<xCpl></xCpl>")),
         TF_SEFAZ::Ativo, "111", "1", "JOSÉ & FILHOS (MATRIZ)", "110042490114", "AVENIDA DAS INDÚSTRIAS",
         "SÃO PAULO", "01310-100", ""},
    };
    for (const AnswerCase& c : cases) {
        // EXPECT failures do not stop the loop, so the trace is what tells which case a failure
        // belongs to.
        SCOPED_TRACE(c.name);
        if (c.served)
            serve(c.document, *c.served);
        EXPECT_EQ(consulta(c.document, c.uf), c.result);
        EXPECT_EQ(m_answer.SituacaoRetorno, c.situacaoRetorno);
        EXPECT_EQ(m_answer.SituacaoCadastro, c.situacaoCadastro);
        EXPECT_EQ(m_answer.Nome, c.nome);
        EXPECT_EQ(m_answer.IE, c.ie);
        EXPECT_EQ(m_answer.Endereco, c.endereco);
        EXPECT_EQ(m_answer.Cidade, c.cidade);
        EXPECT_EQ(m_answer.CEP, c.cep);
        // The actual reason is printed on failure because startsWith would otherwise report no
        // more than false.
        if (!c.motivo.isEmpty()) {
            EXPECT_TRUE(m_answer.MotivoRetorno.startsWith(c.motivo)) << qPrintable(m_answer.MotivoRetorno);
        }
        // The raw text must be kept as received even when it could not be parsed, as with the
        // maintenance message that is not XML.
        if (c.served) {
            EXPECT_EQ(m_answer.XML, *c.served);
        }
    }
}

// Covers the fields the table-driven test leaves out. ASSERT is used for the result because the
// field checks mean nothing if the query itself failed.
TEST_F(SefazQueryTest, ActiveAnswerFillsEveryField)
{
    ASSERT_EQ(consulta(QStringLiteral("12.345.678/0001-95"), QStringLiteral("SP")), TF_SEFAZ::Ativo);
    EXPECT_EQ(m_answer.Fantasia, QStringLiteral("JOSÉ"));
    EXPECT_EQ(m_answer.CNPJ, QStringLiteral("12345678000195"));
    EXPECT_EQ(m_answer.Numero, QStringLiteral("1500"));
    EXPECT_EQ(m_answer.Bairro, QStringLiteral("CENTRO"));
    EXPECT_EQ(m_answer.UF, QStringLiteral("SP"));
    EXPECT_EQ(m_answer.RegimeApuracao, QStringLiteral("NORMAL - REGIME PERIÓDICO DE APURAÇÃO"));
    EXPECT_EQ(m_answer.CNAE, QStringLiteral("4639701"));
    EXPECT_TRUE(m_answer.XML.startsWith(QStringLiteral("<?xml")));
}

// Two identical queries cost one request. The bare digits add a second and the state RJ a third,
// which gives the final count of 3.
TEST_F(SefazQueryTest, AnswerIsReusedWithinADayPerDocumentAndState)
{
    EXPECT_EQ(consulta(QStringLiteral("12.345.678/0001-95"), QStringLiteral("SP")), TF_SEFAZ::Ativo);
    EXPECT_EQ(consulta(QStringLiteral("12.345.678/0001-95"), QStringLiteral("SP")), TF_SEFAZ::Ativo);
    EXPECT_EQ(m_service.requestCount(), 1);
    // Checked before the other spellings are queried: the second call must neither add a row nor
    // remove the first.
    EXPECT_EQ(cacheRows(QStringLiteral("12.345.678/0001-95")), 1);
    // The key is the document as passed, and the state.
    EXPECT_EQ(consulta(QStringLiteral("12345678000195"), QStringLiteral("SP")), TF_SEFAZ::Ativo);
    EXPECT_EQ(consulta(QStringLiteral("12.345.678/0001-95"), QStringLiteral("RJ")), TF_SEFAZ::Ativo);
    EXPECT_EQ(m_service.requestCount(), 3);
}

TEST_F(SefazQueryTest, CachedAnswerCountsOnlyWhileYoungerThanADayAndWithAStatus)
{
    // The service would answer this document with HTTP 500: a result of 0 can only come from the cache.
    const QString document = QStringLiteral("23.456.789/0001-06");
    // When requested is true the planted row must be ignored, so the query reaches the service,
    // gets its error and ends in SemDecisao.
    struct AgeCase {
        const char* age;
        QString xml;
        bool requested;
    };
    const AgeCase cases[] = {
        {"23 hours", activeAnswer(), false},
        {"25 hours", activeAnswer(), true},
        {"1 hour", QStringLiteral("<retConsCad><infCons><xMotivo>sem status</xMotivo></infCons></retConsCad>"), true},
    };
    for (const AgeCase& c : cases) {
        SCOPED_TRACE(c.age);
        // All three cases use the same document and state, so the row of the previous case has to
        // go before the next is planted.
        exec(QStringLiteral("DELETE FROM norva.cache_cadastro"));
        m_service.resetRequestCount();
        cacheAnswer(document, QStringLiteral("SP"), c.xml, QString::fromLatin1(c.age));
        const int result = consulta(document, QStringLiteral("SP"));
        // The count separates a cached answer from a fresh one: 0 at 23 hours, 1 at 25 hours, and
        // 1 for the recent row that has no cStat.
        EXPECT_EQ(m_service.requestCount(), c.requested ? 1 : 0);
        EXPECT_EQ(result, c.requested ? TF_SEFAZ::SemDecisao : TF_SEFAZ::Ativo);
    }
}

TEST_F(SefazQueryTest, OnlyAnswersThatFitTheTableAreStored)
{
    // Pads with a trailing XML comment, which leaves the registration data untouched. The 7 is the
    // length of the comment marks, 4 for the opening and 3 for the closing: an answer of 1000
    // characters would get 2993 fillers to reach 4000. The base answer must be at least 7
    // characters shorter than the wanted length.
    auto padded = [](int length) {
        QString xml = activeAnswer();
        xml += QStringLiteral("<!--") + QString(length - xml.size() - 7, u'x') + QStringLiteral("-->");
        return xml;
    };
    // Result and rows are separate expectations because an answer may be good enough to decide and
    // still not be stored, as with 4001 characters.
    struct StoreCase {
        const char* name;
        QString document;
        QString body;
        int result;
        int rows;
    };
    // A different document per case keeps the row counts independent without emptying the table.
    // The cut answer ends with a complete cStat element on purpose: the presence of a status must
    // not be enough when the XML around it is broken.
    const StoreCase cases[] = {
        {"4000 characters", QStringLiteral("00000000000191"), padded(RegistrationCache::MaximumAnswerLength), TF_SEFAZ::Ativo, 1},
        {"4001 characters: used, not stored", QStringLiteral("00000000000272"),
         padded(RegistrationCache::MaximumAnswerLength + 1), TF_SEFAZ::Ativo, 0},
        {"no status", QStringLiteral("00000000000353"), QStringLiteral("<retConsCad><x>1</x></retConsCad>"), TF_SEFAZ::SemDecisao, 0},
        {"cut answer", QStringLiteral("00000000000434"), activeAnswer().left(300) + QStringLiteral("<cStat>111</cStat>"),
         TF_SEFAZ::SemDecisao, 0},
        // Answers that decide nothing are asked again next time, never kept for a day.
        {"service refused", QStringLiteral("00000000000515"),
         QStringLiteral("<retConsCad><infCons><cStat>999</cStat><xMotivo>Erro não catalogado</xMotivo></infCons></retConsCad>"),
         TF_SEFAZ::SemDecisao, 0},
        {"unavailable", QStringLiteral("00000000000604"),
         QStringLiteral("<retConsCad><infCons><cStat>108</cStat><xMotivo>Serviço Paralisado</xMotivo></infCons></retConsCad>"),
         TF_SEFAZ::SemDecisao, 0},
        {"not found", QStringLiteral("00000000000787"),
         QStringLiteral("<retConsCad><infCons><cStat>656</cStat><xMotivo>Consumo Indevido</xMotivo></infCons></retConsCad>"),
         TF_SEFAZ::SemDecisao, 0},
        {"exception in XML", QStringLiteral("00000000000868"),
         QStringLiteral("<erro><cStat>111</cStat><msg>EspdManNFeException: falha</msg></erro>"), TF_SEFAZ::SemDecisao, 0},
        {"web page", QStringLiteral("00000000000949"),
         QStringLiteral("<html><body><cStat>111</cStat><infCad><cSit>1</cSit></infCad></body></html>"), TF_SEFAZ::Ativo, 0},
        {"several registrations", QStringLiteral("00000000001082"),
         QString(activeAnswer(QStringLiteral("00000000001082"))).replace(QStringLiteral("<cStat>111</cStat>"), QStringLiteral("<cStat>112</cStat>")),
         TF_SEFAZ::Ativo, 1},
    };
    // Confirms that the padding came out exactly on both sides of the limit, and fails if
    // MaximumAnswerLength stops being 4000, so the case names stay true.
    EXPECT_EQ(cases[0].body.size(), 4000);
    EXPECT_EQ(cases[1].body.size(), 4001);
    for (const StoreCase& c : cases) {
        SCOPED_TRACE(c.name);
        serve(c.document, c.body);
        EXPECT_EQ(consulta(c.document, QStringLiteral("SP")), c.result);
        EXPECT_EQ(cacheRows(c.document), c.rows);
    }
    // Failures are never stored.
    consulta(QStringLiteral("23.456.789/0001-06"), QStringLiteral("SP"));
    EXPECT_EQ(cacheRows(QStringLiteral("23.456.789/0001-06")), 0);
}

// The limit is midnight at the start of the day two days back, and a row at that very moment is
// dropped. When storing on the 10th, a row from the 8th at 00:00 goes and one from the 8th at
// 00:01 stays.
TEST_F(SefazQueryTest, StoringDropsRowsFromBeforeTheDayBeforeYesterday)
{
    // The last row has the key about to be queried but no status, so it cannot answer the query.
    // That forces a request, and with it the storing that triggers the clean-up.
    exec(QStringLiteral(
        "INSERT INTO norva.cache_cadastro (cnpj, uf, xml, data) VALUES"
        " ('antiga', 'SP', '<cStat>111</cStat>', LOCALTIMESTAMP(0) - interval '3 days'),"
        " ('meia-noite', 'SP', '<cStat>111</cStat>', date_trunc('day', LOCALTIMESTAMP(0) - interval '2 days')),"
        " ('depois', 'SP', '<cStat>111</cStat>', date_trunc('day', LOCALTIMESTAMP(0) - interval '2 days') + interval '1 minute'),"
        " ('12.345.678/0001-95', 'SP', '<retConsCad>sem status</retConsCad>', LOCALTIMESTAMP(0))"));
    EXPECT_EQ(consulta(QStringLiteral("12.345.678/0001-95"), QStringLiteral("SP")), TF_SEFAZ::Ativo);
    // The aggregated list checks survivors and duplicates at once: the queried document must
    // appear one time, although a row for it already existed.
    EXPECT_EQ(scalarText(QStringLiteral("SELECT string_agg(cnpj, ',' ORDER BY cnpj) FROM norva.cache_cadastro")),
              QStringLiteral("12.345.678/0001-95,depois"));
    // The surviving row must hold the new answer, which shows that the old text without a status
    // was replaced.
    EXPECT_TRUE(scalarText(QStringLiteral("SELECT xml FROM norva.cache_cadastro WHERE uf = 'SP' AND cnpj LIKE '12%'"))
                    .contains(QStringLiteral("<cStat>111</cStat>")));
}

TEST_F(SefazQueryTest, RequestCarriesTheCompanyHeadersAndPreemptiveCredentials)
{
    consulta(QStringLiteral("12.345.678/0001-95"), QStringLiteral("SP"));
    const auto request = m_service.lastRequest();
    EXPECT_EQ(request.headers.at("encode"), "true");
    EXPECT_EQ(request.headers.at("cnpj"), "77888999000146");
    EXPECT_EQ(request.headers.at("grupo"), "VALEVERDE");
    EXPECT_EQ(request.headers.at("accept"), "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
    // Basic authentication is the Base64 form of user, colon and password.
    EXPECT_EQ(request.headers.at("authorization"), "Basic " + QByteArray("valeverde.edoc:edoc-demo").toBase64().toStdString());
    // The path is compared without the query string, whose parameters are checked in decoded form
    // below.
    EXPECT_EQ(request.target.substr(0, request.target.find('?')), "/ManagerAPIWeb/nfe/conscad");
    // Comparing whole multimaps also catches a missing, extra or repeated parameter. The document
    // must arrive with its punctuation.
    const std::multimap<std::string, std::string> expected = {
        {"grupo", "VALEVERDE"}, {"cnpj", "77888999000146"}, {"CNPJConsCad", "12.345.678/0001-95"}, {"UF", "SP"}};
    EXPECT_EQ(request.parameters, expected);
    // A single request proves the credentials went out at once; waiting for a 401 challenge would
    // have taken two.
    EXPECT_EQ(m_service.requestCount(), 1);
}

// The values contain characters with a meaning in a URL. Left unescaped, & would start new
// parameters, + would be read as a space and # would cut off the rest, so the decoded parameters
// must equal the original strings.
TEST_F(SefazQueryTest, HostileDocumentAndStateStayInsideTheirParameters)
{
    const QString document = QStringLiteral("12.345.678/0001-95&UF=RJ&grupo=OUTRO#x");
    const QString uf = QStringLiteral("SP&cnpj=1+2 3");
    consulta(document, uf);
    const auto request = m_service.lastRequest();
    const std::multimap<std::string, std::string> expected = {{"grupo", "VALEVERDE"}, {"cnpj", "77888999000146"},
        {"CNPJConsCad", document.toStdString()}, {"UF", uf.toStdString()}};
    EXPECT_EQ(request.parameters, expected);
    // A raw # would begin a fragment, so it may not appear in the request target.
    EXPECT_EQ(request.target.find('#'), std::string::npos);
}

TEST_F(SefazQueryTest, ServerAddressKeepsAGivenScheme)
{
    struct HostCase {
        QString host;
        int result;
        int requests;
    };
    const HostCase cases[] = {
        {QStringLiteral("127.0.0.1"), TF_SEFAZ::Ativo, 1},
        {QStringLiteral("http://127.0.0.1"), TF_SEFAZ::Ativo, 1},
        // TLS towards a plain server fails: the scheme was used as given, not prefixed with http://.
        {QStringLiteral("https://127.0.0.1"), TF_SEFAZ::SemDecisao, 0},
    };
    for (const HostCase& c : cases) {
        SCOPED_TRACE(qPrintable(c.host));
        // The three hosts share one document and state. Without emptying the table, the answer
        // from the first host would be reused and the later addresses would not be tried.
        exec(QStringLiteral("DELETE FROM norva.cache_cadastro"));
        m_service.resetRequestCount();
        pointCompaniesAt(c.host, m_port);
        EXPECT_EQ(consulta(QStringLiteral("12.345.678/0001-95"), QStringLiteral("SP")), c.result);
        // In the https case the TLS handshake fails before an HTTP request exists, hence 0.
        EXPECT_EQ(m_service.requestCount(), c.requests);
        if (c.result == TF_SEFAZ::SemDecisao) {
            // The wording of a connection failure is not fixed here, just that some reason is
            // given.
            EXPECT_FALSE(m_answer.MotivoRetorno.isEmpty());
        }
    }
}

// Qt may call a message handler from any thread, so appending to g_log is guarded.
QMutex g_logMutex;
// Global because qInstallMessageHandler takes a plain function pointer, which cannot carry a
// reference to the fixture.
QStringList g_log;

// Keeps the text alone and passes nothing on to the previous handler, so messages are not printed
// while it is installed.
void recordMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    QMutexLocker lock(&g_logMutex);
    g_log << message;
}

TEST_F(SefazQueryTest, FailuresEndAsNoDecisionWithTheReason)
{
    // A wrong password makes the service refuse the request, while the rest of the parameters stay
    // usable.
    exec(QStringLiteral("UPDATE norva_nfe.parametros SET edoc_senha = 'segredo-errado' WHERE codigo_empresa = 7"));
    g_log.clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordMessage);
    const int refused = consulta(QStringLiteral("12.345.678/0001-95"), QStringLiteral("SP"));
    // Restored before the checks, so later messages go to the usual handler and g_log is no longer
    // being filled when it is read.
    qInstallMessageHandler(previous);
    EXPECT_EQ(refused, TF_SEFAZ::SemDecisao);
    EXPECT_TRUE(m_answer.MotivoRetorno.startsWith(QStringLiteral("HTTP 401"))) << qPrintable(m_answer.MotivoRetorno);
    EXPECT_TRUE(m_answer.XML.isEmpty());
    // The reason is kept in the answer and the log outlives the query, so the password may appear
    // in neither.
    EXPECT_FALSE(m_answer.MotivoRetorno.contains(QStringLiteral("segredo-errado")));
    for (const QString& line : g_log)
        EXPECT_FALSE(line.contains(QStringLiteral("segredo-errado"))) << qPrintable(line);

    // Second failure: with no parameters row the query must stop before the network, with its own
    // message and no request.
    exec(QStringLiteral("DELETE FROM norva_nfe.parametros WHERE codigo_empresa = 7"));
    // The refused call above was counted too, so the counter restarts to make the 0 below
    // meaningful.
    m_service.resetRequestCount();
    EXPECT_EQ(consulta(QStringLiteral("12.345.678/0001-95"), QStringLiteral("SP")), TF_SEFAZ::SemDecisao);
    EXPECT_EQ(m_answer.MotivoRetorno, QStringLiteral("Parametros NFE não configurado para a empresa"));
    EXPECT_TRUE(m_answer.SituacaoRetorno.isEmpty());
    EXPECT_EQ(m_service.requestCount(), 0);
}

TEST_F(SefazQueryTest, TheQueryReadsTheParametersOfTheCompanyItIsGivenNotTheSessions)
{
    // The session is set to another company while m_company keeps its value; success shows that
    // the parameters follow the constructor argument.
    exec(QStringLiteral("SELECT pkg_norva.set_empresa(999)"));
    EXPECT_EQ(consulta(QStringLiteral("12.345.678/0001-95"), QStringLiteral("SP")), TF_SEFAZ::Ativo);
    EXPECT_EQ(m_service.requestCount(), 1);

    // The reverse: the session names the configured company and the argument one without
    // parameters. The state changes to RJ so that the answer stored by the first call cannot
    // match.
    exec(QStringLiteral("SELECT pkg_norva.set_empresa(7)"));
    m_company = 999;
    EXPECT_EQ(consulta(QStringLiteral("12.345.678/0001-95"), QStringLiteral("RJ")), TF_SEFAZ::SemDecisao);
    EXPECT_EQ(m_answer.MotivoRetorno, QStringLiteral("Parametros NFE não configurado para a empresa"));
    // Still the one request from the first call, since the second ended before contacting the
    // service.
    EXPECT_EQ(m_service.requestCount(), 1);
}

TEST_F(SefazQueryTest, DrippingOrOversizedAnswersAreRefused)
{
    // The filler alone reaches the byte limit and the two tags add 12 and 13, so the answer is 25
    // bytes over. All characters are ASCII, so characters and bytes agree.
    const QString huge = QStringLiteral("<retConsCad>") + QString(int(DocumentManagerClient::MaximumAnswerBytes), u'x')
                       + QStringLiteral("</retConsCad>");
    struct Case {
        const char* name;
        QString document;
        QString body;
        int dripMilliseconds;
        std::size_t dripBytes;
        int readTimeout;
        QString reason;
    };
    // In the dripping case about six bytes arrive within 600 ms, with gaps of 100 ms that a limit
    // on single reads would accept. The two large cases use 12000 ms so that size, not time, ends
    // them.
    const Case cases[] = {
        // One byte every 100 ms: each piece arrives well within the time-out, the whole answer does not.
        {"dripping", QStringLiteral("00000000001163"), activeAnswer(QStringLiteral("00000000001163")), 100, 1, 600,
         QStringLiteral("Tempo de leitura esgotado (600 ms)")},
        {"declared too large", QStringLiteral("00000000001244"), huge, 0, 0, 12000,
         QStringLiteral("Resposta do gerenciador de documentos maior que")},
        {"streamed too large", QStringLiteral("00000000001325"), huge, 1, 256 * 1024, 12000,
         QStringLiteral("Resposta do gerenciador de documentos maior que")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        serve(c.document, c.body);
        // The drip setting belongs to the service, not to one document, so it is set again per
        // case and turned off after the loop.
        m_service.setDrip(std::chrono::milliseconds(c.dripMilliseconds), c.dripBytes);
        m_readTimeout = c.readTimeout;
        EXPECT_EQ(consulta(c.document, QStringLiteral("SP")), TF_SEFAZ::SemDecisao);
        EXPECT_TRUE(m_answer.MotivoRetorno.startsWith(c.reason)) << qPrintable(m_answer.MotivoRetorno);
        // A refused answer must leave no row, or the next query could be decided by a partial
        // text.
        EXPECT_EQ(cacheRows(c.document), 0);
    }
    m_service.setDrip(std::chrono::milliseconds(0));
}

TEST_F(SefazQueryTest, SlowOrAbsentManagerEndsAsNoDecision)
{
    // The delay is far above the 150 ms limit, so the time-out wins by a wide margin even on a
    // slow machine.
    m_service.setSlowDelay(std::chrono::milliseconds(5000));
    m_readTimeout = 150;
    EXPECT_EQ(consulta(QStringLiteral("45.678.901/0001-28"), QStringLiteral("PR")), TF_SEFAZ::SemDecisao);
    EXPECT_TRUE(m_answer.MotivoRetorno.startsWith(QStringLiteral("Tempo de leitura esgotado (150 ms)")))
        << qPrintable(m_answer.MotivoRetorno);
    EXPECT_TRUE(m_answer.XML.isEmpty());

    // Nothing answers after this. The document queried next has not been asked for in this test,
    // so no stored answer can hide the failed connection.
    m_service.stop();
    EXPECT_EQ(consulta(QStringLiteral("12.345.678/0001-95"), QStringLiteral("SP")), TF_SEFAZ::SemDecisao);
    EXPECT_FALSE(m_answer.MotivoRetorno.isEmpty());
    EXPECT_TRUE(m_answer.SituacaoRetorno.isEmpty());
}

// Asks a new object directly, because consulta sets a time-out on each call and would hide the
// built-in default.
TEST_F(SefazQueryTest, ReadTimeoutIsTwelveSecondsByDefault)
{
    EXPECT_EQ(TF_SEFAZ(session(), m_company).readTimeout(), 12000);
}

} // namespace
