/*
 * Gets a taxpayer's registration answer, from the cache or from the document manager, and reduces
 * it to a result code plus the fields of XMLCadastro. ConsultaCNPJ() clears that shared struct,
 * lets ConsultaCadastro() fetch, check and parse the answer, and then judges by the status left in
 * SituacaoRetorno; an empty status means no decision. For status 112, walkRegistrations() goes
 * back to the raw text in XMLCadastro.XML and refills the fields block by block. Failures end in
 * noAnswer(), which leaves a reason but keeps the raw text.
 */
#include "customer_checks/U_SEFAZ.h"

#include "customer_checks/HtmlEntities.h"
#include "customer_checks/RegistrationCache.h"
#include "customer_checks/SefazAnswer.h"
#include "db/Query.h"
#include "core/Error.h"

#include <QCoreApplication>

const QString TF_SEFAZ::ParametrosNaoConfigurados = QStringLiteral("Parametros NFE não configurado para a empresa");

namespace {

// Lets the calling window repaint; typing and clicks wait until the query is over.
void repaintWindows()
{
    // Without an application object there is no event loop to serve. Timers and other non-input
    // events still run here, so their handlers can execute in the middle of a query.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QString digitsOnly(const QString& text)
{
    // Compares with '0' to '9' instead of using QChar::isDigit(), which also accepts the digits of
    // other scripts.
    QString digits;
    for (const QChar c : text)
        if (c >= u'0' && c <= u'9')
            digits += c;
    return digits;
}

// "01310100" becomes "01310-100"; a shorter code gets the hyphen at its end.
QString withHyphen(QString cep)
{
    // The position is capped at the length, since inserting past the end would pad the text with
    // blanks. "0131" becomes "0131-"; an empty code stays empty.
    if (!cep.isEmpty())
        cep.insert(std::min<qsizetype>(5, cep.size()), u'-');
    return cep;
}

QString decodedTag(const QString& tag, const QString& xml)
{
    // Decoding comes after the extraction: done first, an encoded "<" in a name could turn into
    // markup and end the value early.
    return decodeHtmlEntities(SefazAnswer::valueTag(tag, xml));
}

// A manager's error report, stripped of its markers.
QString cleanedReport(QString answer)
{
    // The long marker has to go first. Removal ignores case, so taking out "EXCEPTION" first would
    // cut "EspdManNFeException" down to "EspdManNFe", which would then no longer match.
    for (const char* marker : {"EspdManNFeException", "EXCEPTION", "|", ";"})
        answer.remove(QString::fromLatin1(marker), Qt::CaseInsensitive);
    return answer;
}

} // namespace

TF_SEFAZ::TF_SEFAZ(db::Session& session, qint64 company) : m_session(session), m_company(company) {}

QString TF_SEFAZ::GetValueTag(const QString& tag, const QString& xml) { return SefazAnswer::valueTag(tag, xml); }

bool TF_SEFAZ::FindString(const QString& find, const QString& text) { return SefazAnswer::contains(find, text); }

int TF_SEFAZ::ConsultaCNPJ(const QString& CNPJ, const QString& UF)
{
    // Nothing from the previous taxpayer may survive, because a failed query fills only some of
    // the fields.
    XMLCadastro.clear();
    repaintWindows();
    try {
        ConsultaCadastro(CNPJ, UF);
        repaintWindows();
        if (XMLCadastro.SituacaoRetorno == QLatin1String("111")) {
            // Only the single-registration path adds the hyphen here; walkRegistrations() does it
            // for each block it reads.
            XMLCadastro.CEP = withHyphen(XMLCadastro.CEP);
            return XMLCadastro.SituacaoCadastro == QLatin1String("1") ? Ativo : Inativo;
        }
        // Must run after ConsultaCadastro(), because it reads the raw answer from XMLCadastro.XML.
        if (XMLCadastro.SituacaoRetorno == QLatin1String("112"))
            return walkRegistrations(CNPJ);
        return SemDecisao;
    } catch (const std::exception& error) {
        // ConsultaCadastro() handles most failures itself. What arrives here comes from reading
        // the parameters, from the database lookups of the walk, or from something not derived
        // from std::exception.
        noAnswer(norva::messageOf(error));
    } catch (...) {
        noAnswer(QStringLiteral("Falha desconhecida na consulta do cadastro."));
    }
    return SemDecisao;
}

void TF_SEFAZ::noAnswer(const QString& reason)
{
    // Clearing both status fields keeps a half-filled answer from being judged. XML is left alone,
    // so the caller can still file what was received.
    XMLCadastro.SituacaoCadastro.clear();
    XMLCadastro.SituacaoRetorno.clear();
    XMLCadastro.MotivoRetorno = reason;
}

void TF_SEFAZ::ConsultaCadastro(const QString& CNPJ, const QString& UF)
{
    // Stays outside the try block, so a database error here passes to the caller; ConsultaCNPJ()
    // catches it.
    const std::optional<Parameters> parameters = readParameters();
    if (!parameters) {
        noAnswer(ParametrosNaoConfigurados);
        return;
    }
    try {
        const QString answer = fetchAnswer(*parameters, CNPJ, UF);
        // Checked before the well-formedness test: an error report is not a registration document,
        // and the later test would replace the manager's own message with a parsing complaint.
        if (FindString(QStringLiteral("EXCEPTION"), answer) || FindString(QStringLiteral("EspdManNFeException"), answer)) {
            noAnswer(cleanedReport(answer));
            return;
        }
        // A cut or garbled answer must not read as an inactive registration.
        if (const QString flaw = SefazAnswer::malformation(answer); !flaw.isEmpty()) {
            noAnswer(QStringLiteral("Resposta inválida do gerenciador de documentos: %1").arg(flaw));
            return;
        }
        fillFromAnswer(answer);
    } catch (const std::exception& error) {
        noAnswer(norva::messageOf(error));
    }
}

std::optional<TF_SEFAZ::Parameters> TF_SEFAZ::readParameters()
{
    db::Query query(m_session, QStringLiteral(
        "select e.cgc cnpj, p.edoc_host, p.edoc_porta, p.edoc_grupo, p.edoc_usuario, p.edoc_senha\n"
        "  from norva_fis.empresa e, norva_nfe.parametros p\n"
        " where e.codigo_empresa = p.codigo_empresa\n"
        "   and p.codigo_empresa = :codigo_empresa"));
    query.bind(QStringLiteral("codigo_empresa"), m_company);
    query.open();
    // The join needs both a company record and a parameter record; if either is absent, the caller
    // gets nullopt and reports missing configuration.
    if (query.isEmpty())
        return std::nullopt;
    // The values fill Parameters by position, so the select list and the struct's declaration must
    // keep the same order.
    return Parameters{query.value(0, 0).toString(), query.value(0, 1).toString(), query.value(0, 2).toString(),
                      query.value(0, 3).toString(), query.value(0, 4).toString(), query.value(0, 5).toString()};
}

QString TF_SEFAZ::serverAddress(const Parameters& parameters)
{
    const QString host = parameters.host.trimmed();
    if (host.left(4) != QLatin1String("http"))
        return QStringLiteral("http://") + host + u':' + parameters.porta;
    return host + u':' + parameters.porta;
}

QString TF_SEFAZ::fetchAnswer(const Parameters& parameters, const QString& CNPJ, const QString& UF)
{
    RegistrationCache cache(m_session);
    // A cached answer ends the work here without contacting the manager, but the caller still puts
    // it through the same checks as a fresh one.
    const QString cached = cache.usableAnswer(CNPJ, UF);
    if (!cached.isEmpty()) {
        XMLCadastro.XML = cached;
        return cached;
    }
    // Two taxpayer numbers go into the request: parameters.cnpj is the company's own, CNPJ the one
    // being looked up.
    const DocumentManagerRequest request{serverAddress(parameters), parameters.grupo, parameters.cnpj,
                                         parameters.usuario, parameters.senha, CNPJ, UF};
    const QString answer = m_client.get(request);
    // Stored before any check, so that the text is still at hand when the answer is later
    // rejected.
    XMLCadastro.XML = answer;
    repaintWindows();
    if (RegistrationCache::storable(answer))
        cache.store(CNPJ, UF, answer);
    return answer;
}

void TF_SEFAZ::fillFromAnswer(const QString& answer)
{
    // This is the first registration block only. Status and reason are searched in the whole
    // answer instead, as they need not lie inside a block.
    const QString infCad = GetValueTag(QStringLiteral("infCad"), answer);
    XMLCadastro.SituacaoRetorno = GetValueTag(QStringLiteral("cStat"), answer);
    XMLCadastro.MotivoRetorno = GetValueTag(QStringLiteral("xMotivo"), answer);
    fillRegistration(infCad);
    fillAddress(infCad, answer);
    // Reduces "01310-100" to "01310100", so that withHyphen() does not produce a second hyphen.
    XMLCadastro.CEP = digitsOnly(XMLCadastro.CEP);
}

// Situation, names, documents, state, tax regime and activity of one registration.
void TF_SEFAZ::fillRegistration(const QString& block)
{
    // Every field is assigned, with empty text for an absent tag, so a walk over several blocks
    // does not mix one registration's values into the next.
    XMLCadastro.SituacaoCadastro = GetValueTag(QStringLiteral("cSit"), block);
    XMLCadastro.Nome = decodedTag(QStringLiteral("xNome"), block);
    XMLCadastro.Fantasia = decodedTag(QStringLiteral("xFant"), block);
    XMLCadastro.CNPJ = GetValueTag(QStringLiteral("CNPJ"), block);
    XMLCadastro.IE = GetValueTag(QStringLiteral("IE"), block);
    XMLCadastro.UF = GetValueTag(QStringLiteral("UF"), block);
    XMLCadastro.RegimeApuracao = GetValueTag(QStringLiteral("xRegApur"), block);
    XMLCadastro.CNAE = GetValueTag(QStringLiteral("CNAE"), block);
}

// Street, number, district, city and postal code of one registration; the city comes from the
// host's city table when the answer names only its code.
void TF_SEFAZ::fillAddress(const QString& block, const QString& wholeText)
{
    XMLCadastro.Endereco = decodedTag(QStringLiteral("xLgr"), block);
    const QString complement = decodedTag(QStringLiteral("xCpl"), block);
    if (!complement.isEmpty())
        XMLCadastro.Endereco += QStringLiteral(", ") + complement;
    XMLCadastro.Numero = GetValueTag(QStringLiteral("nro"), block);
    XMLCadastro.Bairro = decodedTag(QStringLiteral("xBairro"), block);
    XMLCadastro.Cidade.clear();
    if (FindString(QStringLiteral("<xMun>"), wholeText))
        XMLCadastro.Cidade = decodedTag(QStringLiteral("xMun"), block);
    // A lone "-" counts as no city name. The lookup uses XMLCadastro.UF, so fillRegistration()
    // must have run for the same block before this method.
    if ((XMLCadastro.Cidade.isEmpty() || XMLCadastro.Cidade == QLatin1String("-"))
        && FindString(QStringLiteral("<cMun>"), wholeText))
        XMLCadastro.Cidade = cityName(GetValueTag(QStringLiteral("cMun"), block), XMLCadastro.UF);
    XMLCadastro.CEP = GetValueTag(QStringLiteral("CEP"), block);
}

QString TF_SEFAZ::cityName(const QString& cMun, const QString& uf)
{
    // The state narrows the match along with the code; if several cities remain, the one with the
    // lowest sequencial_cidade is taken.
    db::Query query(m_session, QStringLiteral(
        "select descricao from norva_fin.cidade\n"
        " where codigo_municipio_ibge = :CMUN\n"
        "   and uf = :UF\n"
        " order by sequencial_cidade"));
    query.bind(QStringLiteral("CMUN"), cMun).bind(QStringLiteral("UF"), uf);
    query.open();
    return query.isEmpty() ? QString() : query.value(0, 0).toString();
}

QString TF_SEFAZ::customerRegistration(const QString& CNPJ)
{
    // Both numbers are reduced by the same database function before they are compared, so
    // punctuation in the stored number does not matter.
    db::Query query(m_session, QStringLiteral(
        "select norva.so_numero(c.inscricao_estadual) inscricao_estadual\n"
        "  from norva_fin.cliente c\n"
        " where norva.so_numero(c.cgc) = norva.so_numero(:CNPJ)"));
    query.bind(QStringLiteral("CNPJ"), CNPJ);
    query.open();
    return query.isEmpty() ? QString() : query.value(0, 0).toString();
}

// Several registrations: the customer's own one, or else the first active one, decides; when
// neither appears the last registration read stands.
int TF_SEFAZ::walkRegistrations(const QString& CNPJ)
{
    const QString ownRegistration = customerRegistration(CNPJ);
    const QStringList blocks = SefazAnswer::infCadBlocks(XMLCadastro.XML);
    // Remains the result only when the answer has no block at all; each block read replaces it.
    int result = Indefinido;
    for (const QString& block : blocks) {
        fillRegistration(block);
        if (FindString(QStringLiteral("<ender>"), block)) {
            fillAddress(block, block);
            XMLCadastro.CEP = withHyphen(XMLCadastro.CEP);
        }
        result = XMLCadastro.SituacaoCadastro == QLatin1String("1") ? Ativo : Inativo;
        // Stops at whichever comes first. With own registration 222 and blocks 111 inactive, 222
        // inactive, 333 active, it ends at 222 as inactive. The fields then belong to the block
        // that gave the result.
        if (XMLCadastro.IE == ownRegistration || result == Ativo)
            break;
    }
    return result;
}
