/*
 * Looks up a customer's registration by document and state and prints the numeric result followed
 * by the fields of the answer, one "name: value" line each. The query object both performs the
 * lookup and holds the answer, so the fields are read only after ConsultaCNPJ returns.
 */
#include "cli/CliCommand.h"
#include "customer_checks/U_SEFAZ.h"

namespace {

int sefaz(cli::Context& context)
{
    const qint64 company = context.listedCompany();
    const QString cnpj = context.required(QStringLiteral("cnpj"));
    const QString uf = context.required(QStringLiteral("uf"));

    TF_SEFAZ query(context.session, company);
    const int result = query.ConsultaCNPJ(cnpj, uf);
    // Refers to data inside the query object, so that object must outlive the printing below.
    const TXMLCadastro& answer = query.XMLCadastro;
    context.out << "resultado: " << result << Qt::endl;
    // Pointers avoid copying the strings, and the table's order is the order printed. A field left
    // empty still gets its line.
    const std::pair<const char*, const QString*> fields[] = {
        {"SituacaoRetorno", &answer.SituacaoRetorno}, {"MotivoRetorno", &answer.MotivoRetorno},
        {"SituacaoCadastro", &answer.SituacaoCadastro}, {"Nome", &answer.Nome},
        {"Fantasia", &answer.Fantasia}, {"CNPJ", &answer.CNPJ},
        {"IE", &answer.IE}, {"Endereco", &answer.Endereco},
        {"Numero", &answer.Numero}, {"Bairro", &answer.Bairro},
        {"Cidade", &answer.Cidade}, {"CEP", &answer.CEP},
        {"UF", &answer.UF}, {"RegimeApuracao", &answer.RegimeApuracao},
        {"CNAE", &answer.CNAE},
    };
    for (const auto& [name, value] : fields)
        context.out << name << ": " << *value << Qt::endl;
    // No decision is a failed query for whoever runs the command.
    return result == TF_SEFAZ::SemDecisao ? 1 : 0;
}

const cli::Registrar registrar(QStringLiteral("sefaz"), QStringLiteral("sefaz --company N --cnpj DOCUMENTO --uf UF"),
                               {QStringLiteral("company"), QStringLiteral("cnpj"), QStringLiteral("uf")}, sefaz);

} // namespace
