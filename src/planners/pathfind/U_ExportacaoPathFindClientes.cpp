/*
 * Describes the customer record and hands it, with the customer statement and the company, to the
 * shared dataset writer. The record has two variants that differ only in how the coordinates are
 * written, so another export can reuse it with decimal commas.
 */
#include "planners/pathfind/U_ExportacaoPathFindClientes.h"

#include "db/Query.h"

namespace {

platform::RecordLayout clienteRemessa(unsigned coordinates)
{
    using namespace campo;
    // Six text fields take this option, from CODIGO_CLIENTE to ESTADO; CEP, CNPJ and the hours are
    // written without it.
    constexpr unsigned normalized = platform::RecordField::Normalize;
    return {{
        literal("10"),
        alfa("CODIGO_CLIENTE", 15, normalized),
        alfa("RAZAO_SOCIAL", 30, normalized),
        alfa("ENDERECO", 50, normalized),
        alfa("MUNICIPIO", 30, normalized),
        alfa("BAIRRO", 30, normalized),
        alfa("ESTADO", 20, normalized),
        alfa("CEP", 10),
        alfa("CANAL", 5),
        alfa("SITUACAO", 1),
        alfa("LATITUDE", 10, coordinates),
        brancos(1),
        alfa("LONGITUDE", 10, coordinates),
        brancos(1),
        alfa("HORA_INICIAL", 4),
        alfa("HORA_FINAL", 4),
        alfa("CNPJ", 14),
    }, QStringLiteral("cliente"), QStringLiteral("CODIGO_CLIENTE")};
}

} // namespace

const platform::RecordLayout& registroClienteRemessa(bool commaCoordinates)
{
    // One static per variant: a single one would keep the flag of the first call for good.
    static const platform::RecordLayout asStored = clienteRemessa(platform::RecordField::None);
    static const platform::RecordLayout withCommas = clienteRemessa(platform::RecordField::DecimalComma);
    return commaCoordinates ? withCommas : asStored;
}

QString ExportarClientesPathFind(const RemittanceContext& context, const QString& folder, double company,
                                 db::Query& clientes)
{
    return writeDatasetRemittance(context, QStringLiteral("Não foi possível gerar o arquivo de remessa para clientes! \rOcorreu o seguinte erro: "), folder, QStringLiteral("REMESSA_CLIENTE"),
                                  registroClienteRemessa(), clientes, company, RemittanceEnd::KeepPanel);
}
